/*
 * Checks how a game folder is brought up to date from shipped trees without losing what the player
 * wrote. Each folder test lays out files in a scratch directory, runs the sync and looks at the
 * folder or the report afterwards. A run leaves a manifest with the digests of the shipped files,
 * and the next run compares against it, so several tests need a first run, or a hand-written
 * manifest, before the run they check. The digest function and the rule for player files are
 * tested on their own first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GameFolderSync.h"
#include "ReadFile.h"
#include "Sha256.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using gamefolder::Mode;
using gamefolder::Sha256;
using gamefolder::sync;

namespace {

void put(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A shipped tree and a game folder, both in one scratch directory.
class GameFolderSyncTest : public ::testing::Test {
protected:
    void ship(const std::string& relative, const std::string& bytes) { put(shipped() + "/" + relative, bytes); }
    // Opening a linked path writes into the shipped file behind it. After a run in Link mode, use
    // this only for player files, which are copies.
    void have(const std::string& relative, const std::string& bytes) { put(folder() + "/" + relative, bytes); }
    std::string in(const std::string& relative) const { return readFile(folder() + "/" + relative); }
    bool isLink(const std::string& relative) const { return fs::is_symlink(folder() + "/" + relative); }
    std::string shipped() const { return dir.file("shipped"); }
    std::string folder() const { return dir.file("game"); }
    gamefolder::Report run(Mode mode = Mode::Copy)
    {
        gamefolder::Report report = sync(folder(), {shipped()}, mode);
        // The message is built only when the check fails, so front() is not called on an empty
        // list. Tests that expect errors call sync() directly.
        EXPECT_TRUE(report.errors.empty()) << report.errors.front();
        return report;
    }

    TempDir dir;
};

} // namespace

TEST(Sha256Test, KnownDigests)
{
    EXPECT_EQ(Sha256::ofBytes(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::ofBytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room in a 64-byte block for the padding bit and the 8-byte length,
    // so the padding spills into a second block.
    EXPECT_EQ(Sha256::ofBytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes fed in uneven pieces, across block edges.
    Sha256 h;
    // 997 is 37 more than a multiple of 64, so the pieces end at changing places in a block. There
    // are 1003 full pieces and a last one of 9 bytes.
    const std::string piece(997, 'a');
    for (std::size_t left = 1000000; left > 0; left -= std::min(left, piece.size()))
        h.update(piece.data(), std::min(left, piece.size()));
    EXPECT_EQ(h.hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // A file that cannot be read gives an empty string, which differs from every real digest, even
    // that of an empty file.
    EXPECT_EQ(Sha256::ofFile("/nonexistent/file"), "");
}

TEST(PlayerFileTest, AreThoseTheGameWrites)
{
    // The catalogue name counts at the top and directly in a plug-in's folder; one level deeper or
    // under saves it does not. messages_en.properties shows that the extension alone decides
    // nothing.
    const std::pair<const char*, bool> cases[] = {
        {"engines.xml", true},         {"engines_user.xml", true},    {"vorlane.properties", true},
        {"log.properties", true},      {"plugins/lynx/engines.xml", true},
        {"messages_en.properties", false}, {"help/index.html", false}, {"faces/faces.xml", false},
        {"gfx/fonts/font1.png", false}, {"plugins/lynx/liblynx.so", false},
        {"plugins/lynx/faces/engines.xml", false}, {"saves/engines.xml", false}};
    for (const auto& [path, player] : cases)
        EXPECT_EQ(gamefolder::isPlayerFile(path), player) << path;
}

TEST_F(GameFolderSyncTest, FreshFolderGetsEveryShippedFileAndAManifest)
{
    ship("engines.xml", "catalogue 1");
    ship("gfx/local/Local01.flc", "face 1");
    gamefolder::Report report = run();
    EXPECT_EQ(report.installed.size(), 2u);
    EXPECT_EQ(in("engines.xml"), "catalogue 1");
    EXPECT_EQ(in("gfx/local/Local01.flc"), "face 1");
    EXPECT_EQ(in(gamefolder::MANIFEST), Sha256::ofBytes("catalogue 1") + "  engines.xml\n" +
                                            Sha256::ofBytes("face 1") + "  gfx/local/Local01.flc\n");
    // Nothing changed: nothing is written again.
    EXPECT_TRUE(run().installed.empty());
}

// The second build ships new versions of everything; what the folder ends up
// with depends on who wrote the file there.
TEST_F(GameFolderSyncTest, RebuildKeepsThePlayersFilesAndUpdatesTheRest)
{
    // The first five are player files, the last two belong to the build.
    const char* const files[] = {"engines.xml", "engines_user.xml", "vorlane.properties", "log.properties",
                                 "plugins/lynx/engines.xml", "messages_en.properties", "gfx/board/board.png"};
    for (const char* f : files)
        ship(f, std::string("old ") + f);
    // This run records the digests of the old texts; without it the second run could not tell an
    // edited file from an untouched one.
    run();
    // The player played: ratings, a new player, a setting; and edited a picture.
    have("engines.xml", "rated");
    have("engines_user.xml", "rated, with a new player");
    have("vorlane.properties", "a changed setting");
    have("plugins/lynx/engines.xml", "rated plug-in");
    // Not a player file, so the edit is lost at the next build.
    have("gfx/board/board.png", "edited picture");
    // What the game wrote outside the shipment.
    have("saves/mine.xml", "a saved game");
    have("gfx/remote/Peer.flc", "a received face");
    have("vorlane.log", "the log");
    // A received face where the next build ships a file for the first time.
    have("gfx/local/New.flc", "another received face");
    for (const char* f : files)
        ship(f, std::string("new ") + f);
    ship("gfx/local/New.flc", "a new shipped face");

    gamefolder::Report report = run();
    EXPECT_EQ(in("engines.xml"), "rated");
    EXPECT_EQ(in("engines_user.xml"), "rated, with a new player");
    EXPECT_EQ(in("vorlane.properties"), "a changed setting");
    EXPECT_EQ(in("plugins/lynx/engines.xml"), "rated plug-in");
    EXPECT_EQ(in("saves/mine.xml"), "a saved game");
    EXPECT_EQ(in("gfx/remote/Peer.flc"), "a received face");
    EXPECT_EQ(in("vorlane.log"), "the log");
    EXPECT_EQ(in("gfx/local/New.flc"), "another received face");
    // Unchanged since shipped, or the build's own: brought up to date.
    EXPECT_EQ(in("log.properties"), "new log.properties");
    EXPECT_EQ(in("messages_en.properties"), "new messages_en.properties");
    EXPECT_EQ(in("gfx/board/board.png"), "new gfx/board/board.png");
    // The four edited player files and gfx/local/New.flc. log.properties is a player file too, but
    // it still had its shipped text and was replaced.
    EXPECT_EQ(report.kept.size(), 5u);

    // The player's catalogue stays theirs on every later build too, while a
    // file the player keeps at the shipped state follows each shipment.
    have("log.properties", "old log.properties");
    ship("log.properties", "newer log.properties");
    ship("engines.xml", "newer catalogue");
    run();
    EXPECT_EQ(in("engines.xml"), "rated");
    // The kept text is that of the first shipment. The second run has since installed another one,
    // so the old text no longer counts as the shipped state.
    EXPECT_EQ(in("log.properties"), "old log.properties") << "never shipped in this state: the player's";
}

TEST_F(GameFolderSyncTest, FolderFromABuildWithoutManifestKeepsPlayerFilesOnly)
{
    ship("engines.xml", "new catalogue");
    ship("gfx/fonts/font1.png", "new font");
    // With no manifest at all, nothing is known about the history of either file and the kind of
    // file decides. This differs from a manifest that lacks one entry, where even a file of the
    // build's own kind is kept.
    have("engines.xml", "rated catalogue");
    have("gfx/fonts/font1.png", "old font");
    run();
    EXPECT_EQ(in("engines.xml"), "rated catalogue");
    EXPECT_EQ(in("gfx/fonts/font1.png"), "new font");
}

TEST_F(GameFolderSyncTest, DamagedManifestLinesAreSkipped)
{
    ship("engines.xml", "new");
    ship("gfx/a.png", "new a");
    have("engines.xml", "old");
    have("gfx/a.png", "old a");
    // Three lines: one without any digest, a good one, and one of the right length whose first two
    // digits are not hexadecimal. Only the good entry counts, so engines.xml matches its shipped
    // state and is updated, while gfx/a.png is kept for want of an entry.
    have(gamefolder::MANIFEST, "garbage\n" + Sha256::ofBytes("old") + "  engines.xml\nzz" +
                                   Sha256::ofBytes("old a").substr(2) + "  gfx/a.png\n");
    gamefolder::Report report = run();
    EXPECT_EQ(in("engines.xml"), "new");
    EXPECT_EQ(in("gfx/a.png"), "old a") << "an unknown entry: the file is not known to be shipped";
    EXPECT_EQ(report.kept, std::vector<std::string>{"gfx/a.png"});
}

TEST_F(GameFolderSyncTest, LinkModeLinksTheBuildsFilesAndCopiesThePlayers)
{
    ship("engines.xml", "catalogue 1");
    ship("gfx/board/board.png", "board 1");
    ship("gfx/board/gone.png", "dropped later");
    // Installed files are read-only; the player's copies must be writable.
    fs::permissions(shipped() + "/engines.xml", fs::perms::owner_read | fs::perms::group_read);
    have("gfx/board/board.png", "board 1");
    run(Mode::Link);
    EXPECT_TRUE(isLink("gfx/board/board.png")) << "an identical copy becomes a link";
    // The link holds the resolved path, so the expected side is made canonical too, in case the
    // scratch directory is itself reached through a link.
    EXPECT_EQ(fs::read_symlink(folder() + "/gfx/board/board.png"), fs::canonical(shipped() + "/gfx/board/board.png"));
    EXPECT_FALSE(isLink("engines.xml"));
    EXPECT_TRUE((fs::status(folder() + "/engines.xml").permissions() & fs::perms::owner_write) != fs::perms::none);

    // An upgrade of the install: new contents, one file fewer.
    fs::permissions(shipped() + "/engines.xml", fs::perms::owner_all);
    // ship() opens the file for writing, which is why its write permission had to come back first.
    ship("engines.xml", "catalogue 2");
    ship("gfx/board/board.png", "board 2");
    fs::remove(shipped() + "/gfx/board/gone.png");
    gamefolder::Report report = run(Mode::Link);
    EXPECT_EQ(in("engines.xml"), "catalogue 2") << "unchanged since shipped";
    EXPECT_EQ(in("gfx/board/board.png"), "board 2");
    // symlink_status() looks at the link itself; a plain exists() follows it and would also be
    // false for a link left dangling.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder() + "/gfx/board/gone.png")));
    EXPECT_EQ(report.removed, std::vector<std::string>{"gfx/board/gone.png"});

    have("engines.xml", "rated");
    ship("engines.xml", "catalogue 3");
    run(Mode::Link);
    EXPECT_EQ(in("engines.xml"), "rated");
}

TEST_F(GameFolderSyncTest, SomethingInTheWayIsReportedAndTheRestIsDone)
{
    ship("help/index.html", "help");
    ship("messages_en.properties", "texts");
    // A directory of the same name takes the file's place, so this one file cannot be installed.
    fs::create_directories(folder() + "/help/index.html");
    gamefolder::Report report = sync(folder(), {shipped()}, Mode::Copy);
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("help/index.html"), std::string::npos) << report.errors[0];
    EXPECT_EQ(in("messages_en.properties"), "texts");
    EXPECT_FALSE(sync(folder(), {dir.file("missing")}, Mode::Copy).errors.empty());
}

TEST_F(GameFolderSyncTest, LaterTreesWinAPath)
{
    ship("plugins/lynx/liblynx.so", "from the shipped tree");
    put(dir.file("lib/plugins/lynx/liblynx.so"), "from the library tree");
    EXPECT_TRUE(sync(folder(), {shipped(), dir.file("lib")}, Mode::Link).errors.empty());
    EXPECT_EQ(in("plugins/lynx/liblynx.so"), "from the library tree");
}

// A folder that is up to date is not written at all, so a read-only one
// (a player's state folder made read-only) still starts.
TEST_F(GameFolderSyncTest, AFolderUpToDateIsLeftUntouched)
{
    ship("engines.xml", "catalogue");
    ship("gfx/board/board.png", "board");
    run(Mode::Link);
    const auto inode = [this] {
        // The word struct is needed, as the function stat hides the type of the same name.
        struct stat st {};
        stat((folder() + "/" + gamefolder::MANIFEST).c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    EXPECT_TRUE(run(Mode::Link).installed.empty());
    // A manifest rewritten in place would keep its number, so this check means something only
    // because a changed manifest comes as a new file, which the last line confirms.
    EXPECT_EQ(inode(), before) << "the manifest was written again";

    ship("gfx/board/board2.png", "another");
    EXPECT_EQ(run(Mode::Link).installed, std::vector<std::string>{"gfx/board/board2.png"});
    EXPECT_NE(inode(), before);
}
