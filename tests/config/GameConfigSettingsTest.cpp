/*
 * Checks how GameConfig turns the settings text into usable values and writes them back: defaults
 * for absent keys, range checks on ports and the screen resolution, the home page, and the tables
 * of faces and game types. Tests usually hand text to useSettings, call GameConfig::load and then
 * read the getters. GameConfig is reached through static calls, so a value set in one step is
 * still in force in the next, and several checks build on that. LogCapture counts the messages
 * that refused indexes and a failed look-up leave behind.
 */
#include "ConfigFixture.h"
#include "LogCapture.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "graphics/faces/Face.h"
#include "ot/io/File.h"

using game::GameEngineInfo;

class GameConfigSettingsTest : public ConfigFixture {
};

TEST_F(GameConfigSettingsTest, MissingKeysGiveTheDefaults)
{
    GameConfig::load();
    // The auto advice mode has its own loading call, separate from load().
    GameConfig::loadAutoAdviceMode();
    EXPECT_EQ(GameConfig::getServerPort(), 9010);
    EXPECT_EQ(GameConfig::getServerPortDefault(), 9010);
    EXPECT_TRUE(GameConfig::isDownloadAnimations());
    EXPECT_FALSE(GameConfig::isProxyUsed());
    EXPECT_EQ(GameConfig::getProxyHost(), "");
    EXPECT_EQ(GameConfig::getProxyPort(), 1234);
    EXPECT_EQ(GameConfig::getProxyUsername(), "mirel");
    EXPECT_EQ(GameConfig::getProxyPassword(), "mirel");
    EXPECT_FALSE(GameConfig::isFullscreen());
    EXPECT_EQ(GameConfig::getFullscreenResolution(), 0);
    EXPECT_EQ(GameConfig::getStartGameType(), 0);
    EXPECT_TRUE(GameConfig::isShowMoveNumbers());
    EXPECT_TRUE(GameConfig::isAutoAdviceMode());
    EXPECT_EQ(GameConfig::getSaveFileName(), "./saves/save.xml");
}

TEST_F(GameConfigSettingsTest, PortsAreCheckedAndAnInvalidOneFallsBackToTheDefault)
{
    struct Case {
        const char* settings;
        int port;
        int defaultPort;
    };
    // A port that is refused or absent takes the configured default, and a refused default takes
    // 9010. So 65536 with a default of 1024 gives 1024, not 9010, while a default of 9100 on its
    // own moves both values to 9100.
    const Case cases[] = {
        {"server.port = 80\nserver.port.default = 9010\n", 9010, 9010},
        {"server.port.default = 70000\n", 9010, 9010},
        {"server.port.default = 9100\n", 9100, 9100},
        {"server.port = 9011\n", 9011, 9010},
        {"server.port = 65536\nserver.port.default = 1024\n", 1024, 1024},
        {"server.port = abc\n", 9010, 9010},
    };
    for (const Case& c : cases) {
        useSettings(c.settings);
        GameConfig::load();
        EXPECT_EQ(GameConfig::getServerPort(), c.port) << c.settings;
        EXPECT_EQ(GameConfig::getServerPortDefault(), c.defaultPort) << c.settings;
    }
    // The setter returns the port in force afterwards, not the one asked for. The last case left
    // 9010, so asking for 80 gives 9010 back.
    EXPECT_EQ(GameConfig::setServerPort(80), 9010);
    EXPECT_EQ(GameConfig::setServerPort(65535), 65535);
}

TEST_F(GameConfigSettingsTest, PortSettersTakeOnly1024To65535)
{
    // Each setter starts from 9010; a refused port leaves it in force.
    const std::pair<int, int> cases[] = {{1023, 9010}, {1024, 1024}, {65535, 65535}, {65536, 9010}, {0, 9010}, {-1, 9010}};
    for (auto setter : {&GameConfig::setServerPort, &GameConfig::setServerPortDefault}) {
        for (const auto& [port, inForce] : cases) {
            // Without this reset an accepted port would carry over: 65536 follows 65535 in the
            // table and would then report 65535 instead of 9010.
            setter(9010);
            EXPECT_EQ(setter(port), inForce) << port;
        }
    }
    GameConfig::setServerPortDefault(9010);
    GameConfig::setServerPort(1024);
    // Reads the lower limit back through the getter, since the loop looked at the setters' return
    // values only.
    EXPECT_EQ(GameConfig::getServerPort(), 1024);
}

TEST_F(GameConfigSettingsTest, ResolutionIsClampedAndPlacesTheLogicalScreen)
{
    // The setting is an index from 0 to 19. Numbers outside are moved to the nearer end, so 25 and
    // 20 give 19 and -3 gives 0, rather than falling back to a default as ports do.
    const std::pair<const char*, int> clamps[] = {
        {"25", 19}, {"-3", 0}, {"9", 9}, {"19", 19}, {"20", 19}};
    for (const auto& c : clamps) {
        useSettings(std::string("graphics.screen.fullscreen.resolution = ") + c.first + "\n");
        GameConfig::load();
        EXPECT_EQ(GameConfig::getFullscreenResolution(), c.second) << c.first;
    }
    // Index 9 is 1366 by 768. The 800 by 600 logical screen is centred in it: (1366 - 800) / 2 =
    // 283 and (768 - 600) / 2 = 84.
    GameConfig::setFullscreenResolution(9);
    GameConfig::setFullscreen(TRUE);
    EXPECT_EQ(GameConfig::getScreenWidth(), 1366);
    EXPECT_EQ(GameConfig::getScreenHeight(), 768);
    EXPECT_EQ(GameConfig::getScreenOffsetX(), 283);
    EXPECT_EQ(GameConfig::getScreenOffsetY(), 84);
    // In a window the size is the logical screen itself, so the offsets are 0 although index 9 is
    // still selected.
    GameConfig::setFullscreen(FALSE);
    EXPECT_EQ(GameConfig::getScreenWidth(), 800);
    EXPECT_EQ(GameConfig::getScreenHeight(), 600);
    EXPECT_EQ(GameConfig::getScreenOffsetX(), 0);
    EXPECT_EQ(GameConfig::getScreenOffsetY(), 0);

    EXPECT_EQ(GameConfig::getFullscreenResolutionName(0), "800 X 600");
    EXPECT_EQ(GameConfig::getFullscreenResolutionName(19), "2048 X 1536");
    // The name look-up does not clamp as the setting does: an index outside 0 to 19 gives an empty
    // text.
    EXPECT_EQ(GameConfig::getFullscreenResolutionName(20), "");
    EXPECT_EQ(GameConfig::getFullscreenResolutionName(-1), "");
}

TEST_F(GameConfigSettingsTest, LocalServerNameShowsAPortOtherThanTheDefault)
{
    useSettings("server.port = 9011\n");
    GameConfig::load();
    std::string name = GameConfig::getLocalServerName();
    // Has to stop the test when it fails, because size() - 5 is unsigned and would wrap round for
    // a shorter name.
    ASSERT_GT(name.size(), 5u);
    EXPECT_EQ(name.substr(name.size() - 5), ":9011");
    std::string host = name.substr(0, name.size() - 5);
    EXPECT_LE(host.size(), 15u);

    // 9010 is the default port, so the suffix disappears and exactly the host part from above
    // remains.
    GameConfig::setServerPort(9010);
    EXPECT_EQ(GameConfig::getLocalServerName(), host);
}

TEST_F(GameConfigSettingsTest, HomePageTakesOnlyAWebAddress)
{
    // Taken before any home page is set, so it is the local help page that the refused settings
    // below must lead back to.
    const std::string fallback = GameConfig::getHomePage();
    EXPECT_EQ(fallback, ot::io::File::getCurrentDirectory() + "/help/index.html");
    struct Case {
        const char* setting;
        std::string expected;
    } cases[] = {
        {"product.homepage = http://example.org/gomoku\n", "http://example.org/gomoku"},
        {"product.homepage =   https://example.org/  \n", "https://example.org/"},
        {"product.homepage = file:///etc/passwd\n", fallback},
        {"product.homepage = --help\n", fallback},
        {"product.homepage = https://\n", fallback},
        {"product.homepage =\n", fallback},
    };
    for (const Case& c : cases) {
        // There is no load() here: getHomePage has to follow the new setting straight away.
        useSettings(c.setting);
        EXPECT_EQ(GameConfig::getHomePage(), c.expected) << c.setting;
    }
}

TEST_F(GameConfigSettingsTest, StoreWritesTheStoredKeysOnly)
{
    useSettings("client.proxy.host = proxy.example\nclient.proxy.password = secret\n"
                "server.port = 80\nlanguage = en\n");
    GameConfig::load();
    GameConfig::initGameInfos();
    // The setter trims the blanks and changes the value in use, but the file is expected to keep
    // the host it had.
    GameConfig::setProxyHost("  other.example ");
    GameConfig::setProxyPassword("changed");
    EXPECT_EQ(GameConfig::getProxyHost(), "other.example");
    GameConfig::setFullscreenResolution(4);
    GameConfig::setShowMoveNumbers(FALSE);

    // X gets a registered description, so store() can find its name. The id given to O belongs to
    // none, which leads to the logged error and the missing key.
    ot::RefPtr<GameEngineInfo> x(new GameEngineInfo(0, 0, "ANNA", "", new graphics::Face()));
    GameConfig::addGameEngineInfo(x);
    GameConfig::setStartGameEngineInfoId('X', x->getUniqueId());
    GameConfig::setStartGameEngineInfoId('O', 999999);

    LogCapture log("game.GameConfig");
    // Both captures must exist before store() runs. This one collects the lines searched at the
    // end for the new password.
    LogCapture passwordLog("");
    GameConfig::store();
    EXPECT_EQ(log.count("Error in GameConfig::store(), null next gameEngineInfo O, unable to store "
                        "the name"),
              1);

    // Reads the file afresh, so the checks see what was written and not the values held by
    // GameConfig.
    game::Properties written("./vorlane.properties");
    EXPECT_EQ(written.getString("client.proxy.host", ""), "proxy.example");
    EXPECT_EQ(written.getString("client.proxy.password", ""), "secret");
    // The file said 80. What is stored is the port in force after the check, so the refused number
    // is replaced on disk too.
    EXPECT_EQ(written.getString("server.port", ""), "9010");
    EXPECT_EQ(written.getString("server.port.default", ""), "9010");
    EXPECT_EQ(written.getString("graphics.screen.fullscreen.resolution", ""), "4");
    EXPECT_EQ(written.getString("game.showmovenumbers", ""), "N");
    EXPECT_EQ(written.getString("game.autoadvicemode", ""), "Y");
    EXPECT_EQ(written.getString("game.download.animations", ""), "Y");
    EXPECT_EQ(written.getString("graphics.screen.fullscreen", ""), "N");
    EXPECT_EQ(written.getString("game.start.type", ""), "0");
    EXPECT_EQ(written.getString("game.start.engineNameX", ""), "ANNA");
    // The fallback text tells a key that was not written from one written with an empty value.
    EXPECT_EQ(written.getString("game.start.engineNameO", "absent"), "absent");
    // A key this test never sets through GameConfig survives the rewriting of the file.
    EXPECT_EQ(written.getString("language", ""), "en");
    for (const std::string& line : passwordLog.lines())
        EXPECT_EQ(line.find("changed"), std::string::npos) << line;
}

TEST_F(GameConfigSettingsTest, StoreBeforeLoadKeepsTheUsersFile)
{
    // Both values differ from the defaults 9010 and Y, so a store() that wrote unloaded values
    // would show up in the comparison.
    const std::string text = "server.port = 9333\ngame.showmovenumbers = N\n";
    useSettings(text);
    GameConfig::store();
    EXPECT_EQ(read("vorlane.properties"), text);
}

TEST_F(GameConfigSettingsTest, FacesAndGameTypesAreLookedUpSafely)
{
    LogCapture log("game.GameConfig");
    // With a single face only index 0 is valid, so -1 and 1 probe both ends. The counted message
    // stops before the number and therefore matches both, giving 2.
    GameConfig::getFaces().push_back(new graphics::Face("A", ""));
    EXPECT_FALSE(GameConfig::getFace(0).isNull());
    EXPECT_TRUE(GameConfig::getFace(-1).isNull());
    EXPECT_TRUE(GameConfig::getFace(1).isNull());
    EXPECT_EQ(log.count("Error in GameConfig::getFace(INT dIndex), wrong dIndex:"), 2);

    GameConfig::initGameInfos();
    EXPECT_EQ(GameConfig::getNumberOfGameInfos(), 9);
    EXPECT_TRUE(GameConfig::getGameInfo(9).isNull());
    EXPECT_TRUE(GameConfig::getGameInfo(-1).isNull());
    EXPECT_EQ(log.count("Error in GameConfig::getGameInfo(LONG lGameType), no game info for "
                        "lGameType: 9"),
              1);
    EXPECT_EQ(log.count("no game info for lGameType: -1"), 1);

    // One expected game type. The limit is in milliseconds, so 10S is 10000 and 1M is 60000; -1
    // stands for no limit.
    struct Type {
        LONG id;
        const char* name;
        LONG limit;
        const char* picture;
    };
    const Type types[] = {{0, "NORMAL MODE", -1, "gfx/menu_items/game/normal.png"},
                          {1, "TRAINING MODE", -1, "gfx/menu_items/game/training.png"},
                          {2, "TIME GAME 10S", 10000, "gfx/menu_items/game/10s.png"},
                          {3, "TIME GAME 1M", 60000, "gfx/menu_items/game/1m.png"},
                          {4, "TIME GAME 2M", 120000, "gfx/menu_items/game/2m.png"},
                          {5, "TIME GAME 5M", 300000, "gfx/menu_items/game/5m.png"},
                          {6, "TIME GAME 10M", 600000, "gfx/menu_items/game/10m.png"},
                          {7, "TIME GAME 15M", 900000, "gfx/menu_items/game/15m.png"},
                          {8, "TIME GAME 20M", 1200000, "gfx/menu_items/game/20m.png"}};
    LONG expectedId = 0;
    for (auto& entry : GameConfig::getGameInfoMap()) {
        // Must be fetched before the getType check below, which advances expectedId. The checks
        // after it use t.id for that reason. Indexing this way relies on the map running through
        // ids 0 to 8 in ascending order.
        const Type& t = types[expectedId];
        ot::RefPtr<game::GameInfo> info = entry.second;
        EXPECT_EQ(info->getType(), expectedId++);
        EXPECT_EQ(info->getName(), t.name);
        EXPECT_EQ(info->getTimeLimit(), t.limit);
        EXPECT_EQ(info->getPicture(), t.picture);
        EXPECT_EQ(info->hasTimeLimit(), t.id >= 2) << t.name;
        EXPECT_EQ(info->isTraining(), t.id == 1);
        EXPECT_EQ(info->getDescription(), t.id == 0   ? "ORDINARY CHOICE"
                                          : t.id == 1 ? "JUST TRAIN, NO RATING NO LIMIT"
                                                      : "BEAT TIME LIMIT");
    }
    // A copy equals its source, and comparing with a null reference gives false.
    EXPECT_TRUE(GameConfig::getGameInfo(3)->equals(new game::GameInfo(GameConfig::getGameInfo(3))));
    EXPECT_FALSE(GameConfig::getGameInfo(3)->equals(ot::RefPtr<game::GameInfo>()));
}

TEST_F(GameConfigSettingsTest, AutoAdviceBelongsToTheTrainingTypeOnly)
{
    useSettings("game.autoadvicemode = N\n");
    GameConfig::load();
    GameConfig::initGameInfos();
    // The game types exist before the mode is loaded, as the mode is passed on to their entries.
    GameConfig::loadAutoAdviceMode();
    for (auto& entry : GameConfig::getGameInfoMap())
        EXPECT_FALSE(entry.second->isAutoAdvice()) << entry.first;
    GameConfig::setAutoAdviceMode(TRUE);
    // Only id 1, the training type, takes the mode over. Comparing with FALSE first turns the BOOL
    // into a bool that can be matched against the id test.
    for (auto& entry : GameConfig::getGameInfoMap())
        EXPECT_EQ(entry.second->isAutoAdvice() != FALSE, entry.first == 1) << entry.first;
}
