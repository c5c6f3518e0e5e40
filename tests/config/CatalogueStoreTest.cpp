#include <cstdio>
#include <map>
#include <sstream>

#include "ConfigFixture.h"
#include "LogCapture.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/Face.h"
#include "ot/AutoLock.h"

using game::GameEngineInfo;
using ot::RefPtr;

namespace {

std::string seal(const std::string& name, const std::string& description, int type, const std::string& sort, int rating)
{
    return std::to_string(hashString(name + description + std::to_string(type) + sort, rating));
}

// A user catalogue of some hundred players with what the merge must keep
// apart: padded and duplicated names, refused values, a nested element,
// missing ratings, wrong seals, faces with odd animation types, other content.
std::string userCatalogue()
{
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- players -->\n<engines>\n";
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d", i);
        const int rating = 700 + (i * 37) % 900;
        const std::string person = "description=\"D\" sort=\"LOCAL\" type=\"0\" rating=\"" + std::to_string(rating) +
                                   "\" hash=\"" + seal(name, "D", 0, "LOCAL", rating) + "\"";
        switch (i % 10) {
        case 0:
            s << "  <engine name=\"" << name << "\" " << person
              << "><face name=\"F\" description=\"FD\"><animation type=\"NORMAL\" file=\"a.flc\" "
                 "playmode=\"CYCLIC\"/><animation type=\"ODD\" file=\"b.flc\"/><animation file=\"c.flc\"/>"
                 "</face></engine>\n";
            break;
        case 1:
            s << "  <engine name=\"" << name << "\" description=\"R\" sort=\"INTERNET\" type=\"1\" rating=\"" << rating
              << "\" hash=\"" << seal(name, "R", 1, "INTERNET", rating)
              << "\" server=\"false\" address=\"127.0.0.2\" port=\"9011\" remote_name=\"X" << i
              << "\" remote_sort=\"COMPUTER\"/>\n";
            break;
        case 2: s << "  <engine name=\"  " << name << " \" " << person << "/>\n"; break;
        case 3: s << "  <engine name=\"" << name << "\" description=\"D\" sort=\"LOCAL\" type=\"0\"/>\n"; break;
        case 4:
            s << "  <engine name=\"" << name << "\" description=\"D\" sort=\"LOCAL\" type=\"0\" rating=\"1999\" "
              << "hash=\"1\"/>\n";
            break;
        default: s << "  <engine name=\"" << name << "\" " << person << "/>\n";
        }
        if (i % 50 == 7)
            s << "  <engine name=\"" << name << "\" description=\"OLDER\" sort=\"LOCAL\" type=\"0\"/>\n";
    }
    s << "  <engine name=\"BAD\" rating=\"x\"/>\n  <engine name=\"  \" sort=\"LOCAL\"/>\n"
         "  <engine name=\"NOWHERE\" sort=\"NOWHERE\"/>\n  <note>kept</note>\n"
         "  <group><engine name=\"NESTED\" description=\"D\" sort=\"LOCAL\" type=\"0\"/></group>\n"
         "  <engine name=\"P017\" description=\"LATER\" sort=\"LOCAL\" type=\"0\"/>\n</engines>\n";
    return s.str();
}

RefPtr<GameEngineInfo> player(const std::string& name)
{
    RefPtr<GameEngineInfo> info = GameConfig::getGameEngineInfoByName(name);
    EXPECT_FALSE(info.isNull()) << name;
    return info;
}

// Changes as a session makes them: ratings, renames (one onto a name another
// element holds), removed players, new ones (one under a name that is taken,
// one under a name a renamed player takes).
void changeCatalogue()
{
    for (int i = 0; i < 300; i += 7) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d", i);
        if (RefPtr<GameEngineInfo> info = GameConfig::getGameEngineInfoByName(name)) {
            info->setRating(info->getRating() + 13);
            info->updateHash();
        }
    }
    for (const char* name : {"P020", "P021", "P022", "P023"}) {
        player(name)->setName(std::string("R") + name);
        player(std::string("R") + name)->updateHash();
    }
    player("P030")->setName("P031");
    for (int i = 40; i < 50; ++i)
        GameConfig::removeGameEngineInfo(player("P0" + std::to_string(i))->getUniqueId());
    for (const char* name : {"NEW 1", "NEW 2", "P050", "RP021"}) {
        RefPtr<GameEngineInfo> info(
            new GameEngineInfo(0, game::LOCAL, name, "NEW", GameConfig::createDefaultFace(game::LOCAL)));
        info->setEnginesURL("./engines_user.xml");
        GameConfig::addGameEngineInfo(info);
    }
}

} // namespace

class CatalogueStoreTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        write("engines.xml", "<engines><engine name=\"C1\" type=\"40\" sort=\"COMPUTER\"/>"
                             "<engine name=\"C2\" type=\"50\" sort=\"COMPUTER\"/></engines>");
        write("engines_user.xml", userCatalogue());
    }
};

// The file the store writes for this catalogue and these changes, byte for
// byte as recorded.
TEST_F(CatalogueStoreTest, StoreWritesTheRecordedFile)
{
    GameConfig::initAllEnginesXML();
    changeCatalogue();
    ASSERT_TRUE(GameConfig::storeAllEngines());
    const std::string written = read("engines_user.xml");
    EXPECT_EQ(written, read(std::string(VORLANE_TEST_DATA) + "/store_golden.xml"));
}

// Every player read back from the stored file keeps its rating: the seals
// written are the ones the check at the start computes.
TEST_F(CatalogueStoreTest, StoredRatingsPassTheCheckAtTheNextStart)
{
    GameConfig::initAllEnginesXML();
    changeCatalogue();
    std::map<std::string, std::pair<INT, LONG>> stored;
    for (const RefPtr<GameEngineInfo>& info : GameConfig::getGameEngineInfoList())
        stored[info->getName()] = {info->getRating(), info->getHash()};
    ASSERT_TRUE(GameConfig::storeAllEngines());
    GameConfig::cleanup();
    LogCapture log("game.GameConfig");
    GameConfig::initAllEnginesXML();
    EXPECT_FALSE(log.contains("Wrong hash"));
    size_t found = 0;
    for (const RefPtr<GameEngineInfo>& info : GameConfig::getGameEngineInfoList()) {
        auto it = stored.find(info->getName());
        if (it == stored.end() || info->getName() == "P031" || info->getName() == "RP021" || info->getName() == "P050")
            continue; // two players of one name or element: the file holds one of them
        EXPECT_EQ(std::make_pair(info->getRating(), info->getHash()), it->second) << info->getName();
        ++found;
    }
    EXPECT_GT(found, 250u);
}

// The store after a game is only asked for: the caller goes on while the
// catalogue is held elsewhere, and the file is written once it is free.
TEST_F(CatalogueStoreTest, BackgroundStoreLeavesTheCallerFree)
{
    GameConfig::initAllEnginesXML();
    changeCatalogue();
    const std::string before = read("engines_user.xml");
    {
        ot::AutoLock held(GameConfig::getSync());
        // One request: a second could find the first store begun and make
        // another, of the catalogue as the first wrote it.
        GameConfig::storeAllEnginesInBackground();
        EXPECT_EQ(read("engines_user.xml"), before);
    }
    GameConfig::finishBackgroundStores();
    EXPECT_EQ(read("engines_user.xml"), read(std::string(VORLANE_TEST_DATA) + "/store_golden.xml"));
    // Asked for again, the thread starts again.
    GameConfig::getGameEngineInfoByName("P001")->setRating(1234);
    GameConfig::getGameEngineInfoByName("P001")->updateHash();
    GameConfig::storeAllEnginesInBackground();
    GameConfig::finishBackgroundStores();
    EXPECT_NE(read("engines_user.xml").find("rating=\"1234\""), std::string::npos);
}
