/*
 * Builds a PhotoLibraryContents from one walk of the library folder and the app's album folder.
 * scan lists names and stamps only, making one Folder per album plus a last one for loose files,
 * and leaves headers unread. readFolder turns a folder's files into assets through the header
 * cache under that folder's own mutex, keeping its place so a stopped read resumes later.
 * assetsOf, assetsOfAlbum and assets all go through readFolder. readAllHeadersAndSaveCache
 * finishes the folders in folders_ order and then writes the cache.
 */
#include "platform/photos/PhotoLibraryContents.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// One listed item: its bare name (the sort key and the end of its identifier), its full path,
// whether it is a folder, and the stamp from the same stat, so a header is later matched to the
// version of the file that was listed.
struct Entry {
    std::string name;
    fs::path path;
    bool isFolder;
    PhotoHeaderCache::FileStamp stamp;
};

// Both paths canonical.
bool isInside(const fs::path& path, const fs::path& root) {
    // Compares path components, not characters: root /a/b contains /a/b/c and /a/b itself, but not
    // /a/bc; a path shorter than root stops mismatch before root's end, so it counts as outside.
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

// The title of the app's own album: the app's name, else the folder's.
std::string savedPhotosTitle(const fs::path& folder) {
    const auto bundle = NSBundle::mainBundle();
    // The display name is tried first; an empty or non-string value falls through to the next key.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        const auto name = bundle->objectForInfoDictionaryKey(key);
        if (name.string() && !name.string()->empty()) {
            return *name.string();
        }
    }
    return folder.filename().string();
}

// The visible regular files and folders directly in `folder`, by name, each with its stamp.
// A symbolic link is followed only to a target inside `boundary`: a library must not
// reach out into the rest of the disk.
std::vector<Entry> listFolder(const fs::path& folder, const fs::path& boundary) {
    std::vector<Entry> entries;
    std::error_code listing;
    // A listing error ends the loop quietly, keeping what was gathered, so an unreadable folder is
    // simply empty.
    for (fs::directory_iterator it(folder, listing), end; !listing && it != end;
         it.increment(listing)) {
        const std::string name = it->path().filename().string();
        std::error_code ec;
        if (name.empty() || name.front() == '.') {
            continue;
        }
        // Only a link is resolved; a dangling one fails canonical and is skipped.
        if (it->is_symlink(ec)) {
            const fs::path target = fs::canonical(it->path(), ec);
            if (ec || !isInside(target, boundary)) {
                continue;
            }
        }
        struct stat status;
        // stat follows the link, so a kept link is listed with its target's kind and stamp;
        // sockets, devices and the like are dropped.
        if (::stat(it->path().c_str(), &status) != 0 ||
            !(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode))) {
            continue;
        }
        entries.push_back({name, it->path(), S_ISDIR(status.st_mode),
                           PhotoHeaderCache::FileStamp::ofStatus(status)});
    }
    // Plain byte order of names, which is also the order of identifiers within one album.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// Albums are listed as people read titles: letters without regard to case.
bool titleBefore(const PhotoLibraryContents::Album& a, const PhotoLibraryContents::Album& b) {
    // Lowercase first, so "apple" comes before "Banana"; the exact title and then the identifier
    // break ties, so the order never depends on the order of the scan.
    return std::tuple(NSString::lowercaseString(a.title), a.title, a.localIdentifier) <
           std::tuple(NSString::lowercaseString(b.title), b.title, b.localIdentifier);
}

fs::path canonicalFolder(const std::string& folder) {
    std::error_code ec;
    // An empty name stays empty instead of resolving against the working folder; a missing path or
    // a non-folder also gives an empty path, which callers treat as absent.
    fs::path path = folder.empty() ? fs::path() : fs::canonical(folder, ec);
    return !ec && fs::is_directory(path, ec) ? path : fs::path();
}

} // namespace

std::shared_ptr<const PhotoLibraryContents>
PhotoLibraryContents::scan(const std::string& libraryFolder, const std::string& albumFolder,
                           std::shared_ptr<PhotoHeaderCache> headerCache) {
    auto contents = std::make_shared<PhotoLibraryContents>();
    contents->headerCache_ = std::move(headerCache);
    auto makeFolder = [](const std::string& albumIdentifier) {
        auto folder = std::make_unique<Folder>();
        folder->albumIdentifier = albumIdentifier;
        return folder;
    };
    // The files of `entries`, with identifiers under `prefix`.
    auto addFiles = [](Folder& folder, const std::vector<Entry>& entries,
                       const std::string& prefix) {
        for (const auto& entry : entries) {
            if (!entry.isFolder) {
                // Loose files get the bare name as identifier, album files "album/name", the saved
                // album's files "~/Album/name".
                folder.files.push_back({entry.path.string(), prefix + entry.name, entry.stamp});
            }
        }
    };

    std::vector<std::unique_ptr<Folder>> albumFolders;
    auto looseFiles = makeFolder("");
    const fs::path savedPhotos = canonicalFolder(albumFolder);
    if (const fs::path root = canonicalFolder(libraryFolder); !root.empty()) {
        // The library root is the boundary here and for every album below it, so a link in an
        // album may point anywhere under the library.
        const auto entries = listFolder(root, root);
        addFiles(*looseFiles, entries, "");
        for (const auto& entry : entries) {
            std::error_code ec;
            // Compared after resolving links, so a link to the saved-photos folder is caught as
            // well as the folder itself.
            if (entry.isFolder && fs::canonical(entry.path, ec) != savedPhotos) {
                // The home's Album folder inside the library shows once, under its own title.
                contents->albums_.push_back({entry.name, entry.name});
                albumFolders.push_back(makeFolder(entry.name));
                addFiles(*albumFolders.back(), listFolder(entry.path, root), entry.name + "/");
            }
        }
    }
    if (!savedPhotos.empty()) {
        // The app's own saved pictures: few, and their album shows only when it holds a
        // photo, so read now.
        auto saved = makeFolder(kSavedPhotosAlbumIdentifier);
        addFiles(*saved, listFolder(savedPhotos, savedPhotos),
                 std::string(kSavedPhotosAlbumIdentifier) + "/");
        // This reads every header of the saved folder now, through the cache; when none is a photo
        // or video the folder is discarded and its files appear nowhere, not even in assets().
        if (!contents->assetsOf(*saved).empty()) {
            contents->albums_.push_back(
                {kSavedPhotosAlbumIdentifier, savedPhotosTitle(savedPhotos)});
            albumFolders.push_back(std::move(saved));
        }
    }
    // Albums by title, their folders in the same order.
    std::vector<size_t> order(contents->albums_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Sorting indices keeps each album paired with its folder: titles "Zoo", "art" give order {1,
    // 0}, so folder 1 moves first.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return titleBefore(contents->albums_[a], contents->albums_[b]);
    });
    std::vector<Album> albums;
    for (size_t i : order) {
        albums.push_back(std::move(contents->albums_[i]));
        contents->folders_.push_back(std::move(albumFolders[i]));
    }
    contents->albums_ = std::move(albums);
    // The loose files go last with an empty identifier: assets() includes them, assetsOfAlbum
    // never returns them.
    contents->folders_.push_back(std::move(looseFiles));
    return contents;
}

bool PhotoLibraryContents::readFolder(const Folder& folder, const std::stop_token& stop) const {
    // Held for the whole read, so a second thread asking for the same folder waits, then finds
    // filesRead at the end or where a stop left it and reads only the rest.
    std::lock_guard lock(folder.reading);
    // filesRead advances only after a file is handled, so a stop leaves it at the first unread
    // file.
    for (; folder.filesRead < folder.files.size(); ++folder.filesRead) {
        if (stop.stop_requested()) {
            return false;
        }
        const File& file = folder.files[folder.filesRead];
        const auto header = headerCache_->headerForFile(file.path, file.stamp);
        // A file that is neither photo nor video still counts as read but adds no asset.
        if (header) {
            folder.assets.push_back(PHAsset::assetWithFileHeader(
                file.path, file.localIdentifier, *header, file.stamp.modificationDate()));
        }
    }
    return true;
}

const PhotoLibraryContents::Assets& PhotoLibraryContents::assetsOf(const Folder& folder) const {
    // Read whole, never stopped: its assets change no more.
    readFolder(folder, std::stop_token());
    return folder.assets;
}

const PhotoLibraryContents::Assets& PhotoLibraryContents::assets() const {
    // Runs once however many threads call; the others block until it ends, and a folder already
    // read costs only the copy.
    std::call_once(allRead_, [&] {
        for (const auto& folder : folders_) {
            const auto& assets = assetsOf(*folder);
            assets_.insert(assets_.end(), assets.begin(), assets.end());
        }
        std::sort(assets_.begin(), assets_.end(), [](const auto& a, const auto& b) {
            return a->localIdentifier() < b->localIdentifier();
        });
    });
    return assets_;
}

const PhotoLibraryContents::Assets*
PhotoLibraryContents::assetsOfAlbum(const std::string& localIdentifier) const {
    for (const auto& folder : folders_) {
        // The empty check keeps the loose-files folder out even when an empty identifier is asked
        // for.
        if (!folder->albumIdentifier.empty() && folder->albumIdentifier == localIdentifier) {
            return &assetsOf(*folder);
        }
    }
    return nullptr;
}

void PhotoLibraryContents::readAllHeadersAndSaveCache(const std::stop_token& stop) const {
    for (const auto& folder : folders_) {
        // Albums by title, then the loose files; a folder another thread is reading is waited for
        // and continued, not read twice.
        if (!readFolder(*folder, stop)) {
            // Stopped as the program ends: what was read is kept, the rest read next time.
            if (headerCache_->filesRead() > 0) {
                headerCache_->save(PhotoHeaderCache::Unused::Kept);
            }
            return;
        }
    }
    // Every listed file has now been asked for, so the default save drops entries of files no
    // longer in the library.
    assets();
    headerCache_->save();
}
