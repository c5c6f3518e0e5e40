/*
 * Runs the shared AbstractEngine interface of four engine kinds through one parameterised test,
 * then checks id comparison and the exception types. The parameterised test builds an engine from
 * a kind number, looks at its state before a board is bound, calls init with a board, probes the
 * bounds again and finally sets the flags. The exception test rethrows a copy to see that its type
 * and texts survive.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engines/AbstractEngine.h"
#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/basic/BasicEngine.h"
#include "engines/recursion/FastEngine.h"
#include "engines/recursion/RecursionEngine.h"
#include "engines/sha/ShaEngine.h"
#include "game/Board.h"

using engines::AbstractEngine;

namespace {

std::unique_ptr<AbstractEngine> makeEngine(int kind)
{
    switch (kind) {
    case 0: return std::make_unique<engines::basic::BasicEngine>(1);
    case 1: return std::make_unique<engines::recursion::FastEngine>(2);
    case 2: return std::make_unique<engines::recursion::RecursionEngine>(10);
    // Kind 3 arrives here, as would any number outside 0 to 2.
    default: return std::make_unique<engines::sha::ShaEngine>();
    }
}

struct EngineKind {
    int kind;
    const char* type;
    bool pauseSupported;
};

class EveryEngine : public ::testing::TestWithParam<EngineKind> {};

TEST_P(EveryEngine, StartsUnboundAndReportsItsKind)
{
    auto engine = makeEngine(GetParam().kind);
    EXPECT_EQ(-1, engine->getId());
    EXPECT_FALSE(engine->isStopped());
    EXPECT_FALSE(engine->isPaused());
    EXPECT_TRUE(engine->getBoard().isNull());
    EXPECT_FALSE(engine->isInsideBoard(0, 0));
    EXPECT_EQ(0, engine->isRemote());
    EXPECT_EQ(1, engine->isComputer());
    EXPECT_STREQ(GetParam().type, engine->getType());
    EXPECT_EQ(GetParam().pauseSupported, engine->isPauseSupported());
    EXPECT_TRUE(engine->load(nullptr));
    EXPECT_TRUE(engine->store(nullptr, nullptr));

    // Coordinates are zero-based, so 18 is the last row or column of this board while 19 and -1
    // fall just outside. Before this call even (0, 0) counted as outside.
    engine->init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
    EXPECT_TRUE(engine->isInsideBoard(18, 18));
    EXPECT_FALSE(engine->isInsideBoard(19, 0));
    EXPECT_FALSE(engine->isInsideBoard(0, -1));

    // Both flags can be set together, and the paused flag sticks even on the kinds that report no
    // pause support.
    engine->setStopped(true);
    engine->setPaused(true);
    EXPECT_TRUE(engine->isStopped());
    EXPECT_TRUE(engine->isPaused());
}

// The type string doubles as the test name suffix, which googletest requires to be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Engines, EveryEngine,
                         ::testing::Values(EngineKind{0, "basicEngine", true}, EngineKind{1, "fastEngine", true},
                                           EngineKind{2, "recursionEngine", false},
                                           EngineKind{3, "ShaEngine", false}),
                         [](const ::testing::TestParamInfo<EngineKind>& info) { return std::string(info.param.type); });

TEST(AbstractEngine, EqualsComparesIdsOnly)
{
    engines::basic::BasicEngine a(1);
    engines::sha::ShaEngine b;
    EXPECT_TRUE(a.equals(&b));  // both still -1
    a.setId(7);
    EXPECT_FALSE(a.equals(&b));
    b.setId(7);
    EXPECT_TRUE(a.equals(&b));
    EXPECT_FALSE(a.equals(nullptr));
}

TEST(EngineExceptions, KeepTheirKindAndTextsWhenCopied)
{
    // The pause handler stands before the stop handler, so a stop that also counted as a pause
    // would land there and fail.
    try {
        try {
            throw engines::CStopException("X::move()", "X engine has been stopped.");
        } catch (const engines::CStopException& e) {
            engines::CStopException copy(e);
            throw copy;
        }
    } catch (const engines::CPauseException&) {
        FAIL() << "a stop was caught as a pause";
    } catch (const engines::CStopException& e) {
        EXPECT_EQ("CException type: STOP EXCEPTION, method: X::move(), reason: X engine has been stopped. ",
                  e.toString());
    }

    const engines::CPauseException pause("Y::move()", "why");
    EXPECT_EQ("PAUSE EXCEPTION", pause.getType());
    const engines::EngineException plain("Z::move()", "because");
    EXPECT_EQ("CException type: ENGINE EXCEPTION, method: Z::move(), reason: because ", plain.toString());
    // The flag exceptions are engine exceptions.
    EXPECT_THROW(throw pause, engines::EngineException);
}

}  // namespace
