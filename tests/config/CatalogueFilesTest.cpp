/*
 * Checks how GameConfig loads the players and faces from their XML files and writes them back. A
 * typical test writes small files, runs the loader, inspects the players in memory, stores, and
 * compares the files. The catalogue is static state of GameConfig, so a test that simulates a
 * restart calls cleanup() before loading again. Ratings are sealed by a hash: a test that changes
 * one calls updateHash() before storing, and an entry whose hash does not match normally comes
 * back with 800. Later tests also run the separate sealing tool and load the shipped data.
 */
#include <xercesc/parsers/XercesDOMParser.hpp>

#include "ConfigFixture.h"
#include "LogCapture.h"
#include "engines/XMLHelper.h"
#include "engines/XMLPlatformGuard.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"

using game::GameEngineInfo;
using ot::RefPtr;
using namespace xercesc;

namespace {

// The extra text lands inside the start tag, so it must be whole attributes. Nothing is escaped,
// and no hash is written, which makes a rating given this way an unsealed one.
std::string engine(const std::string& name, int type, const std::string& sort,
                   const std::string& extra = "")
{
    return "<engine name=\"" + name + "\" type=\"" + std::to_string(type) + "\" sort=\"" + sort +
           "\" " + extra + "><face/></engine>";
}

std::string enginesFile(const std::string& elements) { return "<engines>" + elements + "</engines>"; }

// Runs the catalogue tool's sealing on the file; its exit status.
int seal(const std::string& path)
{
    // Leak detection is off so that, in a build with the address sanitizer, a leak report cannot
    // turn a successful run into a failing status. The path is not quoted and must hold no spaces.
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + VORLANE_CATALOGUE_TOOL +
                                "\" --seal " + path + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

// name -> number of attributes and whether a face child exists, per element.
std::map<std::string, std::pair<size_t, bool>> elementsOf(const std::string& file)
{
    // Declared before the parser so that it is destroyed after it: Xerces needs its platform
    // initialised for as long as a parser exists.
    engines::XMLPlatformGuard platform;
    XercesDOMParser parser;
    parser.parse(file.c_str());
    std::map<std::string, std::pair<size_t, bool>> result;
    DOMNodeList* list = parser.getDocument()->getElementsByTagName(XMLHelper::toXML("engine").c_str());
    for (XMLSize_t i = 0; i < list->getLength(); ++i) {
        DOMElement* e = static_cast<DOMElement*>(list->item(i));
        bool face = e->getElementsByTagName(XMLHelper::toXML("face").c_str())->getLength() == 1;
        // Keyed by name, so two elements of the same name would leave one entry; the callers' size
        // checks count distinct names.
        result[XMLHelper::toString(e->getAttribute(XMLHelper::toXML("name").c_str()))] = {
            e->getAttributes()->getLength(), face};
    }
    return result;
}

} // namespace

class CatalogueFilesTest : public ConfigFixture {
protected:
    void twoComputers()
    {
        write("engines.xml", enginesFile(engine("C1", 40, "COMPUTER") + engine("C2", 50, "COMPUTER")));
    }
};

TEST_F(CatalogueFilesTest, MissingUserFileBringsTheFallbackPlayersAndIsCreated)
{
    twoComputers();
    GameConfig::initAllEnginesXML();
    // Two computers from engines.xml plus three fallbacks: the local player, the server and the
    // client.
    ASSERT_EQ(GameConfig::getNumberOfGameEngineInfos(), 5);
    RefPtr<GameEngineInfo> local = GameConfig::getGameEngineInfoByName("???");
    RefPtr<GameEngineInfo> server = GameConfig::getGameEngineInfoByName("SERVER");
    RefPtr<GameEngineInfo> client = GameConfig::getGameEngineInfoByName("CLIENT");
    ASSERT_FALSE(local.isNull() || server.isNull() || client.isNull());
    EXPECT_EQ(local->getSort(), 0);
    EXPECT_EQ(local->getType(), 0);
    EXPECT_EQ(server->getType(), 1);
    EXPECT_TRUE(server->isServer());
    EXPECT_FALSE(client->isServer());
    EXPECT_EQ(client->getServerURL(), "LOCALHOST:9010");
    EXPECT_EQ(server->getFace()->getAnimationInfo(3)->getFileName(), "gfx/engines/disconnected2.flc");
    EXPECT_EQ(local->getFace()->getAnimationInfo(1)->getFileName(), "gfx/local/Good.flc");
    EXPECT_EQ(GameConfig::getStartGameEngineInfo('X'), local);
    EXPECT_TRUE(GameConfig::isCatalogueLoaded());

    ASSERT_TRUE(GameConfig::storeAllEngines());
    // Players go back to the file they belong to: the three fallbacks make up the new user file,
    // while engines.xml keeps its two. The size_t casts give the expected pair the same type as
    // the map's value.
    auto elements = elementsOf("engines_user.xml");
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements["???"], std::make_pair(size_t(6), true));
    EXPECT_EQ(elements["SERVER"], std::make_pair(size_t(12), true));
    EXPECT_EQ(elements["CLIENT"], std::make_pair(size_t(12), true));
    EXPECT_EQ(elementsOf("engines.xml").size(), 2u);

    // What was written is read back without a rating lost.
    GameConfig::cleanup();
    LogCapture log("game.GameConfig");
    GameConfig::initAllEnginesXML();
    EXPECT_EQ(GameConfig::getNumberOfGameEngineInfos(), 5);
    EXPECT_FALSE(log.contains("Wrong hash"));
}

TEST_F(CatalogueFilesTest, RatingsSurviveAGameAndRestart)
{
    twoComputers();
    GameConfig::initAllEnginesXML();
    RefPtr<GameEngineInfo> c2 = GameConfig::getGameEngineInfoByName("C2");
    c2->setRating(1777);
    // The hash covers the rating, so it has to be renewed after setRating; otherwise the stored
    // entry would count as altered by hand at the next start.
    c2->updateHash();
    ASSERT_TRUE(GameConfig::storeAllEngines());
    GameConfig::cleanup();
    GameConfig::initAllEnginesXML();
    EXPECT_EQ(GameConfig::getGameEngineInfoByName("C2")->getRating(), 1777);

    // Renamed by hand in the file: the rating falls back to 800.
    std::string text = read("engines.xml");
    // The hash covers the name as well. Rating and hash stay as stored for C2, so under the name
    // C3 they no longer match. The search includes the quotes, hence four characters.
    text.replace(text.find("\"C2\""), 4, "\"C3\"");
    write("engines.xml", text);
    GameConfig::cleanup();
    GameConfig::initAllEnginesXML();
    EXPECT_EQ(GameConfig::getGameEngineInfoByName("C3")->getRating(), 800);
}

TEST_F(CatalogueFilesTest, IntegritySettingDecidesAboutUnsealedRatings)
{
    twoComputers();
    write("engines_user.xml",
          enginesFile(engine("A", 0, "LOCAL", "rating=\"1650\"") + engine("B", 0, "LOCAL")));
    // With N the unsealed 1650 is replaced by 800 and a message is logged; with Y it is kept
    // silently. Nothing is stored between the passes, so both read the same unsealed file.
    const std::pair<const char*, INT> cases[] = {{"N", 800}, {"Y", 1650}};
    for (const auto& c : cases) {
        GameConfig::cleanup();
        useSettings(std::string("game.ih = ") + c.first + "\n");
        LogCapture log("game.GameConfig");
        GameConfig::initAllEnginesXML();
        EXPECT_EQ(GameConfig::getGameEngineInfoByName("A")->getRating(), c.second) << c.first;
        EXPECT_EQ(log.contains("Wrong hash in game engine: A, rating set to default value: 800"),
                  c.second == 800);
        // Under either setting the loaded entry ends up with a hash that matches the rating it now
        // has.
        EXPECT_TRUE(GameConfig::getGameEngineInfoByName("A")->checkHash(FALSE));
    }
}

TEST_F(CatalogueFilesTest, DamagedEnginesFileEndsTheStartAndIsNeverWritten)
{
    // The text breaks off where the second name's value should start, which is what the expected
    // message reports. C1 before it is complete, yet the load still fails as a whole.
    const std::string damaged = "<engines>" + engine("C1", 40, "COMPUTER") + "<engine name=";
    write("engines.xml", damaged);
    const std::string user = enginesFile(engine("L1", 0, "LOCAL"));
    write("engines_user.xml", user);
    // Caught by hand rather than with EXPECT_THROW because the wording of the reason is checked
    // too.
    try {
        GameConfig::initAllEnginesXML();
        ADD_FAILURE() << "no exception";
    } catch (const utils::CException& e) {
        EXPECT_EQ(e.getReason(),
                  "Error during parsing of the file ./engines.xml: it is damaged at line 1 (attribute value expected)");
    }
    EXPECT_FALSE(GameConfig::isCatalogueLoaded());
    // The exit path still stores: it must not touch a file.
    EXPECT_FALSE(GameConfig::storeAllEngines());
    EXPECT_EQ(read("engines.xml"), damaged);
    EXPECT_EQ(read("engines_user.xml"), user);

    // An empty or absent engines.xml is as fatal as a damaged one, unlike engines_user.xml, whose
    // absence only brings the fallbacks.
    write("engines.xml", "");
    EXPECT_THROW(GameConfig::initAllEnginesXML(), utils::CException);
    ot::io::File("engines.xml").deleteFile();
    EXPECT_THROW(GameConfig::initAllEnginesXML(), utils::CException);
}

TEST_F(CatalogueFilesTest, DamagedUserFileKeepsItsPlayersOnDisk)
{
    twoComputers();
    const std::string damaged = "<engines>" + engine("L1", 0, "LOCAL") + engine("L2", 0, "LOCAL") + "<oops";
    write("engines_user.xml", damaged);
    GameConfig::initAllEnginesXML();
    // Players ahead of the damage are still read, and the missing network players are filled in
    // from the fallbacks. That mix must not replace the user file, or whatever follows the damage
    // would be lost.
    EXPECT_FALSE(GameConfig::getGameEngineInfoByName("L1").isNull());
    EXPECT_FALSE(GameConfig::getGameEngineInfoByName("CLIENT").isNull());
    GameConfig::getGameEngineInfoByName("C1")->setRating(1200);
    GameConfig::getGameEngineInfoByName("C1")->updateHash();
    // False here does not mean that nothing was written: the user file is left alone, but
    // engines.xml is stored, as C1's rating of 1200 after the reload shows.
    EXPECT_FALSE(GameConfig::storeAllEngines());
    EXPECT_EQ(read("engines_user.xml"), damaged);
    GameConfig::cleanup();
    GameConfig::initAllEnginesXML();
    EXPECT_EQ(GameConfig::getGameEngineInfoByName("C1")->getRating(), 1200);
}

TEST_F(CatalogueFilesTest, PluginDirectoriesAddFacesAndPlayers)
{
    twoComputers();
    write("engines_user.xml",
          enginesFile(engine("L1", 0, "LOCAL") + engine("L2", 0, "LOCAL") +
                      engine("SNEAKY", 2, "COMPUTER", "dll_name=\"/tmp/evil.so\"")));
    // One plug-in directory brings only faces and the other only players, so neither part is
    // required. The plain file beside them has to be passed over.
    write("faces/faces.xml", "<faces><face name=\"ROOT\"/></faces>");
    write("plugins/onlyfaces/faces/faces1.xml", "<faces><face name=\"PLUGIN FACE\"/></faces>");
    write("plugins/engine/engines.xml",
          enginesFile(engine("PLUG", 2, "COMPUTER", "dll_name=\"libplug.so\" dll_init_parameter=\"3\"") +
                      engine("ESCAPE", 2, "COMPUTER", "dll_name=\"../x/libplug.so\"")));
    write("plugins/plain.txt", "not a plug-in");

    LogCapture log("game.GameConfig");
    GameConfig::initAllEnginesXML();
    ASSERT_EQ(GameConfig::getNumberOfFaces(), 2);
    EXPECT_EQ(GameConfig::getFace(0)->getName(), "ROOT");
    EXPECT_EQ(GameConfig::getFace(1)->getName(), "PLUGIN FACE");
    // C1, C2, L1, L2, SNEAKY, PLUG and ESCAPE. A player whose library is refused still counts; it
    // merely has no library path.
    EXPECT_EQ(GameConfig::getNumberOfGameEngineInfos(), 7);

    RefPtr<GameEngineInfo> first = GameConfig::getGameEngineInfoByName("C1");
    RefPtr<GameEngineInfo> plug = GameConfig::getGameEngineInfoByName("PLUG");
    // Ids run on across the files: C1 is +0, C2 +1, L1 +2, L2 +3, SNEAKY +4, so the first plug-in
    // player gets +5.
    EXPECT_EQ(plug->getUniqueId(), first->getUniqueId() + 5);
    EXPECT_EQ(plug->getEnginesURL(), "./plugins/engine/engines.xml");
    EXPECT_EQ(plug->getDllName(), "libplug.so");
    EXPECT_EQ(plug->getDllInitParameter(), 3);
    EXPECT_EQ(plug->getDllPath(), "./plugins/engine/libplug.so");
    // A library must lie inside its plug-in's own directory. ESCAPE leaves it through "..", and
    // SNEAKY gives an absolute path from a file that belongs to no plug-in; both get an empty
    // path.
    EXPECT_EQ(GameConfig::getGameEngineInfoByName("ESCAPE")->getDllPath(), "");
    RefPtr<GameEngineInfo> sneaky = GameConfig::getGameEngineInfoByName("SNEAKY");
    EXPECT_EQ(sneaky->getDllPath(), "");
    EXPECT_TRUE(log.contains("plug-in player SNEAKY of ./engines_user.xml is outside a plug-in "
                             "directory"));

    // The refused names stay in their files as the author wrote them.
    ASSERT_TRUE(GameConfig::storeAllEngines());
    EXPECT_NE(read("engines_user.xml").find("dll_name=\"/tmp/evil.so\""), std::string::npos);
    EXPECT_NE(read("plugins/engine/engines.xml").find("dll_name=\"../x/libplug.so\""),
              std::string::npos);
}

// An author seals a plug-in's entry with the catalogue tool: the rating holds
// when the game starts and after it stored the catalogue; the author's layout
// stays; a rating changed by hand afterwards falls back to 800.
TEST_F(CatalogueFilesTest, APluginEntrySealedWithTheToolKeepsItsRating)
{
    twoComputers();
    // The comment, the odd line breaks, the entity and the wrong hash of 5 are there to show that
    // sealing swaps the hash value in place and leaves every other byte alone.
    const std::string entry = "<?xml version=\"1.0\"?>\n<!-- by the author -->\n<engines>\n"
                              "  <engine name=\"THIRD\" description=\"A &amp; B\" sort=\"COMPUTER\"\n"
                              "          hash=\"5\" rating=\"1337\" type=\"2\" dll_name=\"libthird.so\"/>\n"
                              "</engines>\n";
    write("plugins/third/engines.xml", entry);
    write("plugins/other/engines.xml", enginesFile(engine("OTHER", 2, "COMPUTER", "rating=\"1500\"")));
    ASSERT_EQ(seal("plugins/third/engines.xml"), 0);

    // Computes the expected hash independently of the tool, from the decoded description "A & B"
    // rather than the file's "&amp;".
    RefPtr<GameEngineInfo> expected(new GameEngineInfo(2, 1, "THIRD", "A & B", new graphics::Face()));
    expected->setRating(1337);
    expected->updateHash();
    std::string sealed = entry;
    sealed.replace(sealed.find("hash=\"5\""), 8, "hash=\"" + std::to_string(expected->getHash()) + "\"");
    EXPECT_EQ(read("plugins/third/engines.xml"), sealed);

    // The first start reads the tool's seal, the second what the game itself stored. OTHER was
    // never sealed, so its 1500 is 800 in both rounds.
    for (int start = 0; start < 2; ++start) {
        GameConfig::cleanup();
        LogCapture log("game.GameConfig");
        GameConfig::initAllEnginesXML();
        EXPECT_EQ(GameConfig::getGameEngineInfoByName("THIRD")->getRating(), 1337) << start;
        EXPECT_EQ(GameConfig::getGameEngineInfoByName("OTHER")->getRating(), 800) << start;
        EXPECT_FALSE(log.contains("Wrong hash in game engine: THIRD")) << start;
        ASSERT_TRUE(GameConfig::storeAllEngines());
    }

    std::string edited = read("plugins/third/engines.xml");
    // Relies on the store having kept this exact spelling; if it were not found, replace would
    // throw and the test would fail.
    edited.replace(edited.find("rating=\"1337\""), 13, "rating=\"2000\"");
    write("plugins/third/engines.xml", edited);
    GameConfig::cleanup();
    GameConfig::initAllEnginesXML();
    EXPECT_EQ(GameConfig::getGameEngineInfoByName("THIRD")->getRating(), 800);
}

// The tool refuses what the game would not read, and changes nothing then.
TEST_F(CatalogueFilesTest, SealingRefusesAFileTheGameCannotRead)
{
    // The first is cut off inside a tag; the second is well-formed XML but has an unknown sort, so
    // a check of the syntax alone would accept it.
    const std::string cases[] = {"<engines><engine name=\"P\"", enginesFile(engine("P", 2, "NOBODY"))};
    for (const std::string& text : cases) {
        write("engines.xml", text);
        EXPECT_NE(seal("engines.xml"), 0) << text;
        EXPECT_EQ(read("engines.xml"), text);
    }
}

TEST_F(CatalogueFilesTest, FacesFilesAreChosenByNameAndADamagedOneIsSkipped)
{
    twoComputers();
    // Accepted although the case differs, the root is not "faces" and B is nested: the file name
    // decides, and face elements are found at any depth.
    write("faces/Faces2.XML", "<any><face name=\"A\"/><group><face name=\"B\"/></group></any>");
    // Refused because the name does not start with "faces"; the next one because it does not end
    // in ".xml".
    write("faces/myfaces.xml", "<faces><face name=\"NO\"/></faces>");
    write("faces/faces.xml.bak", "<faces><face name=\"NO\"/></faces>");
    write("faces/faces_broken.xml", "<faces><face name=\"C\"/><face");
    // A directory whose name fits the pattern must not upset the load either.
    ot::io::File("faces/faces_dir.xml").mkdirs();

    LogCapture log("game.GameConfig");
    GameConfig::initAllEnginesXML();
    std::set<std::string> names;
    for (int i = 0; i < GameConfig::getNumberOfFaces(); ++i)
        names.insert(GameConfig::getFace(i)->getName());
    EXPECT_TRUE(names.count("A") && names.count("B"));
    EXPECT_FALSE(names.count("NO"));
    // A damaged faces file costs only a log message, while a damaged engines.xml ends the start.
    EXPECT_TRUE(log.contains("Error during parsing of the file ./faces/faces_broken.xml"));
    EXPECT_TRUE(GameConfig::isCatalogueLoaded());
}

TEST_F(CatalogueFilesTest, ShippedCatalogueLoadsWithoutAWarning)
{
    const std::string data = std::string(VORLANE_SOURCE_DIR) + "/data";
    for (const char* file : {"engines.xml", "engines_user.xml", "faces/faces.xml", "vorlane.properties"})
        write(file, read(data + "/" + file));
    useSettings(read("vorlane.properties"));
    // The art generator draws the files of its list; stand-ins will do here.
    std::string list = read(std::string(VORLANE_SOURCE_DIR) + "/tools/artgen/faces-list.txt");
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            write(line, "flc");

    // The captures must exist before init() to see its messages. The check is stricter than the
    // test's name: even an INFO message fails it, and just DEBUG output passes.
    LogCapture config("game.GameConfig");
    LogCapture xml("engines.XMLEngineConfig");
    LogCapture parser("engines.DOMTreeErrorReporter");
    GameConfig::init();
    EXPECT_EQ(config.atLeast(log4cpp::Priority::INFO), std::vector<std::string>{});
    EXPECT_EQ(xml.atLeast(log4cpp::Priority::INFO), std::vector<std::string>{});
    EXPECT_EQ(parser.atLeast(log4cpp::Priority::INFO), std::vector<std::string>{});

    EXPECT_EQ(GameConfig::getStartGameEngineInfo('X')->getName(), "LOCAL FEMALE 01");
    EXPECT_EQ(GameConfig::getStartGameEngineInfo('O')->getName(), "LOCAL FEMALE 02");
    std::map<LONG, int> types;
    int previousSearchRating = 0;
    // The outer loop goes by type because the map need not be in that order. Starting from 0, each
    // search engine's rating must be strictly above the one before.
    for (LONG type = 50; type <= 59; ++type) {
        for (auto& entry : GameConfig::getGameEngineInfoMap())
            if (entry.second->getType() == type) {
                EXPECT_GT(entry.second->getRating(), previousSearchRating);
                previousSearchRating = entry.second->getRating();
            }
    }
    for (auto& entry : GameConfig::getGameEngineInfoMap()) {
        if (entry.second->getSort() != game::COMPUTER)
            continue;
        ++types[entry.second->getType()];
        // 800 is what a broken seal falls back to, so a shipped computer player must not have that
        // rating itself; the two cases could not be told apart.
        EXPECT_NE(entry.second->getRating(), 800) << "sealed ratings survive: "
                                                   << entry.second->getName();
    }
    // A type absent from the catalogue reads as 0 here and fails, just as a duplicate does with 2.
    for (LONG type : {40, 41, 42, 43, 44, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59})
        EXPECT_EQ(types[type], 1) << type;

    // Every face animation the catalogue names is on the art generator's list.
    auto listed = [&](const RefPtr<graphics::Face>& face) {
        for (int slot = 0; slot < 4; ++slot) {
            RefPtr<graphics::AnimationInfo> info = face->getAnimationInfo(slot);
            EXPECT_FALSE(info->isFallback()) << face->getName() << " " << info->getFileName();
        }
    };
    for (auto& entry : GameConfig::getGameEngineInfoMap())
        listed(entry.second->getFace());
    for (int i = 0; i < GameConfig::getNumberOfFaces(); ++i)
        listed(GameConfig::getFace(i));
    // Keeps the loop above from passing on an empty or nearly empty list of faces.
    EXPECT_GE(GameConfig::getNumberOfFaces(), 8);
}

TEST_F(CatalogueFilesTest, DamagedPluginFileEndsTheStart)
{
    twoComputers();
    // Damage in a plug-in's engines.xml is treated like damage in the main one: it stops the whole
    // start, not just that plug-in.
    write("plugins/broken/engines.xml", "<engines><engine name=\"P\"");
    try {
        GameConfig::initAllEnginesXML();
        ADD_FAILURE() << "no exception";
    } catch (const utils::CException& e) {
        EXPECT_EQ(e.getReason(),
                  "Error during parsing of the file ./plugins/broken/engines.xml: it is damaged at line 1 (whitespace "
                  "expected)");
    }
    EXPECT_FALSE(GameConfig::storeAllEngines());
}

TEST_F(CatalogueFilesTest, AFailedStartUpStoresNoSettings)
{
    // Settings that a store after a normal start could well rewrite, so an unchanged file shows
    // that none took place.
    const std::string settings = "server.port = 80\ngame.start.engineNameX = SOMEONE\n";
    useSettings(settings);
    write("engines.xml", "<engines><engine name=\"HALF");
    EXPECT_THROW(GameConfig::init(), utils::CException);
    // Both stores are called as on the way out of the program. After a failed init() they must
    // neither change the settings nor create a user file with fallback players.
    GameConfig::storeAllEngines();
    GameConfig::store();
    EXPECT_EQ(read("vorlane.properties"), settings);
    EXPECT_FALSE(ot::io::File("engines_user.xml").exists());
}
