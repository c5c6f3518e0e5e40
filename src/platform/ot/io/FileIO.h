#pragma once

#include <string>

namespace ot {
namespace io {

// Whole-file input and output. A missing file throws FileNotFoundException,
// any other failure IOException, each with a text naming the file.

// The file's bytes.
std::string readFile(const std::string& path);
// The file's text, decoded as UTF-8 (kept as UTF-8 bytes); malformed input
// throws IOException.
std::string readFileUtf8(const std::string& path);
// Creates or truncates the file and writes the bytes.
void writeFile(const std::string& path, const std::string& bytes);
// Writes the bytes to a temporary file beside the target and renames it over
// the target, so the target is either the old or the whole new file.
void writeFileAtomic(const std::string& path, const std::string& bytes);

bool isValidUtf8(const std::string& text);

} // namespace io
} // namespace ot
