/*
 * Gives the model tests a small world of their own: a scratch directory with a message file, an
 * otherwise empty player catalogue, and engines that answer without thinking. SetUp enters the
 * directory before it writes, since the paths are relative, and TearDown leaves it last. In
 * between, tests add players to the process-wide GameConfig and build games from them.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engines/AbstractEngine.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/ResourceBundle.h"
#include "graphics/faces/Face.h"
#include "win32/win32.h"

#include "ReadFile.h"
#include "WorkingDirectoryFixture.h"

// An engine that counts what the game does with it.
class FakeEngine : public engines::AbstractEngine {
public:
    explicit FakeEngine(std::atomic<int>* deleted = nullptr, const char* type = "fakeEngine")
        : AbstractEngine(0, 1), deleted(deleted), type(type) {}
    // The counter belongs to the test and must outlive the engine. Being atomic, it can be read
    // while another thread deletes the engine.
    ~FakeEngine() override {
        if (deleted) ++*deleted;
    }
    int move(const char*, char, long) override { return 0; }
    void moveBack() override {}
    const char* getType() override { return type; }
    bool isPauseSupported() override { return true; }
    // Counts before calling the base class, so an init that throws there is counted too.
    void init(ot::RefPtr<game::Board> board) override {
        ++inits;
        AbstractEngine::init(board);
    }
    int inits = 0;
    std::atomic<int>* deleted;
    // Only the pointer is kept, so the text must live as long as the engine; string literals do.
    const char* type;
};

// A fresh working directory, the nine game types, a message bundle whose
// texts show their arguments, and an empty catalogue; the clock is fixed.
class ModelFixture : public WorkingDirectoryFixture {
protected:
    void SetUp() override {
        // A fatal failure inside a helper returns from that helper only. The wrapper ends SetUp as
        // well, so the message file is not written into some other directory.
        ASSERT_NO_FATAL_FAILURE(enterScratchDirectory("model"));
        write("messages_en.properties",
              "game.invalidplayer=INVALID PLAYER\n"
              "game.enginenotfound=PLAYER %s NOT FOUND\n"
              "game.newratings=NEW RATINGS X %d (%d) O %d (%d)\n"
              "game.nochangeofratings=SAME RATINGS X %d (%d) O %d (%d)\n"
              "game.noratings.training=NO RATINGS IN TRAINING\n"
              "game.noratings.gameloaded=NO RATINGS FOR A LOADED GAME\n"
              "game.noratings.gameengineinfonotreceived=NO RATINGS WITHOUT THE PEER\n"
              "game.toolowrating=%c RATED %d MAY NOT PLAY %d\n"
              "io.savegamefailed=SAVE FAILED %s\n"
              "io.nogametosave=NO GAME TO SAVE\n"
              "io.loadgamefailed=LOAD FAILED %s\n");
        applicationResourceBundle = new game::ResourceBundle("./messages", "en");
        GameConfig::cleanup();
        GameConfig::initGameInfos();
        GameConfig::setStartGameType(0);
        win32::setFakeTime(100000);
    }

    // GoogleTest calls this even when SetUp stopped early.
    void TearDown() override {
        win32::resetTime();
        GameConfig::cleanup();
        applicationResourceBundle = nullptr;
        leaveScratchDirectory();
    }

    // A player added to the catalogue.
    static ot::RefPtr<game::GameEngineInfo> player(const std::string& name, LONG type, INT sort,
                                                   INT rating = 800) {
        ot::RefPtr<game::GameEngineInfo> info(
            new game::GameEngineInfo(type, sort, name, name + " DESCRIPTION", ot::RefPtr<graphics::Face>()));
        info->setRating(rating);
        // Comes after setRating, so that the hash is taken with the final rating in place.
        info->updateHash();
        GameConfig::addGameEngineInfo(info);
        return info;
    }

    // A game of two catalogue players with fake engines, in a game type.
    ot::RefPtr<game::Game> newGame(LONG gameType = 0, INT ratingX = 800, INT ratingO = 800, INT sortX = 0,
                                   INT sortO = 1) {
        // Set before the game is built, so its constructor already finds this type; it stays set
        // for the rest of the test.
        GameConfig::setStartGameType(gameType);
        // C++ leaves the order of these arguments open, so PX or PO may enter the catalogue first;
        // tests must not rely on either.
        ot::RefPtr<game::Game> game(new game::Game(new FakeEngine(nullptr, "engineX"), player("PX", 43, sortX, ratingX),
                                                   new FakeEngine(nullptr, "engineO"), player("PO", 43, sortO, ratingO)));
        return game;
    }

    // Replaces an existing file; binary mode keeps line ends as given.
    static void write(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    static std::string read(const std::string& path) { return readFile(path); }
};
