/*
 * Follows each sample plug-in from its catalogue entry, looked up by name, through its files on
 * disk to a loaded engine that answers one move. The working directory and the catalogue belong to
 * the whole process: the test enters the game folder before it fills the catalogue, and empties
 * the catalogue before it goes back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "engines/AbstractEngine.h"
#include "game/Board.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "ot/io/File.h"

// The game folder ships the sample plug-ins: the catalogue finds each with
// its sealed rating (and Lynx with its face), and each library plays.
TEST(PluginCatalogueTest, SamplePluginsArePartOfTheShippedCatalogue) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(VORLANE_GAME_DIR), 0);
    GameConfig::cleanup();
    GameConfig::initAllEnginesXML();
    const struct {
        const char* name;
        int rating;
        bool face;
    } samples[] = {{"LYNX", 1250, true}, {"WREN", 1000, false}};
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        ot::RefPtr<game::GameEngineInfo> info = GameConfig::getGameEngineInfoByName(sample.name);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->getType(), 2);
        EXPECT_EQ(info->getSort(), 1);
        EXPECT_EQ(info->getRating(), sample.rating) << "the stored integrity value must match";
        EXPECT_TRUE(ot::io::File(info->getDllPath()).exists()) << info->getDllPath();
        // The flag is part of the loop condition, so WREN, which has no face to check, makes no
        // pass and LYNX checks slots 0 to 3.
        for (int slot = 0; sample.face && slot < 4; ++slot) {
            ot::RefPtr<graphics::AnimationInfo> animation = info->getFace()->getAnimationInfo(slot);
            ASSERT_TRUE(animation);
            EXPECT_FALSE(animation->isFallback()) << animation->getFileName();
            EXPECT_TRUE(ot::io::File(animation->getFileName()).exists()) << animation->getFileName();
        }
        std::unique_ptr<engines::AbstractEngine> engine(GameConfig::createGameEngine(info->getUniqueId()));
        ASSERT_NE(engine, nullptr);
        engine->init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
        // On an empty board the answer is the centre square: 9 * 19 + 9 = 180, counted from 0.
        EXPECT_EQ(engine->move(std::string(361, 'N').c_str(), 'X', -1), 180);
    }
    GameConfig::cleanup();
    EXPECT_EQ(chdir(cwd), 0);
}
