#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "engines/AbstractEngine.h"
#include "game/Board.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "graphics/AnimationInfo.h"
#include "graphics/Face.h"
#include "ot/io/File.h"

// The game folder ships the Lynx plug-in: the catalogue finds it with its
// stored rating and face, and its library plays.
TEST(PluginCatalogueTest, SamplePluginIsPartOfTheShippedCatalogue) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(VORLANE_GAME_DIR), 0);
    GameConfig::cleanup();
    GameConfig::initAllEnginesXML();
    ot::RefPtr<game::GameEngineInfo> lynx = GameConfig::getGameEngineInfoByName("LYNX");
    ASSERT_TRUE(lynx);
    EXPECT_EQ(lynx->getType(), 2);
    EXPECT_EQ(lynx->getSort(), 1);
    EXPECT_EQ(lynx->getRating(), 1250) << "the stored integrity value must match";
    EXPECT_TRUE(ot::io::File(lynx->getDllPath()).exists()) << lynx->getDllPath();
    for (int slot = 0; slot < 4; ++slot) {
        ot::RefPtr<graphics::AnimationInfo> animation = lynx->getFace()->getAnimationInfo(slot);
        ASSERT_TRUE(animation);
        EXPECT_FALSE(animation->isFallback()) << animation->getFileName();
        EXPECT_TRUE(ot::io::File(animation->getFileName()).exists()) << animation->getFileName();
    }
    std::unique_ptr<engines::AbstractEngine> engine(GameConfig::createGameEngine(lynx->getUniqueId()));
    ASSERT_NE(engine, nullptr);
    engine->init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
    EXPECT_EQ(engine->move(std::string(361, 'N').c_str(), 'X', -1), 180);
    engine.reset();
    GameConfig::cleanup();
    EXPECT_EQ(chdir(cwd), 0);
}
