/*
 * Merges shipped trees into a game folder and decides file by file whether the folder's copy may
 * be replaced. The decision compares three SHA-256 hashes: the shipped file's, the present file's
 * and the one the folder's manifest recorded earlier. sync reads the manifest first, installs
 * through a temporary file and a rename, then clears dangling links in Link mode, and writes the
 * manifest last. Trouble with a single file goes into the report and the loop moves on to the next
 * one.
 */
#include "GameFolderSync.h"

#include "Sha256.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace gamefolder {

const char* const MANIFEST = "shipped.sha256";

namespace {

using Manifest = std::map<std::string, std::string>;

// "HASH  PATH" lines, as sha256sum writes them; other lines are skipped.
bool readManifest(const fs::path& file, Manifest& manifest)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // A line needs 64 lower-case hex digits, two spaces and at least one character of path,
        // hence more than 66. Position 64 is a space, so the search for a non-hex character
        // reaches 64 just when the whole hash is hex. If a path occurs twice, the later line wins.
        if (line.size() > 66 && line.compare(64, 2, "  ") == 0 && line.find_first_not_of("0123456789abcdef") >= 64)
            manifest[line.substr(66)] = line.substr(0, 64);
    }
    return true;
}

// Written beside the target and renamed over it, so the old file stays whole
// until the new one is complete, and a link in the way is replaced, not
// written through.
bool replaceWith(const fs::path& target, const fs::path& source, bool link, std::string& error)
{
    fs::path temporary = target;
    temporary += ".vorlane-new";
    std::error_code ec;
    // A leftover from an interrupted run has to go first, because both create_symlink and
    // copy_file without an overwrite option fail on an existing name.
    fs::remove(temporary, ec);
    // A copy can take over the mode of a read-only source; the owner's write permission is added
    // so that the game can change its own files.
    if (link)
        fs::create_symlink(source, temporary, ec);
    else if (fs::copy_file(source, temporary, ec))
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (!ec)
        fs::rename(temporary, target, ec);
    if (ec) {
        // The message is taken before the clean-up, which reuses ec and would overwrite the
        // reason.
        error = target.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool writeManifest(const fs::path& file, const Manifest& manifest, std::string& error)
{
    fs::path temporary = file;
    temporary += ".vorlane-new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& [path, hash] : manifest)
            out << hash << "  " << path << '\n';
        // Stream errors just set a state, so the text is flushed and the state checked before the
        // rename. The inner block closes the file first; on failure the old manifest stays in
        // place.
        out.flush();
        if (!out) {
            error = temporary.string() + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Every regular file of the trees, by path relative to its tree.
std::map<std::string, fs::path> shippedFiles(const std::vector<std::string>& sources, Report& report)
{
    std::map<std::string, fs::path> files;
    for (const std::string& source : sources) {
        std::error_code ec;
        // The canonical root is absolute, so links made from these paths work from wherever the
        // game folder lies, and sync can compare them with what read_symlink returns.
        fs::path root = fs::canonical(source, ec);
        if (ec) {
            report.errors.push_back(source + ": " + ec.message());
            continue;
        }
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file())
                continue;
            std::string relative = it->path().lexically_relative(root).generic_string();
            // A manifest at the top of a shipped tree is left out, or it would be installed over
            // the folder's own record. For other paths a later tree overwrites the entry of an
            // earlier one.
            if (relative != MANIFEST)
                files[relative] = it->path();
        }
        if (ec)
            report.errors.push_back(root.string() + ": " + ec.message());
    }
    return files;
}

void removeDanglingLinks(const fs::path& folder, Report& report)
{
    // The links are collected first and removed afterwards, so the directory walk doesn't run over
    // entries that are being deleted. exists follows the link and is_symlink does not, so both
    // together mean a link whose target is gone.
    std::error_code ec;
    std::vector<fs::path> dangling;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (it->is_symlink(ignored) && !fs::exists(it->path(), ignored))
            dangling.push_back(it->path());
    }
    for (const fs::path& link : dangling) {
        if (fs::remove(link, ec))
            report.removed.push_back(link.lexically_relative(folder).generic_string());
        else if (ec)
            report.errors.push_back(link.string() + ": " + ec.message());
    }
}

} // namespace

bool isPlayerFile(const std::string& relativePath)
{
    static const char* const topLevel[] = {"vorlane.properties", "engines.xml", "engines_user.xml", "log.properties"};
    for (const char* name : topLevel)
        if (relativePath == name)
            return true;
    // A plug-in's catalogue holds the ratings of its players.
    fs::path p(relativePath);
    auto part = p.begin();
    // "plugins/a/engines.xml" has three parts and counts; "plugins/a/b/engines.xml" has four and
    // does not.
    return std::distance(p.begin(), p.end()) == 3 && *part == "plugins" && p.filename() == "engines.xml";
}

Report sync(const std::string& folderName, const std::vector<std::string>& sources, Mode mode)
{
    Report report;
    const fs::path folder(folderName);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        report.errors.push_back(folderName + ": " + ec.message());
        return report;
    }
    Manifest manifest;
    // A folder without a manifest was assembled by a build that copied over
    // everything: its copies of the build's files are the build's.
    const bool hadManifest = readManifest(folder / MANIFEST, manifest);
    // Kept to see at the end whether anything changed. Entries are added or updated below but not
    // erased, so a file that is no longer shipped stays on record.
    const Manifest before = manifest;

    for (const auto& [relative, source] : shippedFiles(sources, report)) {
        const fs::path target = folder / relative;
        const bool playerFile = isPlayerFile(relative);
        const bool link = mode == Mode::Link && !playerFile;
        const std::string shipped = Sha256::ofFile(source.string());
        if (shipped.empty()) {
            report.errors.push_back(source.string() + ": cannot be read");
            continue;
        }
        // A failure here isn't looked at, as the next call reuses ec; it shows when replaceWith
        // can't create its temporary file. symlink_status looks at the link itself, so a dangling
        // link isn't taken for a missing file.
        fs::create_directories(target.parent_path(), ec);
        const fs::file_status status = fs::symlink_status(target, ec);
        bool install;
        if (!fs::exists(status)) {
            install = true;
        } else if (fs::is_symlink(status)) {
            // A link is the game folder's own plumbing, never the player's data.
            std::error_code ignored;
            // A link stays only if this file is to be a link and it already points at the source.
            // For a player file or in Copy mode it becomes a real copy, or the game would write
            // through it into the shipped tree.
            install = !link || fs::read_symlink(target, ignored) != source;
        } else if (fs::is_regular_file(status)) {
            // Say the manifest has hash A and the shipment B. A present B needs nothing, except
            // that Link mode turns a build file's copy into a link; a present A is an untouched
            // earlier shipment and is replaced. A present C is kept for engines.xml but replaced
            // for a picture. A kept file skips the manifest update, so A stays on record and the
            // copy is replaced again should it return to A.
            const std::string present = Sha256::ofFile(target.string());
            auto earlier = manifest.find(relative);
            const bool known = earlier != manifest.end();
            if (present == shipped)
                install = link;
            else if (known && earlier->second == present)
                install = true;
            else if (!playerFile && (known || !hadManifest))
                install = true;
            else {
                report.kept.push_back(relative);
                continue;
            }
        } else {
            report.errors.push_back(target.string() + ": is in the way of a shipped file");
            continue;
        }
        std::string error;
        if (install && !replaceWith(target, source, link, error)) {
            report.errors.push_back(error);
            continue;
        }
        if (install)
            report.installed.push_back(relative);
        // Recorded also when nothing was installed, because the file in place then already matches
        // the shipment.
        manifest[relative] = shipped;
    }
    // Runs after the installs, so links to files that moved between trees have been renewed by now
    // and aren't reported as removed.
    if (mode == Mode::Link)
        removeDanglingLinks(folder, report);
    // A folder already up to date is left untouched, so a read-only one serves.
    std::string error;
    if ((!hadManifest || manifest != before) && !writeManifest(folder / MANIFEST, manifest, error))
        report.errors.push_back(error);
    return report;
}

} // namespace gamefolder
