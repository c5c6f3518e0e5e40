/*
 * Builds the game's global state afresh for each test and takes it down again afterwards. SetUp
 * enters the scratch directory first, because the link, the message file and the save path after
 * it are all relative to it. The tests then start a game with currentGame, put files in place with
 * write, and check the outcome through exists, posted and blits. TearDown lets go of the shared
 * instances before it quits SDL and leaves the directory last.
 */
#pragma once

// A temporary working directory with its own saves directory, a message
// bundle whose texts are their keys, a catalogue of two people, the message
// strip, and SDL's event queue for the user events.

#include "engines/AbstractEngine.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/Properties.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/board/GraphicSquare.h"
#include "graphics/faces/Face.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicMenuItemGameStatus.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "vorlane.h"
#include "win32/win32.h"

#include "IdleEngine.h"
#include "UserEvents.h"
#include "WorkingDirectoryFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace savestest {

// The square type a square ends on once its queued animations have played.
inline int finalType(const graphics::GraphicSquare* s)
{
    // The last queued type is the one that stays: with 3 and then 14 pending the answer is 14.
    // back() on an empty queue is undefined, hence the test for it first.
    return s->getPendingTypes().empty() ? s->getType() : s->getPendingTypes().back();
}

class SavesFixture : public WorkingDirectoryFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns only from the helper. The wrapper ends SetUp
        // too, so nothing below is written into the wrong directory.
        ASSERT_NO_FATAL_FAILURE(enterScratchDirectory("saves"));
        // The game folder's animations, as the program finds them.
        ASSERT_EQ(symlink((std::string(VORLANE_GAME_DIR) + "/gfx").c_str(), "gfx"), 0);
        // The name joins the base "./messages" and the language "en" handed to the bundle below.
        // Texts with %s keep it, so that a test can look for the argument as well as the key.
        write("messages_en.properties",
              "io.filenotfound=io.filenotfound\n"
              "io.loadgamefailed=io.loadgamefailed %s\n"
              "io.savegamefailed=io.savegamefailed %s\n"
              "io.savegameOK=io.savegameOK\n"
              "io.deletiongamefailed=io.deletiongamefailed %s\n"
              "io.invalidgamename=io.invalidgamename %s\n"
              "io.nogametosave=io.nogametosave\n"
              "io.filenotwritten=io.filenotwritten %s: %s\n"
              "game.enginenotfound=game.enginenotfound %s\n"
              "game.startfailed=game.startfailed\n"
              "saves.selector.button.delete=DELETE\n"
              "saves.selector.button.done=DONE\n"
              "saves.selector.button.cancel=CANCEL\n"
              "replay.button.start=replay.button.start\n"
              "replay.button.stop=replay.button.stop\n"
              "replay.button.cancel=replay.button.cancel\n");
        applicationResourceBundle = new game::ResourceBundle("./messages", "en");
        // GameConfig is shared by the whole process, so what an earlier test left goes first.
        // currentGame needs the game infos loaded here, as it asks for number 0.
        GameConfig::cleanup();
        GameConfig::initGameInfos();
        GameConfig::setStartGameType(0);
        GameConfig::setSaveFileName("./saves/save.xml");
        playerX = addPlayer("ANNA");
        playerO = addPlayer("BORIS");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        // Events queued while SDL starts would otherwise be mixed with those a test waits for.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        graphics::GraphicMainMenu::resetRegions();
        graphics::GraphicMenuItemButton::initAnimationInfos();
        graphics::GraphicMenuItemGameStatus::initAnimationInfos();
        strip = graphics::GraphicSysCom::getInstance();
        // Set last, so that blits made during the setup are not recorded. The recorder keeps the
        // address of a member, which is why TearDown has to clear it.
        gfx::setBltRecorder(&blits);
    }

    void TearDown() override
    {
        game::Referee::releaseInstance();
        // The fixture's own reference goes before releaseInstance below, or it would keep the old
        // strip alive.
        strip = nullptr;
        graphics::GraphicMainMenu::releaseInstance();
        graphics::GraphicExtensionMenu::releaseInstance();
        graphics::GraphicBoard::releaseInstance();
        graphics::GraphicSysCom::releaseInstance();
        graphics::GraphicMenuItemButton::releaseAnimationInfos();
        graphics::GraphicMenuItemGameStatus::releaseAnimationInfos();
        gfx::setBltRecorder(nullptr);
        SDL_Quit();
        // A test may have set a fake clock, which must not carry over into the next one.
        win32::resetTime();
        GameConfig::cleanup();
        applicationProperties = nullptr;
        applicationResourceBundle = nullptr;
        leaveScratchDirectory();
    }

    static ot::RefPtr<game::GameEngineInfo> addPlayer(const std::string& name)
    {
        ot::RefPtr<game::GameEngineInfo> info(new game::GameEngineInfo(0, 0, name, name, ot::RefPtr<graphics::Face>()));
        info->updateHash();
        GameConfig::addGameEngineInfo(info);
        return info;
    }

    // A game of the two people with the moves (row, column) played in turn
    // from 'X', made the current referee's game.
    ot::RefPtr<game::Game> currentGame(const std::vector<std::pair<int, int>>& moves)
    {
        ot::RefPtr<game::Game> g(new game::Game(new IdleEngine(0), playerX, new IdleEngine(0), playerO));
        g->setGameInfo(GameConfig::getGameInfo(0));
        g->setStatus(game::GAME_STATUS_RUNNING);
        char side = 'X';
        for (const auto& m : moves) {
            // With the moves (9, 9) and (9, 10), 'X' takes the first, 'O' the second, and 'X' is
            // left to play.
            g->addMove(m.first, m.second, side, 1000);
            side = side == 'X' ? 'O' : 'X';
        }
        // After the loop side is the one to move next: 'X' after no moves or an even number, 'O'
        // after an odd number.
        g->setPlayingSquare(side);
        game::Referee::setInstance(new game::Referee(g));
        return g;
    }

    static void write(const std::string& path, const std::string& text)
    {
        // Binary mode keeps the line ends as given, and a file already there is replaced. The
        // stream closes on return, so the text can be read straight away.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    // F_OK asks only whether the path is there, so a directory counts too.
    static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    bool posted(const std::string& text)
    {
        // Part of a text is enough, so a test can give just the key and leave out the argument put
        // in for %s.
        for (const std::string& t : strip->getPostedTexts())
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }

    ot::RefPtr<game::GameEngineInfo> playerX;
    ot::RefPtr<game::GameEngineInfo> playerO;
    ot::RefPtr<graphics::GraphicSysCom> strip;
    // Filled through the recorder from the end of SetUp until TearDown.
    std::vector<gfx::BltRecord> blits;
};

} // namespace savestest
