/*
 * Checks how the static catalogue in GameConfig sorts, finds and drops players, and which two it
 * picks as start players. Tests put players in through add and compare the reference it returns
 * with what the lookups give back. Where a test reads the rating order or picks start players,
 * sortEngines comes after the last add and the settings are in place before initStartEngines. The
 * last two tests check the list of catalogue files and the paths of plugin libraries.
 */
#include "ConfigFixture.h"
#include "LogCapture.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/Face.h"

using game::GameEngineInfo;
using ot::RefPtr;

class CatalogueLookupTest : public ConfigFixture {
protected:
    // The rating is set before the player enters the catalogue. The reference returned is the one
    // the catalogue was given, so a test can still change the player afterwards, as the calls to
    // setEnginesURL do.
    RefPtr<GameEngineInfo> add(const char* name, INT sort, INT rating, LONG type = 0)
    {
        RefPtr<GameEngineInfo> info(new GameEngineInfo(type, sort, name, "", new graphics::Face()));
        info->setRating(rating);
        GameConfig::addGameEngineInfo(info);
        return info;
    }
    LONG startId(char side) { return GameConfig::getStartGameEngineInfoId(side); }
};

TEST_F(CatalogueLookupTest, SortedByRatingBothWays)
{
    RefPtr<GameEngineInfo> mid = add("MID", 1, 1500);
    RefPtr<GameEngineInfo> top = add("TOP", 1, 1200);
    RefPtr<GameEngineInfo> low = add("LOW", 1, 900);
    top->setRating(1200);
    mid->setRating(1500);
    GameConfig::sortEngines();

    LogCapture log("game.GameConfig");
    // Ascending order is LOW 900, TOP 1200, MID 1500, whatever the names suggest, so index 0 is
    // LOW forwards and MID in reverse.
    EXPECT_EQ(GameConfig::getGameEngineInfoSortedByRating(0, FALSE), low);
    EXPECT_EQ(GameConfig::getGameEngineInfoSortedByRating(0, TRUE), mid);
    EXPECT_EQ(GameConfig::getGameEngineInfoSortedByRating(2, FALSE), mid);
    EXPECT_EQ(GameConfig::getGameEngineInfoIndexSortedByRating(top, TRUE), 1);
    EXPECT_EQ(GameConfig::getGameEngineInfoIndexSortedByRating(low, FALSE), 0);
    // A player that was never added has no place in the order and gets -1.
    EXPECT_EQ(GameConfig::getGameEngineInfoIndexSortedByRating(
                  new GameEngineInfo(RefPtr<graphics::Face>()), FALSE),
              -1);
    EXPECT_TRUE(GameConfig::getGameEngineInfoSortedByRating(3, FALSE).isNull());
    EXPECT_EQ(log.count("Error in GameConfig::getGameEngineInfoSortedByRating(INT dIndex, "
                        "bReverse), wrong dIndex: 3, bReverse: 0"),
              1);
    // With three players the mirrored index is 3 - 1 - 0 = 2.
    EXPECT_EQ(GameConfig::reverseIndex(0), 2);

    EXPECT_EQ(GameConfig::getGameEngineInfo(low->getUniqueId()), low);
    EXPECT_TRUE(GameConfig::getGameEngineInfo(-7).isNull());
    EXPECT_EQ(log.count("Error in GameConfig::getGameEngineInfo(LONG lUniqueId), no engine info for "
                        "lUniqueId: -7"),
              1);

    // Equal ratings keep the order of their ids, so the order is repeatable.
    RefPtr<GameEngineInfo> twinA = add("TWIN", 1, 1000);
    // This twin has the lower sort, 0 against 1, and is still expected second, so the sort plays
    // no part in a tie.
    RefPtr<GameEngineInfo> twinB = add("TWIN", 0, 1000);
    GameConfig::sortEngines();
    EXPECT_EQ(GameConfig::getGameEngineInfoSortedByRating(1, FALSE), twinA);
    EXPECT_EQ(GameConfig::getGameEngineInfoSortedByRating(2, FALSE), twinB);
    // A name held twice finds the first twin, and upper and lower case must match.
    EXPECT_EQ(GameConfig::getGameEngineInfoByName("TWIN"), twinA);
    EXPECT_TRUE(GameConfig::getGameEngineInfoByName("twin").isNull());

    GameConfig::removeGameEngineInfo(twinA->getUniqueId());
    EXPECT_EQ(GameConfig::getNumberOfGameEngineInfos(), 4);
    EXPECT_EQ(GameConfig::getGameEngineInfoByName("TWIN"), twinB);
    GameConfig::removeGameEngineInfo(123456);
    EXPECT_EQ(GameConfig::getNumberOfGameEngineInfos(), 4);
}

TEST_F(CatalogueLookupTest, StartPlayersFallBackBySortAndRating)
{
    // One round: the settings text, the names expected for X and O, and how many "does not exist"
    // lines the missing names must log.
    struct Case {
        const char* settings;
        const char* x;
        const char* o;
        int errors;
    };
    const Case cases[] = {
        {"game.start.engineNameX = L2\ngame.start.engineNameO = C1\n", "L2", "C1", 0},
        // missing X, existing LOCAL O: the best other LOCAL player
        {"game.start.engineNameX = NOBODY\ngame.start.engineNameO = L2\n", "L1", "L2", 1},
        // defaults missing: the two best LOCAL players, X first
        {"", "L1", "L2", 2},
        // both name the same player: allowed
        {"game.start.engineNameX = C2\ngame.start.engineNameO = C2\n", "C2", "C2", 0},
    };
    for (const Case& c : cases) {
        // The catalogue outlives a round, so without this the same five names would pile up.
        GameConfig::cleanup();
        add("L1", 0, 1300);
        add("L2", 0, 1100);
        add("C1", 1, 2000);
        add("C2", 1, 1000);
        // N1 has the highest rating of all, 2500, but its sort keeps it from being picked as a
        // fallback.
        add("N1", 2, 2500);
        GameConfig::sortEngines();
        useSettings(c.settings);
        // A new capture for each round keeps the error counts of the cases apart.
        LogCapture log("game.GameConfig");
        GameConfig::initStartEngines();
        EXPECT_EQ(GameConfig::getStartGameEngineInfo('X')->getName(), c.x) << c.settings;
        EXPECT_EQ(GameConfig::getStartGameEngineInfo('O')->getName(), c.o) << c.settings;
        EXPECT_EQ(log.count("does not exist"), c.errors) << c.settings;
    }

    // O holds the only LOCAL player: X gets the best COMPUTER player.
    GameConfig::cleanup();
    add("L1", 0, 1300);
    add("C1", 1, 2000);
    add("C2", 1, 2100);
    GameConfig::sortEngines();
    // X is not set, so its default name is looked up and missed. C2 then wins over C1 with 2100
    // against 2000.
    useSettings("game.start.engineNameO = L1\n");
    LogCapture log("game.GameConfig");
    GameConfig::initStartEngines();
    EXPECT_EQ(GameConfig::getStartGameEngineInfo('X')->getName(), "C2");
    EXPECT_EQ(log.count("Error in GameConfig::initStartEngines(), gameEngineNameX: LOCAL FEMALE 01 "
                        "does not exist"),
              1);

    // 'N' is no side: reading it gives -1, and setting it must change neither X nor itself.
    EXPECT_EQ(startId('N'), -1);
    LONG x = startId('X');
    GameConfig::setStartGameEngineInfoId('N', 5);
    EXPECT_EQ(startId('X'), x);
    EXPECT_EQ(startId('N'), -1);
}

TEST_F(CatalogueLookupTest, TooFewPlayersEndTheStart)
{
    // The name for X does exist, so only the number of players can end the start here.
    useSettings("game.start.engineNameX = ONLY\n");
    add("ONLY", 0, 1000);
    GameConfig::sortEngines();
    LogCapture log("game.GameConfig");
    try {
        GameConfig::initStartEngines();
        ADD_FAILURE() << "no exception";
    } catch (const utils::CException& e) {
        EXPECT_EQ(e.getReason(), "Fatal error in GameConfig::initStartEngines(), less than 2 engines");
    }
    EXPECT_EQ(log.count("Fatal error in GameConfig::initStartEngines(), less than 2 engines"), 1);

    // Two players but none of a known sort: no start player, no start.
    GameConfig::cleanup();
    add("ODD1", 7, 1000);
    add("ODD2", 7, 1000);
    GameConfig::sortEngines();
    EXPECT_THROW(GameConfig::initStartEngines(), utils::CException);
}

TEST_F(CatalogueLookupTest, EveryEnginesFileIsListedOnce)
{
    // Neither player is given a catalogue file, yet both standard files are listed.
    add("L1", 0, 1000);
    add("C1", 1, 1000);
    std::vector<String> urls;
    GameConfig::getAllEnginesURLs(urls);
    EXPECT_EQ(urls, (std::vector<String>{"./engines.xml", "./engines_user.xml"}));

    add("P1", 1, 1000, 2)->setEnginesURL("./plugins/p/engines.xml");
    add("P2", 1, 1100, 2)->setEnginesURL("./plugins/p/engines.xml");
    GameConfig::sortEngines();
    urls.clear();
    GameConfig::getAllEnginesURLs(urls);
    EXPECT_EQ(urls, (std::vector<String>{"./engines.xml", "./engines_user.xml",
                                         "./plugins/p/engines.xml"}));
}

TEST_F(CatalogueLookupTest, PluginLibrariesStayInsideTheirDirectory)
{
    LogCapture log("game.GameConfig");
    // Each pair holds a library name and the path expected, where an empty path means refused.
    // From ./plugins/p, the name lib/../../libevil.so goes down one level and up two, ending in
    // ./plugins, outside the plugin's directory.
    const std::pair<const char*, const char*> cases[] = {
        {"libgomoku.so", "./plugins/p/libgomoku.so"},
        {"lib/libgomoku.so", "./plugins/p/lib/libgomoku.so"},
        {"/usr/lib/libevil.so", ""},
        {"../q/libevil.so", ""},
        {"lib/../../libevil.so", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameConfig::resolvePluginLibrary("./plugins/p", c.first), c.second) << c.first;
    EXPECT_EQ(log.count("refused library name"), 4);
}
