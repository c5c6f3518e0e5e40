/*
 * Wraps a path string and asks the file system afresh on each query, so answers can change between
 * calls. Name and parent are worked out from the text alone. Queries report failure as false, 0 or
 * an empty list, while deleteFile throws.
 */
#include "ot/io/File.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ot/io/IOException.h"

namespace ot {
namespace io {

const std::string File::separator = "/";

File::File(const std::string& path) : path(path) {}

File::File(const std::string& parent, const std::string& child)
    : path(parent.empty() ? child : (parent.back() == separatorChar ? parent + child : parent + separator + child))
{}

std::string File::getName() const
{
    const size_t pos = path.find_last_of(separatorChar);
    // "a/b" gives "b"; a path ending in the separator gives "".
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string File::getParent() const
{
    const size_t pos = path.find_last_of(separatorChar);
    if (pos == std::string::npos)
        return "";
    // The parent of "/usr" is the root itself, which the substring below would turn into "".
    if (pos == 0)
        return separator;
    return path.substr(0, pos);
}

bool File::exists() const
{
    struct stat st;
    // stat follows symbolic links, so a link whose target is gone counts as missing.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool File::isDirectory() const
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool File::isFile() const
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool File::canWrite() const { return exists() && access(path.c_str(), W_OK) == 0; }

int64_t File::length() const
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

std::vector<std::string> File::list() const
{
    std::vector<std::string> names;
    DIR* dir = path.empty() ? nullptr : opendir(path.c_str());
    // A directory that cannot be opened looks the same as an empty one.
    if (!dir)
        return names;
    // Names come without the path and in the order the system delivers, not sorted.
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

bool File::mkdirs() const
{
    if (path.empty())
        return false;
    if (isDirectory())
        return true;
    // "a/b/c" creates "a", "a/b" and "a/b/c" in turn. Starting at 1 keeps a leading separator from
    // producing an empty part.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == separatorChar) {
            const std::string part = path.substr(0, pos);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST also arises when a plain file has the last name, so the result is checked once more.
    return isDirectory();
}

void File::deleteFile() const
{
    // The C library's remove also deletes an empty directory.
    if (::remove(path.c_str()) != 0)
        throw IOException("unable to delete " + path + ": " + std::strerror(errno));
}

std::string File::getCurrentDirectory()
{
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        // Only a buffer that is too small is worth another try; growth ends once it exceeds 1 MiB.
        if (errno != ERANGE || buf.size() > (1u << 20))
            return ".";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

} // namespace io
} // namespace ot
