#pragma once

#include <string>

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
// Writes the bytes to a temporary file of a unique name beside the target,
// syncs it, renames it over the target and syncs the directory, so the target
// is either the old or the whole new file, also after a crash. A symbolic
// link is written through: the file at its end is replaced, the link stays.
void writeFileAtomic(const std::string& path, const std::string& bytes);
// Removes the temporary files that writeFileAtomic left beside path when the
// program was killed mid-write; returns how many.
int removeStaleTemporaries(const std::string& path);
// The same for every file of directory whose name ends in extension.
int removeStaleTemporariesIn(const std::string& directory, const std::string& extension);

bool isValidUtf8(const std::string& text);
// The text with every byte that is not part of well-formed UTF-8 replaced.
std::string replaceInvalidUtf8(const std::string& text, char replacement);

} // namespace io
} // namespace ot
