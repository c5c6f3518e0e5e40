/*
 * Reads and writes whole files over POSIX descriptors, replaces files by way of a temporary,
 * clears leftover temporaries and checks or repairs UTF-8 text. An atomic write first follows
 * symbolic links to the real target and asks whether it may be replaced. It then fills a temporary
 * in the same folder, syncs it, lets the caller read it back, renames it over the target and syncs
 * the folder. The cleanup functions rebuild the same names from shared constants, so naming and
 * matching must change together. The text functions all rest on one decoder that measures a
 * sequence at a time. Nothing is kept between calls.
 */
#include "ot/io/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ot/io/FileNotFoundException.h"
#include "ot/io/IOException.h"
#include "ot/io/WriteException.h"

namespace ot {
namespace io {

namespace {

std::string failure(const char* what, const std::string& path, int err)
{
    // Takes the error number as an argument because calls made before the throw, such as close,
    // may overwrite errno.
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

void writeAll(int fd, const std::string& bytes, const std::string& path)
{
    // write may accept only part of the data: if 4096 of 10000 bytes go out, the next round offers
    // the remaining 5904 from offset 4096.
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written, so the same range is simply tried
            // again.
            if (errno == EINTR)
                continue;
            throw WriteException(path, std::strerror(errno));
        }
        done += static_cast<size_t>(n);
    }
}

} // namespace

std::string readFile(const std::string& path)
{
    // Without blocking: a FIFO or a device in place of a file must not hold
    // up the caller; only regular files are read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is a plain file, so the path cannot exist either.
        if (errno == ENOENT || errno == ENOTDIR)
            throw FileNotFoundException(path);
        throw IOException(failure("unable to open", path, errno));
    }
    // Zeroed so that the message below tests a defined mode even when fstat itself fails.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IOException("unable to read " + path + ": " +
                          (S_ISDIR(st.st_mode) ? "is a directory" : "is no regular file"));
    }
    std::string data;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved before close, which may set errno itself.
            const int err = errno;
            ::close(fd);
            throw IOException(failure("unable to read", path, err));
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

std::string readFileUtf8(const std::string& path)
{
    // The bytes come back unchanged, so a byte order mark stays in the text; an empty file is
    // valid.
    std::string text = readFile(path);
    if (!isValidUtf8(text))
        throw IOException("malformed UTF-8 input in " + path);
    return text;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The old content is gone once this open succeeds, so a failure further on leaves a partial
    // file. Use writeFileAtomic where the old content matters.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw IOException(failure("unable to create", path, errno));
    try {
        writeAll(fd, bytes, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // Some file systems report a delayed write error only at close, so its result counts as part
    // of the write.
    if (::close(fd) != 0)
        throw IOException(failure("unable to close", path, errno));
}

namespace {

std::string directoryOf(const std::string& path)
{
    // "save.xml" gives ".", "/save.xml" gives "/" and "a/b/save.xml" gives "a/b".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write of path replaces: path itself, or the end of its chain of
// symbolic links (which may not exist yet), so the link stays a link.
std::string writeTarget(const std::string& path)
{
    std::string target = path;
    // The bound ends a loop such as a -> b -> a, which falls out after 40 hops and is reported as
    // ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A path that does not exist ends the chain as well, so a dangling link yields the file
        // that the write will create.
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        // Some file systems report size 0 for a link, hence the fallback of 4096.
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1);
        const ssize_t n = readlink(target.c_str(), link.data(), link.size() - 1);
        if (n < 0)
            throw WriteException(path, std::string("its link cannot be followed: ") + std::strerror(errno));
        // readlink adds no terminating NUL, so the length has to come from n.
        std::string next(link.data(), static_cast<size_t>(n));
        // A relative link counts from the folder of the link, not from the working directory:
        // "/s/a" pointing to "../b" becomes "/s/../b".
        target = next[0] == '/' ? next : directoryOf(target) + "/" + next;
    }
    throw WriteException(path, std::string("its link cannot be followed: ") + std::strerror(ELOOP));
}

// The rename reaches the disk only once the directory is written too.
void syncDirectory(const std::string& path)
{
    int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw WriteException(path, std::string("its folder cannot be opened: ") + std::strerror(errno));
    const int rc = fsync(fd);
    const int err = errno;
    ::close(fd);
    // EINVAL comes from file systems that cannot sync a directory, so it is not treated as a
    // failure.
    if (rc != 0 && err != EINVAL)
        throw WriteException(path, std::string("its folder cannot be synced: ") + std::strerror(err));
}

// The real path of a folder; "" when it cannot be resolved.
std::string realFolder(const std::string& path)
{
    // With a null buffer realpath allocates the result, which must be freed here.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

// Both constants describe the names made in writeFileAtomic; the cleanup functions recognise
// leftovers by them.
const char TEMPORARY_SUFFIX[] = ".tmp";
const size_t TEMPORARY_RANDOM = 6;

} // namespace

std::string writeTargetOf(const std::string& path) { return writeTarget(path); }

std::vector<std::string> foldersReachedThroughLinks(const std::string& folder, const std::vector<std::string>& files)
{
    std::vector<std::string> folders;
    // Compared as real paths, so a folder that is itself reached through a link still counts as
    // its own.
    const std::string own = realFolder(folder);
    if (own.empty())
        return folders;
    for (const std::string& file : files) {
        std::string target;
        try {
            target = writeTarget(folder + "/" + file);
        } catch (const IOException&) {
            // A file whose links cannot be followed adds no folder and does not stop the others.
            continue;
        }
        const std::string reached = realFolder(directoryOf(target));
        // The added "/" keeps siblings apart: "/data/save" covers "/data/save/x" but not
        // "/data/saves".
        if (reached.empty() || reached == own || reached.compare(0, own.size() + 1, own + "/") == 0)
            continue;
        if (std::find(folders.begin(), folders.end(), reached) == folders.end())
            folders.push_back(reached);
    }
    return folders;
}

std::string writeRefusal(const std::string& path)
{
    struct stat st;
    // A target that does not exist yet is no refusal; an unusable folder shows up when the
    // temporary is created.
    if (stat(path.c_str(), &st) != 0)
        return std::string();
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? "it is a folder" : "it is no regular file";
    // The rename would pass wherever the folder allows it; the file's own
    // mode is the player's say. Root, whom modes do not bind, keeps the
    // owner's.
    const bool allowed =
        geteuid() == 0 ? (st.st_mode & S_IWUSR) != 0 : faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    return allowed ? std::string() : std::string(std::strerror(EACCES));
}

void writeFileAtomic(const std::string& requestedPath, const std::string& bytes, const ReadBack& readBack)
{
    // Everything below works on the resolved path. Renaming over the requested one would replace
    // the link itself.
    const std::string path = writeTarget(requestedPath);
    const std::string refusal = writeRefusal(path);
    if (!refusal.empty())
        throw WriteException(path, refusal);
    // The temporary lies beside the target because rename is atomic only within one file system.
    std::vector<char> tmpl(path.begin(), path.end());
    const char suffix[] = ".tmpXXXXXX";
    // Counts the NUL on both sides: 11 for ".tmpXXXXXX" against 5 for ".tmp" plus 6 random
    // characters.
    static_assert(sizeof suffix == sizeof TEMPORARY_SUFFIX + TEMPORARY_RANDOM, "one temporary name");
    // sizeof includes the NUL, which mkstemp needs at the end of the buffer it rewrites in place.
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof suffix);
    int fd = mkstemp(tmpl.data());
    if (fd < 0)
        throw WriteException(path, std::strerror(errno));
    const std::string tmpPath(tmpl.data());
    try {
        // Keep the permissions of the file being replaced; a new file gets the
        // usual ones.
        struct stat st;
        mode_t mode = 0644;
        if (stat(path.c_str(), &st) == 0)
            mode = st.st_mode & 07777;
        // mkstemp creates the file for its owner alone, so the mode has to be set explicitly.
        fchmod(fd, mode);
        writeAll(fd, bytes, path);
        // The data must be on disk before the rename, or a crash could leave the new name on an
        // incomplete file.
        if (fsync(fd) != 0)
            throw WriteException(path, std::strerror(errno));
        const int rc = ::close(fd);
        // Cleared before the result is tested, so the handler below does not close the descriptor
        // a second time.
        fd = -1;
        if (rc != 0)
            throw WriteException(path, std::strerror(errno));
        // Runs on the closed temporary while the target is still untouched; a reason returned or
        // an exception thrown here drops the new text.
        if (readBack) {
            const std::string wrong = readBack(tmpPath);
            if (!wrong.empty())
                throw WriteException(path, "the new text does not read back: " + wrong);
        }
        if (::rename(tmpPath.c_str(), path.c_str()) != 0)
            throw WriteException(path, std::strerror(errno));
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tmpPath.c_str());
        throw;
    }
    // Stands outside the try block because after the rename there is no temporary left to remove.
    syncDirectory(path);
}

namespace {

bool isTemporaryName(const std::string& name, const std::string& prefix)
{
    // With the prefix "a.sav.tmp" the name "a.sav.tmpQ3x9Za" passes: 9 + 6 characters, the last
    // six letters or digits.
    if (name.size() != prefix.size() + TEMPORARY_RANDOM || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Removes the regular files of directory whose names the test accepts.
template <class Test>
int removeMatching(const std::string& directory, Test test)
{
    DIR* dir = opendir(directory.c_str());
    // A directory that cannot be opened counts as nothing to remove.
    if (!dir)
        return 0;
    int removed = 0;
    while (struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!test(name))
            continue;
        const std::string stale = directory + "/" + name;
        struct stat st;
        // lstat does not follow links, so a link with a matching name stays. Only successful
        // removals are counted.
        if (lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(stale.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

} // namespace

int removeStaleTemporariesIn(const std::string& directory, const std::string& extension)
{
    // A temporary of a write still in progress matches too, so no such write may run in this
    // directory meanwhile.
    const std::string suffix = extension + TEMPORARY_SUFFIX;
    return removeMatching(directory, [&](const std::string& name) {
        // With ".sav" the suffix is ".sav.tmp". In "a.sav.tmpQ3x9Za" it is found at 1 and the
        // prefix becomes "a.sav.tmp"; a bare ".sav.tmp" has no name before it and is kept.
        const size_t at = name.rfind(suffix);
        if (at == std::string::npos || at == 0)
            return false;
        // The fixed name that earlier saved games were written through, too.
        return at + suffix.size() == name.size() || isTemporaryName(name, name.substr(0, at + suffix.size()));
    });
}

int removeStaleTemporaries(const std::string& path)
{
    std::string target;
    try {
        // Temporaries lie beside the end of the link chain, so the path is resolved just as for
        // the write.
        target = writeTarget(path);
    } catch (const IOException&) {
        return 0;
    }
    const size_t slash = target.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + TEMPORARY_SUFFIX;
    return removeMatching(directoryOf(target), [&](const std::string& name) { return isTemporaryName(name, prefix); });
}

namespace {

// The length of the well-formed UTF-8 sequence at p, 0 when there is none.
size_t sequenceLength(const unsigned char* p, const unsigned char* end)
{
    // Reads *p at once, so p must lie before end.
    const unsigned char c = *p;
    int extra;
    uint32_t cp;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        // Bytes 80 to BF only continue a sequence, C0 and C1 could start only overlong forms, and
        // F5 and up would pass U+10FFFF.
        return 0;
    }
    // The sequence is cut off by the end of the text.
    if (end - p <= extra)
        return 0;
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 0x03 and ends as 0xE9.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return static_cast<size_t>(extra + 1);
}

} // namespace

bool isValidUtf8(const std::string& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const size_t n = sequenceLength(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

namespace {

// True for the sequence of n bytes at p when XML 1.0 cannot hold it.
bool isUnwritableInXml(const unsigned char* p, size_t n)
{
    if (n == 1)
        return *p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r';
    // U+FFFE and U+FFFF.
    return n == 3 && p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF);
}

// Puts one replacement for each malformed byte but only one for a whole unwanted sequence. A text
// ending in the cut sequence E2 82 gets two, the well-formed EF BF BE gets one. The replacement is
// not checked, so it should be ASCII to keep the result valid.
template <class Unwanted>
std::string replaceSequences(const std::string& text, char replacement, Unwanted unwanted)
{
    std::string out;
    out.reserve(text.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const size_t n = sequenceLength(p, end);
        if (n == 0 || unwanted(p, n)) {
            out += replacement;
            // Moving on by a single byte lets decoding resume at the next good lead byte.
            p += n == 0 ? 1 : n;
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        }
    }
    return out;
}

} // namespace

std::string replaceInvalidUtf8(const std::string& text, char replacement)
{
    return replaceSequences(text, replacement, [](const unsigned char*, size_t) { return false; });
}

std::string replaceUnwritable(const std::string& text, char replacement)
{
    return replaceSequences(text, replacement, isUnwritableInXml);
}

} // namespace io
} // namespace ot
