/*
 * Checks how a player's type code and settings decide which engine GameConfig builds for it. A
 * test registers a player through the fixture and passes its unique id to createGameEngine, which
 * answers with a new engine carrying that id, or with null when none can be built. Some types are
 * built directly, types 0 and 1 need a registered maker, and a plug-in player needs a resolved
 * library path. Creating an engine does not start it: init comes later and is where a plug-in
 * library that cannot be loaded is reported. The last test plays a whole game with two engines
 * built this way.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engines/DllEngine.h"
#include "engines/EngineException.h"
#include "engines/basic/BasicEngine.h"
#include "engines/recursion/RecursionEngine.h"
#include "game/Board.h"
#include "IdleEngine.h"
#include "ModelFixture.h"

using engines::AbstractEngine;

namespace {

class GameEngineFactoryTest : public ModelFixture {};

} // namespace

TEST_F(GameEngineFactoryTest, TypeCodeChoosesTheEngine) {
    struct Case {
        LONG type;
        const char* engine;  // null: none is built
        // Types 40 to 43 map to the weights 1, 2, 3 and 0, so 43 breaks the sequence. For the
        // search the level is the type minus 49: 50 gives 1 and 59 gives 10.
        int level;           // basic level or search difficulty
    } cases[] = {
        {40, "basicEngine", 1}, {41, "basicEngine", 2}, {42, "basicEngine", 3}, {43, "basicEngine", 0},
        {44, "ShaEngine", -1},  {50, "recursionEngine", 1}, {59, "recursionEngine", 10},
        {45, nullptr, -1},      {60, nullptr, -1},       {3, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const LONG id = player("P" + std::to_string(c.type), c.type, 1)->getUniqueId();
        // The caller owns the engine, hence the unique_ptr.
        std::unique_ptr<AbstractEngine> engine(GameConfig::createGameEngine(id));
        if (!c.engine) {
            EXPECT_EQ(engine, nullptr);
            continue;
        }
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(std::string(engine->getType()), c.engine);
        EXPECT_EQ(engine->getId(), id);
        // The casts choose which level is compared; an engine that is neither kind skips both
        // checks.
        if (auto* basic = dynamic_cast<engines::basic::BasicEngine*>(engine.get())) {
            EXPECT_EQ(basic->getWeightType(), c.level);
        }
        if (auto* search = dynamic_cast<engines::recursion::RecursionEngine*>(engine.get())) {
            EXPECT_EQ(search->getDifficulty(), c.level);
        }
    }
    // An id that belongs to no player gives null as well.
    EXPECT_EQ(GameConfig::createGameEngine(12345), nullptr);
}

// The human and network players come from makers the layers above register;
// the model alone builds neither.
TEST_F(GameEngineFactoryTest, HumanAndNetworkPlayersComeFromRegisteredMakers) {
    // Static, so that the maker below can reach it without a capture.
    static ot::RefPtr<game::GameEngineInfo> asked;
    for (const LONG type : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const ot::RefPtr<game::GameEngineInfo> info = player("P" + std::to_string(type), type, 1);
        EXPECT_EQ(GameConfig::createGameEngine(info->getUniqueId()), nullptr);
        GameConfig::setEngineMaker(type, [](const ot::RefPtr<game::GameEngineInfo>& i) -> AbstractEngine* {
            asked = i;
            return new IdleEngine(0);
        });
        std::unique_ptr<AbstractEngine> engine(GameConfig::createGameEngine(info->getUniqueId()));
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(std::string(engine->getType()), "IdleEngine");
        // The maker never passes an id on, so createGameEngine has to set it on the engine it gets
        // back.
        EXPECT_EQ(engine->getId(), info->getUniqueId());
        EXPECT_EQ(asked.get(), info.get());
        // A null maker removes the registration, and the type builds nothing again.
        GameConfig::setEngineMaker(type, nullptr);
        EXPECT_EQ(GameConfig::createGameEngine(info->getUniqueId()), nullptr);
        // Drops the reference, which a static would otherwise hold beyond this test.
        asked = nullptr;
    }
    // A maker that builds nothing gives no engine.
    GameConfig::setEngineMaker(0, [](const ot::RefPtr<game::GameEngineInfo>&) -> AbstractEngine* { return nullptr; });
    EXPECT_EQ(GameConfig::createGameEngine(player("NONE", 0, 1)->getUniqueId()), nullptr);
    GameConfig::setEngineMaker(0, nullptr);
}

TEST_F(GameEngineFactoryTest, PluginPlayerLoadsOnlyItsResolvedLibrary) {
    ot::RefPtr<game::GameEngineInfo> lynx = player("LYNX", 2, 1);
    lynx->setDllName("liblynx.so");
    lynx->setDllInitParameter(1);
    // Not resolved inside a plug-in directory: nothing is loaded.
    EXPECT_EQ(GameConfig::createGameEngine(lynx->getUniqueId()), nullptr);
    lynx->setDllPath(LYNX_PLUGIN);
    std::unique_ptr<AbstractEngine> engine(GameConfig::createGameEngine(lynx->getUniqueId()));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(std::string(engine->getType()), "dllEngine");
    EXPECT_EQ(engine->getId(), lynx->getUniqueId());
    // Nothing is loaded before init, on the engine's own thread: a library
    // that does not load gives an engine whose init says so.
    lynx->setDllPath(directory + "/missing.so");
    std::unique_ptr<AbstractEngine> missing(GameConfig::createGameEngine(lynx->getUniqueId()));
    ASSERT_NE(missing, nullptr);
    try {
        missing->init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
        // Reached only if init returns normally, which would let the test pass without checking
        // the failure text.
        ADD_FAILURE() << "init of a library that does not load";
    } catch (const engines::EngineException& e) {
        EXPECT_EQ(e.getFailure(), "could not be loaded");
    }
}

TEST_F(GameEngineFactoryTest, PluginPlaysAGameOfTheModel) {
    ot::RefPtr<game::GameEngineInfo> lynx = player("LYNX", 2, 1);
    lynx->setDllPath(LYNX_PLUGIN);
    lynx->setDllInitParameter(2);
    ot::RefPtr<game::GameEngineInfo> basic = player("BASIC", 41, 1);
    // The first engine and player take X, the second pair O.
    ot::RefPtr<game::Game> game(new game::Game(GameConfig::createGameEngine(lynx->getUniqueId()), lynx,
                                               GameConfig::createGameEngine(basic->getUniqueId()), basic));
    // Both engines must be initialised before the first move; a plug-in engine throws when asked
    // to move without an instance. They share the game's board.
    game->getEngineX()->init(game->getBoard());
    game->getEngineO()->init(game->getBoard());
    game->setStatus(game::GAME_STATUS_RUNNING);
    while (!game->isFinished()) {
        const char side = game->getPlayingSquare();
        const int square = game->getPlayingEngine()->move(game->getBoard()->getData(), side, -1);
        // The square has to be free before the move is recorded; a failed check leaves the test at
        // once, so a bad move cannot keep the loop going.
        ASSERT_EQ(game->getBoard()->getData()[square], 'N');
        // Squares are numbered row by row on the 19 by 19 board: 180 is row 9, column 9.
        game->addMove(square / 19, square % 19, side, 0);
        // The turn passes only while the game is still running; after the deciding move the loop
        // ends instead.
        if (game->checkGameStatus() == game::GAME_STATUS_RUNNING) game->setPlayingSquare(getOpponentSquare(side));
    }
    EXPECT_EQ(game->getStatus(), game::GAME_STATUS_FINISHED);
    EXPECT_EQ(game->getWinnerSquare(), 'X');  // Lynx beats the second basic level
}
