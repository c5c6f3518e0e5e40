/*
 * These tests write saved games through XMLGameState::store, read them back through
 * XMLGameState::load, and check the file's text, the rebuilt game and the reason given when either
 * step fails. The fixture registers two players, makes games between them and assembles save files
 * by hand from parts, so that a test can spoil a single part and leave the rest valid. Players
 * must be registered before a game is made or a save is loaded, because both look them up by name.
 * The start game type is a shared GameConfig setting that a test changes before it makes or loads
 * a game.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engines/XMLHelper.h"
#include "game/XMLGameState.h"
#include <xercesc/dom/DOM.hpp>
#include "ot/io/File.h"
#include "HostileXml.h"
#include "ModelFixture.h"
#include "PeakMemory.h"

using game::Game;
using game::XMLGameState;
using ot::RefPtr;

namespace {

// Files are written and loaded under plain relative names, while the game settings and the player
// catalogue are reached through GameConfig's static functions. The helpers that build text are
// static because they need no game.
class SavedGameTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        player("ALICE", 43, 0);
        player("BOB", 43, 0);
    }

    // A game between the two that ran (unless told otherwise).
    RefPtr<Game> between(const std::string& x, const std::string& o, bool bRan = true, LONG type = 0) {
        // The constructor call takes no game type, so the type goes through GameConfig and has to
        // be set before the game is made. The setting stays in force after this function returns.
        GameConfig::setStartGameType(type);
        // Both names must belong to registered players, because the looked-up info is dereferenced
        // at once. A name that the catalogue trims has to be passed here in its trimmed form.
        RefPtr<Game> game(new Game(GameConfig::createGameEngine(GameConfig::getGameEngineInfoByName(x)->getUniqueId()),
                                   GameConfig::getGameEngineInfoByName(x),
                                   GameConfig::createGameEngine(GameConfig::getGameEngineInfoByName(o)->getUniqueId()),
                                   GameConfig::getGameEngineInfoByName(o)));
        // Without this step the game counts as never started, and store refuses it with "NO GAME
        // TO SAVE".
        if (bRan)
            game->setStatus(game::GAME_STATUS_RUNNING);
        return game;
    }
    RefPtr<Game> aliceAndBob(LONG type = 0) { return between("ALICE", "BOB", true, type); }

    // The text of a saved game with the given pieces.
    static std::string saved(const std::string& gameAttributes, const std::string& board,
                             const std::string& moves, const std::string& players =
                                 "<playerX name=\"ALICE\"/><playerO name=\"BOB\"/>") {
        // The parts are pasted in unescaped, so a caller can leave out an attribute, a board or a
        // player, or use character references. The XML declaration is exactly 38 characters long;
        // the substr(38) calls further down cut it off and depend on that length.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vorlaneSave version=\"1.05\"><game " + gameAttributes +
               ">" + players + board + "<moves>" + moves + "</moves></game></vorlaneSave>";
    }

    // The declared size and the squares are independent of each other, so a test can make them
    // disagree, for example 300 squares under a header that says 19 by 19.
    static std::string boardOf(const std::string& squares, int rows = 19, int columns = 19) {
        return "<board rows=\"" + std::to_string(rows) + "\" columns=\"" + std::to_string(columns) + "\">" +
               base64(squares) + "</board>";
    }

    // The tests have their own encoder so that the text store writes is compared with an
    // independent result. Three bytes become four characters: "NNN" is 0x4E4E4E, which splits into
    // 19, 36, 57 and 14 and gives "Tk5O". A single "N" left at the end gives "Tg==".
    static std::string base64(const std::string& data) {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < data.size(); i += 3) {
            // The casts to unsigned char keep bytes from 0x80 upwards from being sign-extended
            // over the neighbouring bits. Bytes past the end count as zero.
            const unsigned n = (static_cast<unsigned char>(data[i]) << 16) |
                               (i + 1 < data.size() ? static_cast<unsigned char>(data[i + 1]) << 8 : 0) |
                               (i + 2 < data.size() ? static_cast<unsigned char>(data[i + 2]) : 0);
            out += alphabet[(n >> 18) & 63];
            out += alphabet[(n >> 12) & 63];
            // One '=' stands for each byte the last group lacks: two when a single byte is left,
            // one when two are left.
            out += i + 1 < data.size() ? alphabet[(n >> 6) & 63] : '=';
            out += i + 2 < data.size() ? alphabet[n & 63] : '=';
        }
        return out;
    }

    // Turns the result of a load into text that can be compared: the reason of the CException, or
    // "(loaded)" when nothing was thrown. An exception of another type is not caught here and
    // fails the test.
    static std::string loadFailure(const std::string& file) {
        try {
            XMLGameState::load(file);
        } catch (const utils::CException& e) {
            return e.getReason();
        }
        return "(loaded)";
    }
};

// One character for each square of a 19 by 19 board, row after row, with 'N' for an empty square.
// The square at row r and column c is at index r * 19 + c.
const std::string kEmpty(361, 'N');
// Status 1 is what store writes for a running game. The two spent times override the sum of the
// move durations on loading, so saves built from this string start at zero whatever their moves
// say.
const std::string kGameAttributes = "playing=\"X\" start=\"X\" status=\"1\" type=\"0\" spentx=\"0\" spento=\"0\"";

} // namespace

TEST_F(SavedGameTest, NewGameIsWrittenInTheSavedGameFormat) {
    RefPtr<Game> game = aliceAndBob();
    XMLGameState::store("new.xml", game);
    const std::string text = read("new.xml");
    // These three bytes are the UTF-8 byte order mark.
    EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos);
    // The search starts behind the XML declaration, so a line break directly after it would be
    // found as well.
    EXPECT_EQ(text.find('\n', text.find("?>") + 2), std::string::npos) << "no indentation";
    EXPECT_NE(text.find("<vorlaneSave version=\"1.05\">"), std::string::npos) << text;
    for (const char* attribute : {"playing=\"X\"", "start=\"X\"", "status=\"1\"", "type=\"0\"", "spentx=\"0\"",
                                  "spento=\"0\"", "<playerX name=\"ALICE\"", "<playerO name=\"BOB\"",
                                  "rows=\"19\"", "columns=\"19\""})
        EXPECT_NE(text.find(attribute), std::string::npos) << attribute;
    const std::string board = base64(kEmpty);
    // 361 squares make 121 groups of three bytes, the last one padded, and 121 * 4 is 484
    // characters.
    ASSERT_EQ(board.size(), 484u);
    // Matching from the '>' of the opening tag to the closing tag shows that no blank or line
    // break was put into or around the encoded board.
    EXPECT_NE(text.find(">" + board + "</board>"), std::string::npos);
    // Both spellings mean the same empty element in XML, so the test does not depend on which one
    // the serializer picks.
    EXPECT_TRUE(text.find("<moves></moves>") != std::string::npos || text.find("<moves/>") != std::string::npos);
    // The save is built in a file with the suffix .tmp, which must be gone once store has
    // succeeded.
    EXPECT_FALSE(ot::io::File("new.xml.tmp").exists());
}

TEST_F(SavedGameTest, RoundTripKeepsBoardMovesAndTimesAndJudgesAgain) {
    RefPtr<Game> game = aliceAndBob(3);
    game->setStatus(game::GAME_STATUS_RUNNING);
    // Ten moves: X four in row 7, O four in row 2, one more each; X to move.
    for (int i = 0; i < 4; ++i) {
        // X takes columns 3 to 6 and O takes columns 10 to 13, so both sides stop at four in a
        // row. The game is therefore still undecided when the loader judges the board.
        game->addMove(7, 3 + i, 'X', 1000 + i);
        game->addMove(2, 10 + i, 'O', 2000 + i);
    }
    game->addMove(10, 10, 'X', 700);
    game->addMove(12, 12, 'O', 300);
    // O's clock is running when the game is stored. The 250 ms that pass on the fake clock belong
    // to no move, yet must be part of O's saved time.
    game->startMoveClock('O');
    win32::advanceFakeTime(250);
    XMLGameState::store("deep/er/round.xml", game);  // missing directories are made

    RefPtr<Game> loaded = XMLGameState::load("deep/er/round.xml");
    EXPECT_TRUE(loaded->isLoaded());
    // A loaded game is a new game with an id of its own, not a second handle on the one that was
    // stored.
    EXPECT_NE(loaded->getGameId(), game->getGameId());
    ASSERT_EQ(loaded->getMovesCount(), game->getMovesCount());
    for (int i = 0; i < game->getMovesCount(); ++i) {
        EXPECT_EQ(loaded->getMove(i)->dRow, game->getMove(i)->dRow);
        EXPECT_EQ(loaded->getMove(i)->dColumn, game->getMove(i)->dColumn);
        EXPECT_EQ(loaded->getMove(i)->cSquare, game->getMove(i)->cSquare);
        EXPECT_EQ(loaded->getMove(i)->lDuration, game->getMove(i)->lDuration);
    }
    EXPECT_EQ(loaded->getSpentTime('X'), game->getSpentTime('X'));
    // The five moves of O add up to 8306 ms and the running clock adds 250, which gives 8556.
    // Summing the loaded moves alone would miss the 250.
    EXPECT_EQ(loaded->getSpentTime('O'), 2000 + 2001 + 2002 + 2003 + 300 + 250);
    EXPECT_EQ(std::string(loaded->getBoard()->getData()), game->getBoard()->getData());
    // The running time has been folded into the spent time, so the clock must start from zero or
    // those 250 ms would count twice.
    EXPECT_EQ(loaded->getCurrentMoveDuration('O'), 0);
    EXPECT_EQ(loaded->getGameInfo()->getType(), 3);
    // The engines' parts wait for their init, which is the referee's.
    EXPECT_FALSE(loaded->getEngineX()->getBoard());
    // The loaded game still holds the saved XML element of each player, from which the engine can
    // take its own part later.
    XERCES_CPP_NAMESPACE::DOMElement* element = nullptr;
    EXPECT_TRUE(loaded->getSavedPlayers('O', &element));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(XMLHelper::getNodeName(element), "playerO");
    EXPECT_EQ(loaded->getGameEngineInfoO()->getName(), "BOB");
    EXPECT_EQ(loaded->getStatus(), game::GAME_STATUS_RUNNING);
}

TEST_F(SavedGameTest, FiveOfTheSideToMoveIsJudgedOnLoading) {
    std::string moves;
    for (int c = 0; c < 5; ++c)
        moves += "<move field=\"X\" row=\"4\" col=\"" + std::to_string(c) + "\" dur=\"10\"/>";
    std::string board = kEmpty;
    // Row 4 starts at index 4 * 19 = 76, so the five stones are at 76 to 80. They must match the
    // moves above, because a stone without its move makes the load fail.
    for (int c = 0; c < 5; ++c)
        board[4 * 19 + c] = 'X';
    write("five.xml", saved(kGameAttributes, boardOf(board), moves));
    RefPtr<Game> game = XMLGameState::load("five.xml");
    // The file says status 1, running, but the five stones decide the game: the loader goes by the
    // board rather than by the saved status.
    EXPECT_EQ(game->getStatus(), game::GAME_STATUS_FINISHED);
    EXPECT_EQ(game->getWinnerSquare(), 'X');
    EXPECT_EQ(game->getSpentTime('X'), 0);  // spentx replaces the moves' sum
    // A finished game read from a file changes no ratings.
    String message;
    EXPECT_FALSE(game->updateRatings(message));
    EXPECT_EQ(message, "NO RATINGS FOR A LOADED GAME");
}

TEST_F(SavedGameTest, ForeignRootAndUnknownTypeStillLoad) {
    std::string board = kEmpty;
    // 9 * 19 + 9 is 180, the square of the single move at row 9, column 9.
    board[180] = 'X';
    write("foreign.xml", "<other version=\"9\"><game playing=\"O\" start=\"X\" type=\"77\">"
                         "<playerX name=\"ALICE\"/><playerO name=\"BOB\"/>" + boardOf(board) +
                         "<moves><move field=\"X\" row=\"9\" col=\"9\" dur=\"5\"/></moves></game></other>");
    // Type 77 is not known, so the loaded game gets the start type set here. The save also has no
    // status, and the game then counts as running.
    GameConfig::setStartGameType(4);
    RefPtr<Game> game = XMLGameState::load("foreign.xml");
    EXPECT_EQ(game->getGameInfo()->getType(), 4);
    EXPECT_EQ(game->getPlayingSquare(), 'O');
    EXPECT_EQ(game->getStatus(), game::GAME_STATUS_RUNNING);
    EXPECT_EQ(game->getBoard()->getData()[180], 'X');
}

TEST_F(SavedGameTest, PlayerMissingFromTheCatalogueIsNamed) {
    write("stranger.xml", saved(kGameAttributes, boardOf(kEmpty), "",
                                "<playerX name=\"ALICE\"/><playerO name=\"CAROL\"/>"));
    // The file itself is sound, so the reason names the player instead of giving the general "LOAD
    // FAILED" message.
    EXPECT_EQ(loadFailure("stranger.xml"), "PLAYER CAROL NOT FOUND");
}

// Names as older builds saved them, before names were kept as the catalogue
// reads them back: the save still finds its players.
TEST_F(SavedGameTest, PlayersSavedWithBlanksOrBreaksAroundTheirNamesAreFound) {
    // The break and the tab are written as character references because an XML parser turns a
    // literal one inside an attribute into a blank. As references they reach the loader unchanged.
    for (const char* players : {"<playerX name=\"  ALICE  \"/><playerO name=\"BOB&#10;\"/>",
                                "<playerX name=\"&#9;ALICE\"/><playerO name=\" BOB\"/>"}) {
        SCOPED_TRACE(players);
        write("old.xml", saved(kGameAttributes, boardOf(kEmpty), "", players));
        EXPECT_EQ(loadFailure("old.xml"), "(loaded)");
    }
}

// Every case gives the same reason, whether the XML, a number, the board or the agreement of board
// and moves is at fault. The 18-row board carries exactly 18 * 19 = 342 squares, so it is the size
// that is refused and not a mismatch. A DOCTYPE is refused even if it declares nothing.
TEST_F(SavedGameTest, DamagedFilesFailWithTheLoadMessage) {
    std::string badSquare = kEmpty;
    badSquare[100] = 'Z';
    const std::string move = "<move field=\"X\" row=\"1\" col=\"1\" dur=\"1\"/>";
    std::string fiveX;
    for (int column = 0; column < 5; ++column)
        fiveX += "<move field=\"X\" row=\"0\" col=\"" + std::to_string(column) + "\" dur=\"1\"/>";
    std::string oneX = kEmpty;
    oneX[0] = 'X';
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "<vorlaneSave><game"},
        {"no game", "<vorlaneSave version=\"1.05\"/>"},
        {"board of 18 rows", saved(kGameAttributes, boardOf(kEmpty.substr(0, 342), 18, 19), "")},
        {"board too short", saved(kGameAttributes, boardOf(kEmpty.substr(0, 300)), "")},
        {"board too long", saved(kGameAttributes, boardOf(kEmpty + "NNN"), "")},
        {"bad square", saved(kGameAttributes, boardOf(badSquare), "")},
        {"no board", saved(kGameAttributes, "", "")},
        {"row outside", saved(kGameAttributes, boardOf(kEmpty), "<move field=\"X\" row=\"19\" col=\"0\" dur=\"1\"/>")},
        {"column negative", saved(kGameAttributes, boardOf(kEmpty), "<move field=\"O\" row=\"0\" col=\"-1\" dur=\"1\"/>")},
        {"row not a number", saved(kGameAttributes, boardOf(kEmpty), "<move field=\"O\" row=\"1x\" col=\"0\" dur=\"1\"/>")},
        {"square taken twice", saved(kGameAttributes, boardOf(kEmpty), move + move)},
        {"field N", saved(kGameAttributes, boardOf(kEmpty), "<move field=\"N\" row=\"0\" col=\"0\" dur=\"1\"/>")},
        {"move without dur", saved(kGameAttributes, boardOf(kEmpty), "<move field=\"X\" row=\"0\" col=\"0\"/>")},
        {"negative duration", saved(kGameAttributes, boardOf(kEmpty), "<move field=\"X\" row=\"0\" col=\"0\" dur=\"-5\"/>")},
        {"negative spent time", saved("playing=\"X\" start=\"X\" type=\"0\" spentx=\"-1\"", boardOf(kEmpty), "")},
        {"status 8", saved("playing=\"X\" start=\"X\" status=\"8\" type=\"0\"", boardOf(kEmpty), "")},
        {"playing Q", saved("playing=\"Q\" start=\"X\" type=\"0\"", boardOf(kEmpty), "")},
        {"no playerO", saved(kGameAttributes, boardOf(kEmpty), "", "<playerX name=\"ALICE\"/>")},
        {"empty board, five X moves", saved(kGameAttributes, boardOf(kEmpty), fiveX)},
        {"stone without a move", saved(kGameAttributes, boardOf(oneX), "")},
        {"move of the other side", saved(kGameAttributes, boardOf(oneX),
                                         "<move field=\"O\" row=\"0\" col=\"0\" dur=\"1\"/>")},
        {"entity bomb", entityBomb("vorlaneSave", "game")},
        {"harmless DOCTYPE", "<?xml version=\"1.0\"?><!DOCTYPE vorlaneSave>" +
                                 saved(kGameAttributes, boardOf(kEmpty), "").substr(38)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("damaged.xml", c.text);
        // Resetting the peak for each case keeps the memory of an earlier one from counting
        // against the limit below, which is there for the entity bomb.
        resetPeakMemory();
        EXPECT_EQ(loadFailure("damaged.xml"), "LOAD FAILED damaged.xml");
        EXPECT_LT(peakMemoryMb(), 300);
        // A failed load must leave the file as it was.
        EXPECT_EQ(readFile("damaged.xml"), c.text);
    }
    EXPECT_EQ(loadFailure("missing.xml"), "LOAD FAILED missing.xml");
}

TEST_F(SavedGameTest, ExternalEntitiesAreNeverRead) {
    write("secret.txt", "SECRET-CONTENT");
    const std::string path = directory + "/secret.txt";
    // The declaration made by saved() is cut off, since XML allows one only at the very start of a
    // document.
    write("entity.xml", "<?xml version=\"1.0\"?><!DOCTYPE vorlaneSave [<!ENTITY leak SYSTEM \"file://" + path +
                            "\">]>" + saved(kGameAttributes, boardOf(kEmpty), "",
                                            "<playerX name=\"&leak;\"/><playerO name=\"BOB\"/>")
                                          .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").size()));
    write("dtd.xml", "<?xml version=\"1.0\"?><!DOCTYPE vorlaneSave SYSTEM \"file://" + path + "\">" +
                         saved(kGameAttributes, boardOf(kEmpty), "").substr(38));
    for (const char* file : {"entity.xml", "dtd.xml"}) {
        SCOPED_TRACE(file);
        std::string outcome;
        try {
            RefPtr<Game> game = XMLGameState::load(file);
            // The entity stands in the name of player X, so that is where its content would appear
            // if it were read. Loading and failing are both accepted here; only the outcome's text
            // is searched for the content.
            outcome = game->getGameEngineInfoX()->getName();
        } catch (const utils::CException& e) {
            outcome = e.getReason();
        }
        EXPECT_EQ(outcome.find("SECRET"), std::string::npos) << outcome;
    }
}

TEST_F(SavedGameTest, FailedStoreReportsFailureAndKeepsTheOldFile) {
    RefPtr<Game> game = aliceAndBob();
    write("blocker", "a file, not a directory");
    try {
        XMLGameState::store("blocker/sub/save.xml", game);
        ADD_FAILURE() << "stored under a file";
    } catch (const utils::CException& e) {
        EXPECT_EQ(e.getReason(), "blocker/sub/save.xml could not be written: Not a directory.");
    }
    // The target is a directory: the finished temporary file cannot replace it.
    ASSERT_EQ(mkdir("taken.xml", 0755), 0);
    EXPECT_THROW(XMLGameState::store("taken.xml", game), utils::CException);
    EXPECT_FALSE(ot::io::File("taken.xml.tmp").exists());
    // A good save is replaced only by a complete one.
    XMLGameState::store("good.xml", game);
    const std::string before = read("good.xml");
    game->addMove(9, 9, 'X', 10);
    XMLGameState::store("good.xml", game);
    EXPECT_NE(read("good.xml"), before);
    // Loading the second save shows that it is complete, and not merely different from the first.
    EXPECT_EQ(XMLGameState::load("good.xml")->getMovesCount(), 1);
}

// Player names with XML's specials, blanks and letters beyond ASCII are
// written in UTF-8 and read back as they were; the saved game says UTF-8. A
// name is kept as the catalogue reads it back (trimmed, "?" for what XML
// cannot hold), so the save finds its player after the next start too.
TEST_F(SavedGameTest, OddPlayerNamesComeBackAsTheyWere) {
    // Each pair holds the name as given and the name as kept. In the last one, \001 is a character
    // XML 1.0 forbids and \377 is never valid in UTF-8, so each becomes a "?", while the four-byte
    // character before them stays.
    const std::pair<std::string, std::string> named[] = {{"A&B <\"x'>", "A&B <\"x'>"},
                                                         {"  spaced  ", "spaced"},
                                                         {"J\xC3\xB6rg \xE2\x98\xBA", "J\xC3\xB6rg \xE2\x98\xBA"},
                                                         {"]]>&amp;", "]]>&amp;"},
                                                         {"\xF0\x9F\x98\x80\001\377", "\xF0\x9F\x98\x80??"}};
    for (const auto& [given, kept] : named)
        EXPECT_EQ(player(given, 43, 0)->getName(), kept);
    // Games are made with the kept name, because the catalogue no longer knows "  spaced  " but
    // only "spaced".
    for (const auto& [given, name] : named) {
        SCOPED_TRACE(given);
        RefPtr<Game> game = between(name, "BOB");
        game->addMove(9, 9, 'X', 10);
        XMLGameState::store("odd.xml", game);
        // rfind with position 0 can match only at the start of the text, which makes this a test
        // for a prefix.
        EXPECT_EQ(read("odd.xml").rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);
        RefPtr<Game> loaded = XMLGameState::load("odd.xml");
        EXPECT_EQ(loaded->getGameEngineInfoX()->getName(), name);
        EXPECT_EQ(loaded->getMovesCount(), 1);
    }
}

// A game that never ran, or one whose players the loader would not find,
// writes nothing: the save of that name stays.
TEST_F(SavedGameTest, AGameThatNeverStartedIsNotSaved) {
    XMLGameState::store("mine.xml", aliceAndBob());
    const std::string before = read("mine.xml");
    RefPtr<Game> never = between("ALICE", "BOB", false);
    try {
        XMLGameState::store("mine.xml", never);
        ADD_FAILURE() << "saved";
    } catch (const utils::CException& e) {
        EXPECT_EQ(e.getReason(), "NO GAME TO SAVE");
    }
    // An empty pointer is refused with an exception too, and must not touch the file either.
    EXPECT_THROW(XMLGameState::store("mine.xml", RefPtr<Game>()), utils::CException);
    EXPECT_EQ(read("mine.xml"), before);
    // Loaded, a game counts as started.
    EXPECT_NO_THROW(XMLGameState::store("mine.xml", XMLGameState::load("mine.xml")));
}

// A saved game the player made read-only is kept, and the reason names it.
TEST_F(SavedGameTest, AReadOnlySaveIsKept) {
    XMLGameState::store("mine.xml", aliceAndBob());
    const std::string before = read("mine.xml");
    // On POSIX systems a rename over a file needs write permission for the directory, not for the
    // file. Replacing the save through a temporary file would therefore succeed unless store looks
    // at the old file's own mode.
    ASSERT_EQ(chmod("mine.xml", 0444), 0);
    RefPtr<Game> game = aliceAndBob();
    // The extra move makes this game's save differ from the first one, so an overwrite would show
    // in the comparison at the end.
    game->addMove(9, 9, 'X', 10);
    try {
        XMLGameState::store("mine.xml", game);
        ADD_FAILURE() << "replaced";
    } catch (const utils::CException& e) {
        EXPECT_EQ(e.getReason(), "mine.xml could not be written: Permission denied.");
    }
    EXPECT_EQ(read("mine.xml"), before);
}
