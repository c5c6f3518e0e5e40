#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ot {
namespace io {

// Whole-file input and output. A missing file throws FileNotFoundException,
// any other failure IOException, each with a text naming the file.

// The file's bytes. Opened without blocking; anything but a regular file (a
// directory, a FIFO, a device) throws IOException.
std::string readFile(const std::string& path);
// The file's text, decoded as UTF-8 (kept as UTF-8 bytes); malformed input
// throws IOException.
std::string readFileUtf8(const std::string& path);
// Creates or truncates the file and writes the bytes.
void writeFile(const std::string& path, const std::string& bytes);
// Checks a written temporary file before it replaces the target: "" when it
// reads back as meant, else the reason it does not.
typedef std::function<std::string(const std::string& temporaryPath)> ReadBack;
// Writes the bytes to a temporary file of a unique name beside the target,
// syncs it, reads it back, renames it over the target and syncs the
// directory, so the target is either the old or the whole new file, also
// after a crash. A symbolic link is written through: the file at its end is
// replaced, the link stays. A target without write permission for the user
// (the owner's bits for root) is kept, as is one whose new text would not read
// back; every failure throws WriteException naming the file and the cause.
void writeFileAtomic(const std::string& path, const std::string& bytes, const ReadBack& readBack = ReadBack());
// The file a write of path replaces: path itself, or the end of its chain of
// symbolic links (which may not exist yet). Throws WriteException for a loop.
std::string writeTargetOf(const std::string& path);
// The folders that writes of the files (paths relative to folder) land in
// through symbolic links, other than folder itself and what lies inside it;
// each once, as real paths.
std::vector<std::string> foldersReachedThroughLinks(const std::string& folder, const std::vector<std::string>& files);
// The reason a file that exists may not be replaced by this user ("" when
// it may): it is no regular file, or the user lacks write permission.
std::string writeRefusal(const std::string& path);
// Removes the temporary files that writeFileAtomic left beside path when the
// program was killed mid-write; returns how many.
int removeStaleTemporaries(const std::string& path);
// The same for every file of directory whose name ends in extension.
int removeStaleTemporariesIn(const std::string& directory, const std::string& extension);

bool isValidUtf8(const std::string& text);
// The text with every byte that is not part of well-formed UTF-8 replaced.
std::string replaceInvalidUtf8(const std::string& text, char replacement);
// The same, and every character that an XML 1.0 file cannot hold (controls
// but tab, line feed and carriage return; U+FFFE and U+FFFF) replaced too.
std::string replaceUnwritable(const std::string& text, char replacement);

} // namespace io
} // namespace ot
