#include "qvfilelocator.h"

#include <loki/Singleton.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace
{
typedef Loki::SingletonHolder<qvFileLocator> FileLocatorHolder;

std::string forwardSlashes(const std::string& name)
{
    std::string result(name);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string lowerCase(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool exists(const std::string& name)
{
    std::error_code error;
    return fs::exists(fs::path(name), error);
}

bool isDirectory(const std::string& name)
{
    std::error_code error;
    return fs::is_directory(fs::path(name), error);
}

bool isFile(const std::string& name)
{
    return !name.empty() && exists(name) && !isDirectory(name);
}

std::string join(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// The entries of a directory by their lower-case names, each with the first
// of its names in name order.
typedef std::unordered_map<std::string, std::string> Listing;

// The listings read while a listing scope is open, by directory as the
// matching names it; the entries met on the way to a name that were there;
// the depth of the open scopes.
std::unordered_map<std::string, Listing> g_listings;
std::unordered_set<std::string> g_existing;
unsigned g_nListingScopes = 0;
unsigned long long g_nListingsRead = 0;

// Whether the entry of a path on the way to a name exists; while a listing
// scope is open, an entry once seen counts as there for the rest of it, so
// that the directories above many names are asked for once.
bool existsOnTheWay(const std::string& name)
{
    if (g_nListingScopes == 0)
        return exists(name);
    if (g_existing.count(name))
        return true;
    if (!exists(name))
        return false;
    g_existing.insert(name);
    return true;
}

// Reads the entries of dir into listing (nothing when it cannot be read).
void readListing(const std::string& dir, Listing& listing)
{
    ++g_nListingsRead;
    std::error_code error;
    fs::directory_iterator it(fs::path(dir.empty() ? "." : dir), error);
    if (error)
        return;
    for (const fs::directory_entry& entry : it)
    {
        const std::string candidate = entry.path().filename().string();
        std::string& best = listing[lowerCase(candidate)];
        if (best.empty() || candidate < best)
            best = candidate;
    }
}

// The entry of dir whose name equals name without regard to case; the first
// in name order when there are several. Empty when there is none.
std::string findWithoutCase(const std::string& dir, const std::string& name)
{
    Listing once;
    Listing* pListing = &once;
    if (g_nListingScopes > 0)
    {
        auto found = g_listings.find(dir);
        if (found == g_listings.end())
        {
            found = g_listings.emplace(dir, Listing()).first;
            readListing(dir, found->second);
        }
        pListing = &found->second;
    }
    else
        readListing(dir, once);
    auto match = pListing->find(lowerCase(name));
    return match == pListing->end() ? std::string() : match->second;
}

// The absolute, normalised form of a directory, ending in '/'.
std::string absoluteDirectory(const std::string& dir)
{
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(dir.empty() ? "." : dir), error);
    if (error)
        absolute = fs::path(dir);
    std::string result = absolute.lexically_normal().generic_string();
    if (result.empty() || result.back() != '/')
        result += '/';
    return result;
}
}

qvFileLocator::ListingScope::ListingScope()
{
    ++g_nListingScopes;
}

qvFileLocator::ListingScope::~ListingScope()
{
    if (--g_nListingScopes == 0)
    {
        g_listings.clear();
        g_existing.clear();
    }
}

unsigned long long qvFileLocator::getNumberOfListingsRead()
{
    return g_nListingsRead;
}

qvFileLocator::qvFileLocator()
{
}

qvFileLocator::~qvFileLocator()
{
}

std::string qvFileLocator::resolveCase(const std::string& name)
{
    if (name.empty())
        return std::string();
    const std::string path = forwardSlashes(name);
    if (exists(path))
        return path;

    std::string current = path[0] == '/' ? "/" : "";
    // While every component stands as written, the last one is the path
    // itself, which was just found missing: it is looked for in its
    // directory's listing alone, not asked for again.
    bool asWritten = true;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        const bool last = end == path.size();
        start = end + 1;
        if (component.empty())
            continue;
        std::string next = join(current, component);
        if (component != "." && component != ".." && ((last && asWritten) || !existsOnTheWay(next)))
        {
            const std::string match = findWithoutCase(current, component);
            if (match.empty())
                return std::string();
            next = join(current, match);
            asWritten = asWritten && match == component;
        }
        current = next;
    }
    return current;
}

void qvFileLocator::addFilePath(const std::string& path)
{
    const std::string name = forwardSlashes(path);
    std::string dir;
    if (!name.empty() && name.back() == '/')
        dir = name;
    else
    {
        const std::string resolved = resolveCase(name);
        if (!resolved.empty() && isDirectory(resolved))
            dir = resolved;
        else
            getPath(name, dir);
    }
    const std::string resolvedDir = resolveCase(dir);
    if (!resolvedDir.empty())
        dir = resolvedDir;
    dir = absoluteDirectory(dir);

    auto known = std::find(m_filePaths.begin(), m_filePaths.end(), dir);
    if (known != m_filePaths.end())
        m_filePaths.erase(known);
    m_filePaths.insert(m_filePaths.begin(), dir);
}

bool qvFileLocator::locateFile(const std::string& name, std::string& fullName) const
{
    // name may be fullName itself: work on a copy.
    const std::string wanted = forwardSlashes(name);
    if (wanted.empty())
        return false;

    std::string found = resolveCase(wanted);
    if (isFile(found))
    {
        fullName = found;
        return true;
    }
    if (wanted[0] != '/')
    {
        for (const std::string& dir : m_filePaths)
        {
            found = resolveCase(dir + wanted);
            if (isFile(found))
            {
                fullName = found;
                return true;
            }
        }
    }
    // Names written on another machine may carry a directory that does not
    // exist here; the file itself is often beside the file that names it.
    const size_t slash = wanted.rfind('/');
    if (slash != std::string::npos && slash + 1 < wanted.size())
    {
        const std::string bare = wanted.substr(slash + 1);
        for (const std::string& dir : m_filePaths)
        {
            found = resolveCase(dir + bare);
            if (isFile(found))
            {
                fullName = found;
                return true;
            }
        }
    }
    return false;
}

void qvFileLocator::getPath(const std::string& file, std::string& path)
{
    const size_t separator = file.find_last_of("/\\");
    if (separator == std::string::npos)
        path.clear();
    else
        path = file.substr(0, separator + 1);
}

void qvFileLocator::getRelativePath(const std::string& base, std::string& file)
{
    if (file.empty())
        return;
    std::string baseDir;
    getPath(forwardSlashes(base), baseDir);
    std::string dir = absoluteDirectory(baseDir);
    dir.pop_back(); // a trailing separator would count as one more level

    std::error_code error;
    fs::path target = fs::absolute(fs::path(forwardSlashes(file)), error);
    if (error)
        return;
    const fs::path relative = target.lexically_normal().lexically_relative(fs::path(dir));
    if (relative.empty())
        return;
    file = relative.generic_string();
}

void qvFileLocator::findFilesInPath(const std::string& path, const std::string& extension, unsigned mask,
                                    std::vector<std::string>& names)
{
    const std::string dir = resolveCase(path.empty() ? std::string(".") : path);
    if (dir.empty() || !isDirectory(dir))
        return;
    if (mask == 0)
        mask = QV_FM_ARCHIVE;
    std::string wantedExtension = lowerCase(extension);
    if (!wantedExtension.empty() && wantedExtension[0] == '.')
        wantedExtension.erase(0, 1);

    std::vector<std::string> found;
    std::error_code error;
    fs::directory_iterator it(fs::path(dir), error);
    if (error)
        return;
    for (const fs::directory_entry& entry : it)
    {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.' && !(mask & QV_FM_HIDDEN))
            continue;
        std::error_code kindError;
        const bool directory = entry.is_directory(kindError);
        if (directory ? !(mask & QV_FM_DIRECTORY) : !(mask & (QV_FM_ARCHIVE | QV_FM_NORMAL)))
            continue;
        if (!wantedExtension.empty())
        {
            const size_t dot = name.rfind('.');
            if (dot == std::string::npos || lowerCase(name.substr(dot + 1)) != wantedExtension)
                continue;
        }
        found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    names.insert(names.end(), found.begin(), found.end());
}

qvFileLocator& qvBKSingletons::getFileLocator()
{
    return FileLocatorHolder::Instance();
}
