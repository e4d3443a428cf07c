// A folder of the home opened so that no symbolic link lies on the way from the home to it:
// what is listed or removed through it lies inside the home, whatever link a user (or a
// page) has put in place of one of its folders. The home itself may be reached through
// links; it is what the user chose.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class HomeFolder {
public:
    // `path` is the folder's path from the home ("Library/Caches/Thumbnails") or a path
    // under the home's (NSHomeDirectory()). Not open when it lies outside the home, or a part
    // of it after the home is missing, is a link or is not a folder.
    explicit HomeFolder(const std::string& path);
    ~HomeFolder();
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    struct File {
        std::string name;
        uintmax_t size = 0;
        timespec modified{};
    };
    // The regular files directly in the folder; links, folders and the rest are left out.
    std::vector<File> regularFiles() const;
    // The names of every entry directly in the folder, whatever it is.
    std::vector<std::string> entryNames() const;
    // Removes the entry `name` of the folder when it is a regular file; false when it did
    // not. A link is never followed.
    bool removeRegularFile(const std::string& name) const;
    // Removes the entry `name` of the folder with all it holds, links as links (never
    // what they lead to); false when something was left.
    bool removeTree(const std::string& name) const;

    // The regular file at `path` (under the home) removed through its folder; false when
    // it was not.
    static bool removeRegularFileAt(const std::string& path);
    // Makes the folder at `path` (under the home) and each one on the way that is missing,
    // as folders of the home: a link in the way is replaced by a folder, never followed.
    // False when it lies outside the home or could not be made (a file in the way, say).
    static bool makeFolders(const std::string& path);

private:
    // The descriptor of the folder at `path`, opened as the constructor says (with `make`, as
    // makeFolders makes it); -1 when it is not.
    static int openFromHome(const std::string& path, bool make);
    // Calls `each` with every entry's name ("." and ".." left out).
    template <class Each> void forEachEntry(const Each& each) const;

    int fd_ = -1;
};
