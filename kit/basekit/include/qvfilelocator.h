#ifndef QVFILELOCATOR_H
#define QVFILELOCATOR_H

#include <string>
#include <vector>

// Finds the files that scenes, models and skins refer to. It keeps a list of
// search locations (the loaders add the location of each file they read) and
// looks a name up as given, then in each location, newest first. Names may use
// '\' as well as '/' as separator, and where a name's case does not match the
// file on disk, each path component is matched without regard to case, so
// assets written on case-blind systems ("TEST.PNG" for test.png) are found.
// One process-wide locator is reached through qvBKSingletons::getFileLocator.
class qvFileLocator
{
public:
    // Kinds of directory entries that findFilesInPath lists; the values are
    // those of the file attributes the kit's file lists have always used.
    enum FileMask
    {
        QV_FM_HIDDEN = 0x02,    // also entries whose names begin with '.'
        QV_FM_DIRECTORY = 0x10, // directories
        QV_FM_ARCHIVE = 0x20,   // plain files
        QV_FM_NORMAL = 0x80     // plain files
    };

    // Keeps the directory listings that the case-blind matching reads while
    // it lives, so that a load which looks up many names that do not match
    // as written (missing files among them) reads each directory once, not
    // once a name. Scopes nest; the listings go when the outermost one
    // ends, so a file added to a directory afterwards is found by the next
    // load. Within a scope a listing is not read again, and a directory met
    // on the way to a name is asked for once: a file added then is found
    // only under its name as written, and a directory removed then still
    // counts on the way. The scene storage opens one for each scene or
    // model it loads.
    class ListingScope
    {
    public:
        ListingScope();
        ~ListingScope();
        ListingScope(const ListingScope&) = delete;
        ListingScope& operator=(const ListingScope&) = delete;
    };

    qvFileLocator();
    ~qvFileLocator();

    // Adds a search location. Given a directory (an existing one, or a name
    // ending in a separator) it adds that; given a file name, the file's
    // directory. A location already known moves to the front instead.
    void addFilePath(const std::string& path);
    // The search locations, newest first, each ending in '/'.
    const std::vector<std::string>& getFilePaths() const { return m_filePaths; }
    void clearFilePaths() { m_filePaths.clear(); }

    // True with the name of an existing file in fullName: the name as given,
    // else in a search location, else (for a name with a directory part) its
    // bare name in a search location. name and fullName may be one string;
    // fullName is left as it was when nothing is found.
    bool locateFile(const std::string& name, std::string& fullName) const;

    // The file's directory: the text up to and including its last '/' or '\',
    // empty when it has none, so that appending a bare name names a file
    // beside it. file and path may be one string.
    static void getPath(const std::string& file, std::string& path);
    // Rewrites file relative to the directory of base (with '/' separators).
    // A file without a relative form (another root) or an empty one stays.
    static void getRelativePath(const std::string& base, std::string& file);

    // Appends to names the bare names of the entries of path that have the
    // extension (compared without case; empty for any) and whose kind is in
    // mask (FileMask bits), in name order. Appends nothing when path is no
    // directory. The list type needs pushBack of a std::string.
    template <class List>
    static void findFilesInPath(const std::string& path, const std::string& extension, unsigned mask,
                                List& names)
    {
        std::vector<std::string> found;
        findFilesInPath(path, extension, mask, found);
        for (const std::string& name : found)
            names.pushBack(name);
    }
    static void findFilesInPath(const std::string& path, const std::string& extension, unsigned mask,
                                std::vector<std::string>& names);

    // How many directory listings the case-blind matching has read in this
    // process: what a load's look-ups cost the file system.
    static unsigned long long getNumberOfListingsRead();

    // The existing entry that name denotes, matching each component that does
    // not exist as written without regard to case; '\' counts as '/'. Empty
    // when there is none.
    static std::string resolveCase(const std::string& name);

private:
    qvFileLocator(const qvFileLocator&) = delete;
    qvFileLocator& operator=(const qvFileLocator&) = delete;

    std::vector<std::string> m_filePaths;
};

// Accessors of the kit's process-wide objects (Loki singletons).
namespace qvBKSingletons
{
qvFileLocator& getFileLocator();
}

#endif
