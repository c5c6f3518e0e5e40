/*
 * Checks file queries, folder operations, plain and atomic writes and the removal of leftover
 * temporaries against a real file system. The tests work in a temporary folder of their own and
 * judge from outside: they read the file back, list its folder and use stat or lstat where modes
 * or links matter. What the atomic write promises runs through the later tests: the target holds
 * the old or the new text whole, a refusal comes as an exception, and no temporary stays behind.
 * The failures are real ones, made with permission bits, link loops, a size limit, a killed child
 * process or a read-back callback that objects.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"
#include "ot/io/FileNotFoundException.h"
#include "ot/io/IOException.h"
#include "ot/io/WriteException.h"

using ot::io::File;

TEST(File, Queries)
{
    TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes it, so
    // length() below sees the five bytes.
    std::ofstream(dir.file("a.xml")) << "12345";
    File file(dir.file("a.xml"));
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(file.isDirectory());
    EXPECT_TRUE(file.canWrite());
    EXPECT_EQ(5, file.length());
    EXPECT_EQ("a.xml", file.getName());
    EXPECT_EQ(dir.path, file.getParent());

    // A path that does not exist answers with false, 0 and an empty list instead of an exception,
    // so a caller need not ask exists() first.
    File missing(dir.file("missing"));
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.canWrite());
    EXPECT_EQ(0, missing.length());
    EXPECT_TRUE(missing.list().empty());
    EXPECT_TRUE(file.list().empty()) << "a file lists nothing";

    // The parent is the text before the last slash, not resolved: "./saves/game.xml" keeps its
    // "./", a bare name has an empty parent, and "/etc" gives "/" rather than the empty text
    // before its slash.
    EXPECT_EQ("", File("name.xml").getParent());
    EXPECT_EQ("./saves", File("./saves/game.xml").getParent());
    EXPECT_EQ("/", File("/etc").getParent());
    EXPECT_EQ(dir.path + "/x", File(dir.path, "x").getPath());
    // A folder that already ends in a slash gets no second one.
    EXPECT_EQ(dir.path + "/x", File(dir.path + "/", "x").getPath());
    EXPECT_EQ("/", File::separator);
    EXPECT_EQ('/', File::separatorChar);

    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    EXPECT_EQ(cwd, File::getCurrentDirectory());
}

TEST(File, ListMkdirsDelete)
{
    TempDir dir;
    // None of the three levels exists yet, so one call has to create faces, sub and deeper in
    // turn.
    File nested(dir.file("faces/sub/deeper"));
    EXPECT_TRUE(nested.mkdirs());
    EXPECT_TRUE(nested.isDirectory());
    EXPECT_TRUE(nested.mkdirs()) << "an existing directory is fine";
    std::ofstream(dir.file("faces/faces_a.xml")) << "x";

    // The order of a directory listing is up to the file system, so the names are sorted before
    // they are compared. The exact comparison also shows that "." and ".." are left out.
    std::vector<std::string> names = File(dir.file("faces")).list();
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"faces_a.xml", "sub"}), names);

    File(dir.file("faces/faces_a.xml")).deleteFile();
    EXPECT_FALSE(File(dir.file("faces/faces_a.xml")).exists());
    // deleteFile() tells a failure by throwing, unlike mkdirs(), which returns false. Deleting
    // what is already gone counts as a failure.
    EXPECT_THROW(File(dir.file("faces/faces_a.xml")).deleteFile(), ot::io::IOException);
    EXPECT_THROW(File(dir.file("faces")).deleteFile(), ot::io::IOException) << "not empty";

    std::ofstream(dir.file("plain")) << "x";
    // A regular file stands where a folder is needed, so nothing can be created below it.
    EXPECT_FALSE(File(dir.file("plain/sub")).mkdirs());
}

TEST(FileIO, ReadsWritesAndReportsFailures)
{
    TempDir dir;
    const std::string path = dir.file("settings.properties");
    // The text has a two-byte and a three-byte UTF-8 sequence. The checking reader must hand back
    // the same bytes as the raw one, without converting them.
    const std::string text = "name = J\xC3\xBCrgen\nk = \xE2\x82\xAC\n";
    ot::io::writeFile(path, text);
    EXPECT_EQ(text, ot::io::readFileUtf8(path));
    EXPECT_EQ(text, ot::io::readFile(path));

    EXPECT_THROW(ot::io::readFileUtf8(dir.file("missing")), ot::io::FileNotFoundException);
    // Linux lets a directory be opened for reading and fails at the read itself, so checking the
    // open alone would not notice this case.
    EXPECT_THROW(ot::io::readFile(dir.path), ot::io::IOException) << "a directory";
    EXPECT_THROW(ot::io::writeFile(dir.file("no/such/dir/file"), "x"), ot::io::IOException);
}

TEST(FileIO, MalformedUtf8IsAnIOExceptionNotAFileNotFound)
{
    TempDir dir;
    const std::string path = dir.file("bad");
    // In order: a byte that UTF-8 does not use, a lead byte followed by the line feed instead of a
    // continuation, an overlong form of "/", the surrogate U+D800, U+110000, which is one past the
    // last code point, and a three-byte sequence cut after two.
    for (const std::string bad : {"\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
        ot::io::writeFile(path, "key = " + bad + "\n");
        // FileNotFoundException derives from IOException, so its handler has to stand first; the
        // other way round, the broader one would take both and the difference would go unnoticed.
        try {
            ot::io::readFileUtf8(path);
            ADD_FAILURE() << "accepted malformed input";
        } catch (const ot::io::FileNotFoundException&) {
            ADD_FAILURE() << "reported as missing";
        } catch (const ot::io::IOException&) {
        }
    }
    // Well-formed sequences of four bytes and of two pass, next to plain ASCII.
    EXPECT_TRUE(ot::io::isValidUtf8("plain \xF0\x9F\x98\x80 \xC3\xA9"));
}

TEST(FileIO, AtomicWriteReplacesWholeOrLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("vorlane.properties");
    ot::io::writeFile(path, "old = 1\n");
    // 0640 differs from the 0644 that a new file gets under the common umask 022 and from the 0600
    // of mkstemp, so a replacement that did not take over the old mode would show below.
    chmod(path.c_str(), 0640);
    ot::io::writeFileAtomic(path, "new = 2\n");
    EXPECT_EQ("new = 2\n", ot::io::readFile(path));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777) << "the permissions of the replaced file stay";
    EXPECT_EQ(std::vector<std::string>{"vorlane.properties"}, File(dir.path).list()) << "no temporary left";

    // Root may write to a folder whatever its mode, so the refusal can be seen only as another
    // user.
    if (geteuid() != 0) {
        // Without write access to the directory nothing may change.
        chmod(dir.path.c_str(), 0555);
        EXPECT_THROW(ot::io::writeFileAtomic(path, "lost"), ot::io::IOException);
        // Removing entries needs write access to the folder, so the mode is put back before the
        // temporary folder is cleaned up.
        chmod(dir.path.c_str(), 0755);
        EXPECT_EQ("new = 2\n", ot::io::readFile(path));
    }
    // The atomic write does not create missing parent folders.
    EXPECT_THROW(ot::io::writeFileAtomic(dir.file("missing/x"), "x"), ot::io::IOException);
}

namespace {

// Takes its argument by value, so a listing or an expected set can be passed directly and is
// sorted as a copy.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A link stays a link: the file at its end gets the new text.
TEST(FileIO, AtomicWriteGoesThroughSymbolicLinks)
{
    // The links are created in the order given, relative to the temporary folder; target is the
    // file that must hold the new text in the end. In the dangling case that file does not exist
    // before the write.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link -> what it points at
        const char* target;
    } cases[] = {
        {"relative", {{"engines.xml", "real/engines.xml"}}, "real/engines.xml"},
        {"absolute", {{"engines.xml", "@/real/engines.xml"}}, "real/engines.xml"},
        {"chain", {{"engines.xml", "middle.xml"}, {"middle.xml", "real/engines.xml"}}, "real/engines.xml"},
        {"dangling", {{"engines.xml", "real/new.xml"}}, "real/new.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(0, mkdir(dir.file("real").c_str(), 0755));
        ot::io::writeFile(dir.file("real/engines.xml"), "old");
        for (const auto& link : c.links) {
            // A leading "@" stands for the temporary folder, whose path is known only once the
            // case runs: "@/real/engines.xml" loses the "@" and becomes dir.path +
            // "/real/engines.xml".
            std::string to = link.second[0] == '@' ? dir.path + link.second.substr(1) : link.second;
            // The system stores the link's text as it is and resolves a relative one from the
            // folder of the link, not from the current directory.
            ASSERT_EQ(0, symlink(to.c_str(), dir.file(link.first).c_str()));
        }
        ot::io::writeFileAtomic(dir.file("engines.xml"), "new");
        struct stat st;
        // lstat looks at the link itself. stat would follow it and report a regular file even if
        // the link were intact.
        ASSERT_EQ(0, lstat(dir.file("engines.xml").c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ("new", ot::io::readFile(dir.file(c.target)));
        EXPECT_EQ("new", ot::io::readFile(dir.file("engines.xml")));
        // The dangling case creates new.xml beside the untouched engines.xml, so two names are
        // expected there. The other cases replace engines.xml and leave one. The names are written
        // in sorted order, to match sorted().
        std::vector<std::string> expected = {"engines.xml", "new.xml"};
        if (std::string(c.target) == "real/engines.xml")
            expected = {"engines.xml"};
        EXPECT_EQ(expected, sorted(File(dir.file("real")).list())) << "no temporary left";
    }
    // A loop of links is refused and changes nothing.
    TempDir dir;
    ASSERT_EQ(0, symlink("b", dir.file("a").c_str()));
    ASSERT_EQ(0, symlink("a", dir.file("b").c_str()));
    EXPECT_THROW(ot::io::writeFileAtomic(dir.file("a"), "x"), ot::io::IOException);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), sorted(File(dir.path).list()));
}

// The folders that a game folder's files write into through links: only
// those outside it, each once, as real paths.
TEST(FileIO, FoldersReachedThroughLinksAreThoseOutsideTheFolder)
{
    TempDir dir;
    // mkdir creates one level at a time, so parents stand before their children in this list.
    for (const char* folder : {"game", "game/plugins", "game/plugins/own", "other", "shared"})
        ASSERT_EQ(0, mkdir(dir.file(folder).c_str(), 0755));
    ot::io::writeFile(dir.file("other/engines_user.xml"), "x");
    ot::io::writeFile(dir.file("game/engines.xml"), "x");
    ot::io::writeFile(dir.file("game/plugins/own/engines.xml"), "x");
    // Ends at a file inside game, so it must add nothing to the result.
    ASSERT_EQ(0, symlink("engines.xml", dir.file("game/inside.xml").c_str()));
    // This relative link and the absolute one on the next line end in the same folder, which must
    // be reported once.
    ASSERT_EQ(0, symlink("../other/engines_user.xml", dir.file("game/engines_user.xml").c_str()));
    ASSERT_EQ(0, symlink(dir.file("other/engines_user.xml").c_str(), dir.file("game/again.xml").c_str()));
    // The target does not exist, but a write through the link would create it in shared, so that
    // folder counts.
    ASSERT_EQ(0, symlink("../shared/not-yet.properties", dir.file("game/vorlane.properties").c_str()));
    // Here a folder on the way is the link, not the file: plugins/linked/engines.xml lies in
    // shared although its own name is no link. As shared is already reached through
    // vorlane.properties, it still appears once.
    ASSERT_EQ(0, symlink(dir.file("shared").c_str(), dir.file("game/plugins/linked").c_str()));
    // A link to itself leads to no folder. It must be passed over without an exception, and so
    // must missing.xml.
    ASSERT_EQ(0, symlink("loop", dir.file("game/loop").c_str()));
    const std::vector<std::string> files = {"engines.xml",
                                            "inside.xml",
                                            "engines_user.xml",
                                            "again.xml",
                                            "vorlane.properties",
                                            "plugins/own/engines.xml",
                                            "plugins/linked/engines.xml",
                                            "missing.xml",
                                            "loop"};
    // The temporary folder may itself lie behind a link, so the expected paths are resolved too.
    // With a null buffer realpath allocates the result, which the test has to free.
    char* other = realpath(dir.file("other").c_str(), nullptr);
    char* shared = realpath(dir.file("shared").c_str(), nullptr);
    EXPECT_EQ(ot::io::foldersReachedThroughLinks(dir.file("game"), files), (std::vector<std::string>{other, shared}));
    std::free(other);
    std::free(shared);
}

TEST(FileIO, AFullDiskFailsTheWriteAndKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("engines.xml");
    ot::io::writeFile(path, "old");
    {
        // The 4096 bytes do not fit under the limit of 16, so the write breaks off partway. The
        // inner scope keeps the limit to this one write; the checks after it run without it.
        FileSizeLimit limit(16);
        EXPECT_THROW(ot::io::writeFileAtomic(path, std::string(4096, 'x')), ot::io::IOException);
    }
    EXPECT_EQ("old", ot::io::readFile(path));
    EXPECT_EQ(std::vector<std::string>{"engines.xml"}, File(dir.path).list()) << "no temporary left";
}

// What a kill during a write leaves is removed at the next start, and
// nothing else is.
TEST(FileIO, StaleTemporariesOfKilledWritesAreRemoved)
{
    TempDir dir;
    ot::io::writeFile(dir.file("engines.xml"), "players");
    // A stale name is the file's name, ".tmp" and exactly six letters or digits. The kept names
    // each miss that: nothing, three, seven or five characters after ".tmp", another file's name,
    // or no ".tmp" at all.
    const char* const stale[] = {"engines.xml.tmpAb12Cd", "engines.xml.tmpZZZZZZ"};
    const char* const kept[] = {"engines.xml.tmp",      "engines.xml.tmpAb1",  "engines.xml.tmpAb12Cd9",
                                "engines.xml.tmp-._x+", "other.xml.tmpAb12Cd", "engines.xml.bak"};
    for (const char* name : stale)
        ot::io::writeFile(dir.file(name), "half");
    for (const char* name : kept)
        ot::io::writeFile(dir.file(name), "keep");
    // The name fits the pattern, but it is a folder, so it stays and is not counted in the 2
    // below.
    ASSERT_EQ(0, mkdir(dir.file("engines.xml.tmpQWERTY").c_str(), 0755));
    EXPECT_EQ(2, ot::io::removeStaleTemporaries(dir.file("engines.xml")));
    std::vector<std::string> left(std::begin(kept), std::end(kept));
    left.push_back("engines.xml");
    left.push_back("engines.xml.tmpQWERTY");
    EXPECT_EQ(sorted(left), sorted(File(dir.path).list()));
    EXPECT_EQ("players", ot::io::readFile(dir.file("engines.xml")));

    // Through a link, beside the file at its end.
    TempDir linked;
    ASSERT_EQ(0, mkdir(linked.file("real").c_str(), 0755));
    ot::io::writeFile(linked.file("real/engines.xml"), "players");
    ot::io::writeFile(linked.file("real/engines.xml.tmpAb12Cd"), "half");
    ASSERT_EQ(0, symlink("real/engines.xml", linked.file("engines.xml").c_str()));
    // The caller passes the link's name; the search has to happen in real, where an atomic write
    // through this link puts its file.
    EXPECT_EQ(1, ot::io::removeStaleTemporaries(linked.file("engines.xml")));

    // Saved games: any name of the folder, and the fixed name of old versions.
    TempDir saves;
    // a.xml.tmpAb12Cd and save.xml.tmp go, which makes 2. b.xml is a saved game, and
    // c.txt.tmpAb12Cd has the wrong ending before ".tmp". Note that the bare ".tmp" is removed
    // here but kept by removeStaleTemporaries() above.
    for (const char* name : {"a.xml.tmpAb12Cd", "save.xml.tmp", "b.xml", "c.txt.tmpAb12Cd"})
        ot::io::writeFile(saves.file(name), "x");
    EXPECT_EQ(2, ot::io::removeStaleTemporariesIn(saves.path, ".xml"));
    EXPECT_EQ((std::vector<std::string>{"b.xml", "c.txt.tmpAb12Cd"}), sorted(File(saves.path).list()));
}

// Killed at any moment of a write, the file is the old or the new one whole.
TEST(FileIO, AKilledWriteLeavesTheOldOrTheNewFile)
{
    TempDir dir;
    const std::string path = dir.file("engines.xml");
    // The two texts differ in both length and letter, so a cut-off file or a mixture of them
    // equals neither.
    const std::string oldText(200000, 'o'), newText(300000, 'n');
    ot::io::writeFile(path, oldText);
    for (int trial = 0; trial < 30; ++trial) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child repeats the same write until it is killed, so the signal is likely to land
            // inside one. Odd trials write the new text and even ones the old.
            for (;;)
                ot::io::writeFileAtomic(path, trial % 2 ? newText : oldText);
        }
        // The delay grows from 1000 microseconds in trial 0 to 21300 in trial 29, which spreads
        // the kills over different moments of the write.
        usleep(static_cast<useconds_t>(1000 + trial * 700));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone and reaps it. Without this the child could still be
        // changing the folder while the parent reads it.
        waitpid(child, &status, 0);
        const std::string now = ot::io::readFile(path);
        EXPECT_TRUE(now == oldText || now == newText) << "trial " << trial << ": " << now.size() << " bytes";
        // The kill may have left a temporary. Removing it also gives the next trial a folder with
        // one file again.
        ot::io::removeStaleTemporaries(path);
        EXPECT_EQ(std::vector<std::string>{"engines.xml"}, File(dir.path).list()) << "trial " << trial;
    }
}

// The user's protection of a file holds although its folder would allow the
// rename of a temporary over it; root, whom modes do not bind, is held to the
// owner's bits. The cause names the file.
TEST(FileIO, AWriteProtectedFileIsKept)
{
    // kept tells whether the old text must survive. Mode 0464 lets the group write but not the
    // owner, so a check for just some write bit would wrongly let that file be replaced.
    struct Case {
        const char* name;
        mode_t mode;
        bool kept;
    } cases[] = {
        {"read-only for all", 0444, true},
        {"read-only for the owner", 0464, true},
        {"writable", 0644, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("engines_user.xml");
        ot::io::writeFile(path, "old");
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        try {
            ot::io::writeFileAtomic(path, "new");
            // Reached when the write returned normally, which is right for the writable case
            // alone; the handler below judges the opposite outcome.
            EXPECT_FALSE(c.kept) << "replaced";
        } catch (const ot::io::WriteException& e) {
            EXPECT_TRUE(c.kept) << e.getDescription();
            EXPECT_EQ(e.getPath(), path);
            EXPECT_EQ(e.getCause(), "Permission denied");
        }
        EXPECT_EQ(ot::io::readFile(path), c.kept ? "old" : "new");
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mode must be the same after a refusal and after a replacement.
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        EXPECT_EQ(File(dir.path).list().size(), 1u) << "no temporary left";
    }
    // A folder in the file's place is no file to replace.
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("save.xml").c_str(), 0755), 0);
    EXPECT_THROW(ot::io::writeFileAtomic(dir.file("save.xml"), "x"), ot::io::WriteException);
    // writeRefusal() gives the reason as text and an empty string when nothing stands in the way.
    // A missing file is no obstacle, since the write would create it.
    EXPECT_EQ(ot::io::writeRefusal(dir.file("save.xml")), "it is a folder");
    EXPECT_EQ(ot::io::writeRefusal(dir.file("missing.xml")), "");
}

// A temporary that does not read back, or whose read-back fails itself (a
// full disk by then, say), never replaces the file; the reason is told.
TEST(FileIO, ATemporaryThatDoesNotReadBackIsNotInstalled)
{
    TempDir dir;
    const std::string path = dir.file("engines.xml");
    ot::io::writeFile(path, "old");
    // Filled from inside the callback, so the check below proves both that the callback ran and
    // what the temporary held at that time.
    std::string readBackOf;
    try {
        // The callback gets the path of the temporary and returns an empty string for success or
        // else a reason, which ends up in the exception's cause behind a fixed beginning.
        ot::io::writeFileAtomic(path, "new", [&](const std::string& temporary) {
            readBackOf = ot::io::readFile(temporary);
            return std::string("2 players instead of 3");
        });
        ADD_FAILURE() << "installed";
    } catch (const ot::io::WriteException& e) {
        EXPECT_EQ(e.getCause(), "the new text does not read back: 2 players instead of 3");
    }
    EXPECT_EQ(readBackOf, "new") << "the read-back sees the whole new text";
    EXPECT_EQ(ot::io::readFile(path), "old");
    EXPECT_EQ(File(dir.path).list().size(), 1u) << "no temporary left";

    // The read-back's own failure.
    EXPECT_THROW(ot::io::writeFileAtomic(path, "new",
                                         [](const std::string& temporary) {
                                             ::unlink(temporary.c_str());
                                             try {
                                                 ot::io::readFile(temporary);
                                             } catch (const ot::io::IOException& e) {
                                                 return e.getDescription();
                                             }
                                             // Would report success if the read had worked after
                                             // all, and the expected exception would then be
                                             // missing.
                                             return std::string();
                                         }),
                 ot::io::WriteException);
    EXPECT_EQ(ot::io::readFile(path), "old");
    EXPECT_EQ(File(dir.path).list().size(), 1u);

    // The counterpart: an empty answer lets the rename go ahead.
    ot::io::writeFileAtomic(path, "new", [](const std::string&) { return std::string(); });
    EXPECT_EQ(ot::io::readFile(path), "new");
}
