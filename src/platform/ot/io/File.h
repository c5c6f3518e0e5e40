#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ot {
namespace io {

// Queries and changes on one path of the file system.
class File {
public:
    explicit File(const std::string& path);
    File(const std::string& parent, const std::string& child);

    std::string getPath() const { return path; }
    // The last part of the path.
    std::string getName() const;
    // The text before the last separator, "" when there is none.
    std::string getParent() const;

    bool exists() const;
    bool isDirectory() const;
    bool isFile() const;
    // False for a missing file.
    bool canWrite() const;
    // Bytes of a file, 0 when it is missing.
    int64_t length() const;
    // The names in a directory, without "." and "..", in the order the file
    // system gives them; empty when the path is no directory.
    std::vector<std::string> list() const;
    // Creates the directory and every missing parent; true when it exists
    // afterwards.
    bool mkdirs() const;
    // Deletes the file or empty directory; throws IOException on failure, also
    // when it does not exist.
    void deleteFile() const;

    static std::string getCurrentDirectory();
    static constexpr char separatorChar = '/';
    static const std::string separator;

private:
    std::string path;
};

} // namespace io
} // namespace ot
