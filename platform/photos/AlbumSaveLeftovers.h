// The hidden files that saves into the app's album leave behind when they are cut off.
// A save writes its picture beside its name (".IMG_0002.png.mixphotos-a1B2c3", NSData's
// temporary, marked so that no user's own hidden file is taken for one) and renames it into
// place; a process killed meanwhile leaves that file, which nothing lists, in the album for
// good. The album's next opening removes it.
//
// A save holds the album folder's lock (flock) shared while it writes; the removal takes
// the lock exclusively without waiting and removes nothing when it cannot have it, so a
// file a save still writes, in this process or another on the same home, is never removed.
#pragma once

#include <functional>
#include <string>

struct AlbumSaveLeftovers {
    // Runs `write`, a save into the album folder `album`, with the folder's lock held
    // shared (waiting while leftovers are being removed).
    static void whileSaving(const std::string& album, const std::function<void()>& write);
    // Removes from `album` the regular files named as a save's temporary file (NSData's
    // temporary of a picture's name, "IMG_" with four or more digits and ".png" or ".jpg"),
    // unless a save holds the folder's lock.
    static void removeUnlessSaving(const std::string& album);
};
