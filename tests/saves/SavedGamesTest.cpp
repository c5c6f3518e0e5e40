/*
 * Tests the load and save screens together with the files behind them, in a folder of the test's
 * own. Most tests place files there, open a screen, choose a row or type a name, and click an
 * item: 6 marks a row's file for deletion, 7 is done, 8 leaves without acting. Results are read
 * from the disk, the preview board, the messages posted to the strip and the events queued for the
 * main loop. A recurring point is that a typed name turns into a lower case path, while a row
 * keeps the exact path of its file. One test also runs a real game on its own thread to see that a
 * failed load leaves it alone.
 */
#include "../gui/GuiTestSupport.h"
#include "SavesFixture.h"

#include "game/XMLGameState.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"
#include "graphics/screens/GraphicSelectorSaves.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"
#include "graphics/board/GraphicSquare.h"
#include "graphics/toolkit/GraphicFont.h"

#include "ReadFile.h"
#include "ot/io/File.h"
#include "WaitFor.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

using graphics::GraphicSelectorSaves;
using graphics::GraphicSelectorSavesMenu;
using savestest::SavesFixture;
using savestest::finalType;

// Returns the shown names in list order. Items that are not buttons are passed over.
std::vector<std::string> rowTexts(GraphicSelectorSaves* list)
{
    std::vector<std::string> out;
    for (graphics::GraphicMenuItem* row : *list->getSelectorMenuInfo())
        if (auto* b = dynamic_cast<graphics::GraphicMenuItemButton*>(row))
            out.push_back(b->getText());
    return out;
}

// A person who plays the first free square once let go; until then, or until
// stopped, the turn waits.
class HeldPlayer : public engines::AbstractEngine {
public:
    HeldPlayer() : AbstractEngine(0, 0) {}
    int move(const char* board, char, long) override
    {
        // The lock is held from here on except while waiting, so go and the stop flag are read and
        // changed under one mutex.
        std::unique_lock<std::mutex> lock(mutex);
        thinking = true;
        // The condition is tested before sleeping, so a letGo or a stop that came earlier is not
        // lost. When both are set, go wins and a move is played.
        changed.wait(lock, [this] { return go || AbstractEngine::isStopped(); });
        thinking = false;
        if (!go)
            return -1;
        // Each letGo pays for one move; the next turn waits again.
        go = false;
        for (int i = 0; board[i] != '\0'; ++i)
            if (board[i] == 'N')
                return i;
        return -1;
    }
    // The flag changes under the mutex that move waits with. Otherwise a stop could fall between
    // the test of the condition and the sleep, and its wake-up would be missed.
    void setStopped(bool stopped) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            AbstractEngine::setStopped(stopped);
        }
        changed.notify_all();
    }
    // Lets the waiting turn play, or the next turn if none is waiting yet.
    void letGo()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            go = true;
        }
        changed.notify_all();
    }
    void moveBack() override {}
    const char* getType() override { return "HeldPlayer"; }
    bool isPauseSupported() override { return true; }

    // Atomic because the test thread polls it without taking the mutex.
    std::atomic<bool> thinking{false};

private:
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    bool go = false;
};

class SavedGamesTest : public SavesFixture {
protected:
    void TearDown() override
    {
        // The screens are released while the base fixture still stands.
        GraphicSelectorSavesMenu::releaseInstance();
        SavesFixture::TearDown();
    }

    // True gives the load screen, false the save screen. The pointer is borrowed, so it must not
    // be used after releaseInstance.
    GraphicSelectorSavesMenu* screen(bool bLoad) { return GraphicSelectorSavesMenu::getInstance(bLoad).get(); }

    // Messages pile up during a test, so callers compare a count from before with one from after.
    size_t countPosted(const std::string& text)
    {
        size_t n = 0;
        for (const std::string& t : strip->getPostedTexts())
            n += t.find(text) != std::string::npos;
        return n;
    }

    // Types a name into the screen's input and leaves it.
    static void type(GraphicSelectorSavesMenu* s, const std::string& text)
    {
        auto* input = dynamic_cast<graphics::GraphicMenuItemInput*>(s->getMenuInfo()->getMenuItem(5));
        ASSERT_NE(input, nullptr);
        input->setText(text);
        // Setting the text alone does not make the screen act on it; leaving the field, item 5,
        // does.
        s->onBlur(5);
    }

    // The row whose shown name is text, -1 when none.
    static int rowId(GraphicSelectorSavesMenu* s, const std::string& text)
    {
        for (graphics::GraphicMenuItem* row : *s->getSelectorSaves()->getSelectorMenuInfo())
            if (auto* b = dynamic_cast<graphics::GraphicMenuItemButton*>(row))
                if (b->getText() == text)
                    return b->getId();
        return -1;
    }

    // A saved game of the two people on disk.
    void saveGame(const std::string& path, const std::vector<std::pair<int, int>>& moves)
    {
        // Storing needs a current game, so one is installed and released again. Any game that was
        // current before is lost, so tests call this before they set up their own.
        ot::RefPtr<game::Game> g = currentGame(moves);
        game::XMLGameState::store(path, g);
        game::Referee::releaseInstance();
    }

    static int stonesOn(const ot::RefPtr<graphics::GraphicBoard>& board)
    {
        // Board commands still waiting are run first, or the count would miss stones of a preview
        // that was just loaded.
        graphics::GraphicBoard::executeCommandsOfAllBoards();
        int n = 0;
        for (int i = 0; i < 361; ++i)
            n += finalType(board->getSquare(i)) != 0 ? 1 : 0;
        return n;
    }
};

TEST_F(SavedGamesTest, ListsOnlySavedGamesSortedUnderTheirShownNames)
{
    mkdir("saves", 0755);
    // The content is no saved game at all, since listing goes by name. The ending counts in any
    // case, but a bare .xml, another ending or .bak after it keeps a file out.
    for (const char* n : {"b.xml", "A.XML", "notes.txt", ".xml", "c.Xml.bak", "Game.xml", "GAME.xml"})
        write(std::string("saves/") + n, "x");
    // 40 letters are cut to 32 in the row.
    const std::string longName(40, 'q');
    write("saves/" + longName + ".xml", "x");
    GraphicSelectorSaves list(nullptr);
    const std::vector<std::string> expected = {"A", "B", "GAME", "GAME", std::string(32, 'Q')};
    EXPECT_EQ(rowTexts(&list), expected);
    // Rows start at id 5; the two GAME rows keep their own files.
    std::string p5, p7, p8;
    ASSERT_TRUE(list.findFilePath(5, &p5));
    EXPECT_EQ(p5, "./saves/A.XML");
    ASSERT_TRUE(list.findFilePath(7, &p7));
    ASSERT_TRUE(list.findFilePath(8, &p8));
    // Which GAME row belongs to which file is left open; they just must not share one.
    EXPECT_NE(p7, p8);
    // Five rows take the ids 5 to 9, so 10 is the first without a file, and a null target is
    // accepted there.
    EXPECT_FALSE(list.findFilePath(10, nullptr));

    // A folder that does not exist gives an empty list, not an error.
    list.updateFileList("./missing/");
    EXPECT_TRUE(rowTexts(&list).empty());
    EXPECT_EQ(list.checkSelected(), 0);
}

// What a saves folder passed around may hold: the list shows regular files
// only, every name readable and inside the panel, and each row opens its file.
TEST_F(SavedGamesTest, HostileFolderEntriesAreSkippedShownReadablyAndClipped)
{
    mkdir("saves", 0755);
    saveGame("./saves/good.xml", {{9, 9}});
    // Opening a FIFO for reading normally blocks until someone writes to it, which would freeze
    // the screen.
    ASSERT_EQ(mkfifo("saves/fifo.xml", 0644), 0);
    mkdir("saves/folder.xml", 0755);
    // Link targets count from the link's own folder. A link to a regular file is listed, one to
    // the FIFO is not.
    ASSERT_EQ(symlink("good.xml", "saves/link.xml"), 0);
    ASSERT_EQ(symlink("fifo.xml", "saves/tofifo.xml"), 0);
    // The byte 0xff cannot occur in valid UTF-8 text; the row shows a question mark in its place.
    const std::string badName = "saves/bad\xffname.xml";
    saveGame("./" + badName, {{9, 9}, {9, 10}});
    // With its ending the name has 244 characters, which still fits the usual limit of 255 bytes.
    const std::string longName = "saves/" + std::string(240, 'w') + ".xml";
    saveGame("./" + longName, {{9, 9}});

    GraphicSelectorSavesMenu* load = screen(true);
    load->setVisible(true);
    std::vector<std::string> rows = rowTexts(load->getSelectorSaves());
    // Good, link, the odd name and the long name remain; the folder, the FIFO and the link to it
    // are left out.
    ASSERT_EQ(rows.size(), 4u) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[0], "BAD?NAME");
    EXPECT_EQ(rows[1], "GOOD");
    EXPECT_EQ(rows[2], "LINK");
    // How many letters fit depends on the font, so just their kind is checked here and the width
    // below.
    EXPECT_EQ(rows[3].find_first_not_of('W'), std::string::npos);
    for (const std::string& row : rows)
        EXPECT_LE(graphics::GraphicFont::getTextWidth(13, row.c_str()), 150) << row;

    // The row of the odd name opens its own file.
    load->getSelectorSaves()->onClick(rowId(load, "BAD?NAME"));
    // The path keeps the raw byte, not the question mark, or the file could not be opened.
    EXPECT_EQ(load->getFileName(), "./" + badName);
    EXPECT_TRUE(load->isBoardLoaded());
    EXPECT_EQ(stonesOn(load->getBoard()), 2);

    // A FIFO reached by its typed name is refused at once, not waited on.
    EXPECT_THROW(game::XMLGameState::load("./saves/fifo.xml"), utils::CException);
    EXPECT_THROW(game::XMLGameState::load("./saves/tofifo.xml"), utils::CException);
}

TEST_F(SavedGamesTest, TypedNamesBecomeFilesOfTheSavesDirectoryOnly)
{
    // Usable names are put in lower case, keep their spaces and get the ending. Path separators of
    // either kind, a double dot and control characters give an empty path.
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"MyGame", "./saves/mygame.xml"}, {" a b ", "./saves/ a b .xml"}, {"SAVE 2", "./saves/save 2.xml"},
        {"../evil", ""},   {"a/b", ""},      {"/etc/passwd", ""}, {"..", ""}, {"a\\b", ""}, {"x\ny", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicSelectorSaves::getFileName(c.name), c.path) << c.name;

    applicationProperties = new game::Properties();
    // The setting is used as a plain prefix: ./mysaves and x.xml join to ./mysavesx.xml, so a
    // folder has to be given with its slash.
    game::Properties::setGlobalString("game.saves.dir", "./mysaves");
    EXPECT_EQ(GraphicSelectorSaves::getFileName("x"), "./mysavesx.xml");

    // The view drops the folder and one .xml ending and turns to upper case. A name that is
    // nothing but .xml keeps it, as the row would otherwise be blank.
    struct View {
        const char* path;
        const char* view;
    } views[] = {{"./saves/mygame.xml", "MYGAME"}, {"a.b.xml", "A.B"}, {".xml", ".XML"}, {"./saves/x", "X"}};
    for (const View& v : views)
        EXPECT_EQ(GraphicSelectorSaves::getFileNameView(v.path), v.view) << v.path;
}

TEST_F(SavedGamesTest, FirstRunWithoutSavesDirectory)
{
    // With nothing on disk the load screen has no name to offer, while the save screen proposes
    // one.
    EXPECT_EQ(screen(true)->getInputText(), "");
    EXPECT_EQ(screen(true)->getFileName(), "");
    EXPECT_EQ(screen(false)->getInputText(), "SAVE");
    EXPECT_EQ(screen(false)->getFileName(), "./saves/save.xml");
    EXPECT_EQ(screen(true)->getSelectorSaves()->getSelectorMenuInfo()->getMenuItemsCount(), 0);
}

TEST_F(SavedGamesTest, TypingAMissingNameInTheLoadScreenSaysSo)
{
    GraphicSelectorSavesMenu* load = screen(true);
    load->setVisible(true);
    type(load, "NOPE");
    // The message names the lower case path that was looked up, while the input keeps the name as
    // typed.
    EXPECT_TRUE(posted("io.filenotfound ./saves/nope.xml"));
    EXPECT_EQ(load->getInputText(), "NOPE");
    EXPECT_EQ(load->getSelectorSaves()->getCheckedRowId(), -1);
    EXPECT_FALSE(load->isBoardLoaded());
}

TEST_F(SavedGamesTest, ANameTypedAndEnteredIsLookedUpInUpperCase)
{
    GraphicSelectorSavesMenu* load = screen(true);
    load->setVisible(true);
    // A click inside the input gives it the focus, so the keys that follow go through the real
    // event path instead of setText.
    guitest::click(603 + 20, 106 + 10);
    guitest::text("late");
    guitest::key(SDLK_RETURN);
    EXPECT_EQ(load->getInputText(), "LATE");
    EXPECT_TRUE(posted("io.filenotfound ./saves/late.xml"));
    EXPECT_EQ(load->getFileName(), "./saves/late.xml");
}

TEST_F(SavedGamesTest, SaveThenLoadPreviewsAndStartsTheGame)
{
    currentGame({{9, 9}, {9, 10}, {10, 10}});
    GraphicSelectorSavesMenu* save = screen(false);
    save->setVisible(true);
    // The save screen previews the current game under a new name.
    EXPECT_TRUE(save->isBoardLoaded());
    EXPECT_EQ(stonesOn(save->getBoard()), 3);
    type(save, "MINE");
    save->onClick(7);
    EXPECT_TRUE(exists("saves/mine.xml"));
    EXPECT_TRUE(posted("io.savegameOK"));
    EXPECT_FALSE(save->isVisible());

    // Opened after the save, so that its list contains the new file.
    GraphicSelectorSavesMenu* load = screen(true);
    load->setVisible(true);
    const int row = rowId(load, "MINE");
    ASSERT_NE(row, -1);
    load->getSelectorSaves()->onClick(row);
    EXPECT_EQ(load->getFileName(), "./saves/mine.xml");
    EXPECT_EQ(load->getInputText(), "MINE");
    EXPECT_TRUE(load->isBoardLoaded());
    EXPECT_EQ(stonesOn(load->getBoard()), 3);
    // Loading posts nothing and asks the main loop for the saved game.
    strip->update();
    const size_t shown = strip->getShownTexts().size();
    // Earlier events are thrown away so that the comparison below sees just what the click queued.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    load->onClick(7);
    // The click does not load the game itself: it leaves the path in GameConfig and queues the
    // request.
    EXPECT_EQ(userEvents(), (std::vector<std::pair<int, int>>{{UM_NEW_GAME, 1}}));
    EXPECT_EQ(GameConfig::getSaveFileName(), "./saves/mine.xml");
    strip->update();
    EXPECT_EQ(strip->getShownTexts().size(), shown);
    EXPECT_FALSE(load->isVisible());
}

TEST_F(SavedGamesTest, ASaveThatCannotBeLoadedLeavesTheRunningGameGoing)
{
    mkdir("saves", 0755);
    saveGame("./saves/good.xml", {{9, 9}, {9, 10}});
    write("saves/text.xml", "damaged");
    // The length is given because the data starts with a zero byte, where a string made from the
    // literal alone would end.
    write("saves/binary.xml", std::string("\x00\xff\xfe<game>\x01", 8));
    // Passed on to the game but still used here, which works as long as g keeps the game alive.
    auto* x = new HeldPlayer();
    ot::RefPtr<game::Game> g(new game::Game(x, playerX, new IdleEngine(0), playerO));
    g->setGameInfo(GameConfig::getGameInfo(0));
    g->setPlayingSquare('X');
    ot::RefPtr<game::Referee> running(new game::Referee(g));
    game::Referee::setInstance(running);
    running->start();
    // Waits until X is really in its turn on the game's thread, so the failed loads below meet a
    // game in progress.
    ASSERT_TRUE(testutil::waitFor([&] { return x->thinking.load(); }));

    // A file that cannot be read as a game and a file that is not there get different messages.
    const struct {
        const char* file;
        const char* message;
    } bad[] = {
        {"./saves/text.xml", "io.loadgamefailed ./saves/text.xml"},
        {"./saves/binary.xml", "io.loadgamefailed ./saves/binary.xml"},
        {"./saves/gone.xml", "io.filenotfound ./saves/gone.xml"},
    };
    for (const auto& c : bad) {
        GameConfig::setSaveFileName(c.file);
        // Calls the handler for the queued request directly, with the same code 1 that the load
        // screen sends.
        eventServiceUMNewGame(1);
        EXPECT_TRUE(posted(c.message)) << c.file;
        // The very same referee must remain, not an equal new one.
        EXPECT_EQ(game::Referee::getInstance(), running) << c.file;
        EXPECT_FALSE(running->isStopped()) << c.file;
    }
    EXPECT_FALSE(posted("game.startfailed"));
    // The game goes on: the player on turn still moves.
    x->letGo();
    // The move is made on another thread, so the count is waited for instead of read once.
    EXPECT_TRUE(testutil::waitFor([&] { return g->getMovesCount() == 1; }));
    EXPECT_FALSE(running->isStopped());

    // A save that loads stops the running game and takes its place.
    GameConfig::setSaveFileName("./saves/good.xml");
    eventServiceUMNewGame(1);
    EXPECT_TRUE(running->isStopped());
    ot::RefPtr<game::Referee> loaded = game::Referee::getInstance();
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded, running);
    // Both moves come from the file; the old game had just one.
    EXPECT_EQ(loaded->getGame()->getMovesCount(), 2);
    stopGomokuGame();
}

TEST_F(SavedGamesTest, ReselectingThePreviewedFileDoesNotReadItAgain)
{
    mkdir("saves", 0755);
    saveGame("./saves/one.xml", {{9, 9}});
    GraphicSelectorSavesMenu* load = screen(true);
    load->setVisible(true);
    const int row = rowId(load, "ONE");
    load->getSelectorSaves()->onClick(row);
    ASSERT_TRUE(load->isBoardLoaded());
    // The file is damaged behind the screen's back, so a second read would show itself by a
    // message.
    write("saves/one.xml", "damaged");
    load->getSelectorSaves()->onClick(row);
    EXPECT_FALSE(posted("io.loadgamefailed"));
    // Opening again rebuilds the preview and finds the damage; the preview
    // keeps what it showed.
    load->setVisible(false);
    load->setVisible(true);
    EXPECT_TRUE(posted("io.loadgamefailed ./saves/one.xml"));
    // The one stone of the earlier preview is still there although the new read failed.
    EXPECT_EQ(stonesOn(load->getBoard()), 1);
}

TEST_F(SavedGamesTest, DeletesRunOnlyOnDoneAndOnlyOnTheChosenRowsFile)
{
    mkdir("saves", 0755);
    for (const char* n : {"a.xml", "b.xml", "MixedCase.xml"})
        write(std::string("saves/") + n, "x");
    GraphicSelectorSavesMenu* load = screen(true);
    load->setVisible(true);
    for (const char* n : {"A", "B"}) {
        load->getSelectorSaves()->onClick(rowId(load, n));
        // This takes the row out of the list but leaves the file on disk until done is clicked.
        load->onClick(6);
    }
    EXPECT_EQ(rowId(load, "A"), -1);
    EXPECT_EQ(load->getFileName(), "");
    // Leaving this way drops the marked deletions.
    load->onClick(8);
    EXPECT_TRUE(exists("saves/a.xml") && exists("saves/b.xml"));

    // The rows come back; delete again and done with an empty name.
    load->setVisible(true);
    ASSERT_NE(rowId(load, "A"), -1);
    load->getSelectorSaves()->onClick(rowId(load, "A"));
    load->onClick(6);
    // A row chosen, then a different name typed: delete still removes the
    // row the user sees chosen, here a file whose name is not lower case.
    load->getSelectorSaves()->onClick(rowId(load, "MIXEDCASE"));
    // The typed name stands for ./saves/mixedcase.xml, a different path on a file system that
    // tells case apart. The deletion has to use the row's path.
    type(load, "MIXEDCASE");
    load->onClick(6);
    // A name of spaces counts as empty, so done carries out the deletions and asks for no game.
    type(load, "   ");
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    load->onClick(7);
    EXPECT_FALSE(exists("saves/a.xml"));
    EXPECT_FALSE(exists("saves/MixedCase.xml"));
    EXPECT_TRUE(exists("saves/b.xml"));
    EXPECT_TRUE(userEvents().empty());
}

TEST_F(SavedGamesTest, ALinkInTheSavesDirectoryIsNotFollowedByDelete)
{
    mkdir("saves", 0755);
    // Lies outside the saves folder and can be reached from it just through the link.
    write("precious.txt", "keep");
    ASSERT_EQ(symlink("../precious.txt", "saves/link.xml"), 0);
    GraphicSelectorSavesMenu* load = screen(true);
    load->setVisible(true);
    load->getSelectorSaves()->onClick(rowId(load, "LINK"));
    load->onClick(6);
    load->onClick(7);
    EXPECT_TRUE(exists("precious.txt"));
    // The deletion is refused and reported, and the link's target is untouched.
    EXPECT_TRUE(posted("io.deletiongamefailed ./saves/link.xml"));
}

TEST_F(SavedGamesTest, LoadingAListedFileWhoseNameIsNotLowerCase)
{
    mkdir("saves", 0755);
    saveGame("./saves/Weekend.XML", {{3, 3}, {4, 4}});
    GraphicSelectorSavesMenu* load = screen(true);
    load->setVisible(true);
    load->getSelectorSaves()->onClick(rowId(load, "WEEKEND"));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    load->onClick(7);
    // Typing WEEKEND would lead to weekend.xml; the row has to hand over the name as it is on
    // disk.
    EXPECT_EQ(GameConfig::getSaveFileName(), "./saves/Weekend.XML");
    EXPECT_EQ(userEvents().size(), 1u);
}

TEST_F(SavedGamesTest, UnusableNamesKeepTheScreenOpenAndWriteNothing)
{
    currentGame({{9, 9}});
    GraphicSelectorSavesMenu* save = screen(false);
    save->setVisible(true);
    auto* input = dynamic_cast<graphics::GraphicMenuItemInput*>(save->getMenuInfo()->getMenuItem(5));
    // Set without leaving the field, so done has to check the name itself.
    input->setText("../ESCAPE");
    save->onClick(7);
    EXPECT_TRUE(posted("io.invalidgamename ../ESCAPE"));
    EXPECT_TRUE(save->isVisible());
    // From the saves folder, ../ would lead here. The folder itself must not be created for a
    // refused name either.
    EXPECT_FALSE(exists("escape.xml"));
    EXPECT_FALSE(exists("saves"));

    // Spaces only: nothing is saved and the screen closes.
    input->setText("   ");
    save->onClick(7);
    EXPECT_FALSE(save->isVisible());
    EXPECT_FALSE(exists("saves"));
}

// A click on done first takes the focus from the input: the refused name is
// told once for the two, and again on a later click.
TEST_F(SavedGamesTest, ARefusedNameIsToldOncePerClick)
{
    currentGame({{9, 9}});
    GraphicSelectorSavesMenu* save = screen(false);
    save->setVisible(true);
    // Counts the messages for this exact name, which is shown as typed.
    auto told = [&] {
        int n = 0;
        for (const std::string& t : strip->getPostedTexts())
            n += t.find("io.invalidgamename ../x?*") != std::string::npos;
        return n;
    };
    type(save, "../x?*");
    save->onClick(7);
    // Leaving the field and clicking done both meet the bad name, yet one message comes out of the
    // two.
    EXPECT_EQ(told(), 1);
    save->onClick(7);
    EXPECT_EQ(told(), 2);
    EXPECT_TRUE(save->isVisible());
}

TEST_F(SavedGamesTest, SavingWithoutAGameDoesNothing)
{
    GraphicSelectorSavesMenu* save = screen(false);
    save->setVisible(true);
    type(save, "EMPTY");
    EXPECT_FALSE(save->isBoardLoaded());
    save->onClick(7);
    EXPECT_FALSE(exists("saves/empty.xml"));
    EXPECT_FALSE(posted("io.savegameOK"));
}

// SAVE writes only a game that was started: otherwise the strip says there
// is none and the player's save of that name stays as it is.
TEST_F(SavedGamesTest, SavingWithoutAStartedGameSaysSoAndKeepsTheSave)
{
    // Each case puts the program in a state with no started game to save, for a different reason.
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"no game", [] {}},
        {"start failed: never ran",
         [this] {
             // The referee is in place but start was not called on it.
             game::Referee::setInstance(
                 new game::Referee(new game::Game(new IdleEngine(0), playerX, new IdleEngine(0), playerO)));
         }},
        {"players not in the catalogue",
         [] {
             ot::RefPtr<game::GameEngineInfo> stranger(
                 new game::GameEngineInfo(0, 0, "???", "???", ot::RefPtr<graphics::Face>()));
             ot::RefPtr<game::Game> g(new game::Game(new IdleEngine(0), stranger, new IdleEngine(0), stranger));
             // The status is set to running so that the unknown players are the one reason left to
             // refuse the save.
             g->setStatus(game::GAME_STATUS_RUNNING);
             game::Referee::setInstance(new game::Referee(g));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before make, because saveGame releases the current referee and would undo the
        // case's setup.
        saveGame("saves/empty.xml", {{9, 9}});
        const std::string before = readFile("saves/empty.xml");
        // Messages from earlier cases stay in the strip's record, so the check is for one more
        // than before.
        const size_t told = countPosted("io.nogametosave");
        c.make();
        GraphicSelectorSavesMenu* save = screen(false);
        save->setVisible(true);
        type(save, "EMPTY");
        save->onClick(7);
        EXPECT_EQ(readFile("saves/empty.xml"), before);
        EXPECT_EQ(countPosted("io.nogametosave"), told + 1);
        EXPECT_FALSE(posted("io.savegameOK"));
        // The next case must not find this one's game.
        game::Referee::releaseInstance();
    }
}

// A saved game the player made read-only is kept and named; the game goes on.
TEST_F(SavedGamesTest, AReadOnlySaveIsKeptAndNamed)
{
    saveGame("saves/mine.xml", {{9, 9}});
    const std::string before = readFile("saves/mine.xml");
    // On POSIX systems a file's own mode does not keep it from being replaced by a rename, so the
    // test compares the content and not just the message.
    ASSERT_EQ(chmod("saves/mine.xml", 0444), 0);
    currentGame({{9, 9}, {9, 10}, {10, 10}});
    GraphicSelectorSavesMenu* save = screen(false);
    save->setVisible(true);
    type(save, "MINE");
    save->onClick(7);
    EXPECT_EQ(readFile("saves/mine.xml"), before);
    EXPECT_TRUE(posted("io.filenotwritten ./saves/mine.xml: Permission denied"));
    EXPECT_FALSE(posted("io.savegameOK"));
    // The listing must hold the save alone, so a failed attempt may leave nothing beside it.
    EXPECT_EQ(std::vector<std::string>{"mine.xml"}, ot::io::File("saves").list()) << "no temporary left";
}

} // namespace
