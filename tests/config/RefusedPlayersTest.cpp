// Catalogues the start cannot take whole: a start player refused for one bad
// value stays the settings' choice and is told, and every catalogue that is
// not read says whether it is missing, unreadable or damaged, and where.
#include <sys/stat.h>

#include <filesystem>

#include "ConfigFixture.h"
#include "game/GameEngineInfo.h"
#include "game/ResourceBundle.h"

using game::GameEngineInfo;

namespace {

// Two well-formed computer players, so the catalogue still holds someone to play a side when ANNA
// is refused. C2 also serves as the player chosen by hand.
const char* const ENGINES = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<engines>"
                            "<engine name=\"C1\" description=\"A\" sort=\"COMPUTER\" type=\"40\"><face/></engine>"
                            "<engine name=\"C2\" description=\"B\" sort=\"COMPUTER\" type=\"50\"><face/></engine>"
                            "</engines>\n";

// The attributes go into ANNA's element verbatim and must include the type, since the template
// gives her none. BERT and CARL stay valid whatever is passed, so one bad value in the file can be
// told apart from a file that is bad as a whole.
std::string users(const std::string& annaAttributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<engines>"
           "<engine name=\"ANNA\" description=\"A\" sort=\"LOCAL\" " +
           annaAttributes +
           "><face/></engine>"
           "<engine name=\"BERT\" description=\"B\" sort=\"LOCAL\" type=\"0\"><face/></engine>"
           "<engine name=\"CARL\" description=\"C\" sort=\"LOCAL\" type=\"0\"><face/></engine>"
           "</engines>\n";
}

class RefusedPlayersTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        // The texts are cut down to one capital word and the arguments, so an expected string
        // shows both which message was picked and in what order its arguments were filled in. The
        // file has to be there before the bundle that names it is created.
        write("messages_en.properties", "io.playerrefused = REFUSED %s OF %s: %s\n"
                                        "io.cataloguedamaged = DAMAGED %s\n"
                                        "io.cataloguedamagedat = DAMAGED %s AT %d\n"
                                        "io.cataloguenotread = UNREADABLE %s: %s\n");
        applicationResourceBundle = new game::ResourceBundle("./messages", "en");
        write("engines.xml", ENGINES);
    }
    void TearDown() override
    {
        // The bundle is global and belongs to this fixture's texts, so it is dropped before the
        // base class takes its own set-up down.
        applicationResourceBundle = nullptr;
        ConfigFixture::TearDown();
    }
    void start(const std::string& settings)
    {
        // Tests call this several times in one run, so the state of the start before is cleared
        // first. The settings must be in place before load(), and the catalogues come last, when
        // the names of the start players are already known.
        GameConfig::cleanup();
        useSettings(settings);
        GameConfig::load();
        GameConfig::initAllEnginesXML();
    }
    // What a failed start says about engines.xml.
    std::string startFailure()
    {
        GameConfig::cleanup();
        GameConfig::load();
        try {
            GameConfig::initAllEnginesXML();
        } catch (const utils::CException& e) {
            return e.getReason();
        }
        // This text equals none of the expected reasons, so a start that wrongly succeeds shows up
        // as a failed comparison.
        return "(no failure)";
    }
};

} // namespace

TEST_F(RefusedPlayersTest, AStartPlayerRefusedForOneValueKeepsItsPlaceInTheSettingsAndIsTold)
{
    // Each row has one bad value; where rating or hash is at fault, the type is a valid 0. The two
    // long numbers lie outside 32 bits: -2147483649 is one below the smallest value. The last row
    // shows that a trailing blank is not trimmed from a number but makes it refused.
    struct Case {
        const char* attributes;
        const char* refused;
    } cases[] = {
        {"type=\"forty\"", "type=forty"},
        {"type=\"99999999999\"", "type=99999999999"},
        {"type=\"-2147483649\"", "type=-2147483649"},
        {"type=\"0\" rating=\"abc\"", "rating=abc"},
        {"type=\"0\" rating=\"800\" hash=\"0x1F\"", "hash=0x1F"},
        {"type=\"0 \"", "type=0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        write("engines_user.xml", users(c.attributes));
        start("game.start.engineNameX = ANNA\ngame.start.engineNameO = BERT\n");
        // The refused player is not in the catalogue at all, although the settings name it.
        EXPECT_TRUE(GameConfig::getGameEngineInfoByName("ANNA").isNull());
        // A stand-in plays X this time; the strip names the player, the file
        // and the value.
        ot::RefPtr<GameEngineInfo> x = GameConfig::getStartGameEngineInfo('X');
        ASSERT_FALSE(x.isNull());
        EXPECT_NE(x->getName(), "ANNA");
        EXPECT_EQ(GameConfig::getStartGameEngineInfo('O')->getName(), "BERT");
        EXPECT_TRUE(GameConfig::isStartPlayerStandIn('X'));
        EXPECT_FALSE(GameConfig::isStartPlayerStandIn('O'));
        // Only side X named a refused player, so there is one message and none for BERT.
        std::vector<String> told = GameConfig::getRefusedStartPlayerMessages();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], std::string("REFUSED ANNA OF ./engines_user.xml: ") + c.refused);

        GameConfig::store();
        const std::string settings = read("vorlane.properties");
        EXPECT_NE(settings.find("game.start.engineNameX = ANNA\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("game.start.engineNameO = BERT\n"), std::string::npos) << settings;
        // The refused element stays in the file with its value.
        GameConfig::storeAllEngines();
        // The part after "=" is searched for together with its quotes. For "type=0 " that is "0 "
        // with the blank, which the plain "0" of BERT and CARL cannot match.
        const std::string value = std::string(c.refused).substr(std::string(c.refused).find('=') + 1);
        EXPECT_NE(read("engines_user.xml").find("\"" + value + "\""), std::string::npos);
    }
}

TEST_F(RefusedPlayersTest, AnotherPlayerChosenForTheSideIsStoredAsUsual)
{
    write("engines_user.xml", users("type=\"forty\""));
    start("game.start.engineNameX = BERT\ngame.start.engineNameO = ANNA\n");
    EXPECT_TRUE(GameConfig::isStartPlayerStandIn('O'));
    GameConfig::setStartGameEngineInfoId('O', GameConfig::getGameEngineInfoByName("C2")->getUniqueId());
    EXPECT_FALSE(GameConfig::isStartPlayerStandIn('O'));
    GameConfig::store();
    EXPECT_NE(read("vorlane.properties").find("game.start.engineNameO = C2\n"), std::string::npos);
    EXPECT_NE(read("vorlane.properties").find("game.start.engineNameX = BERT\n"), std::string::npos);
}

TEST_F(RefusedPlayersTest, ARefusedPlayerThatIsNoStartPlayerChangesNothing)
{
    // ANNA is refused here as well, but neither side asks for her, so there is nothing to tell.
    write("engines_user.xml", users("type=\"forty\""));
    start("game.start.engineNameX = BERT\ngame.start.engineNameO = CARL\n");
    EXPECT_TRUE(GameConfig::getRefusedStartPlayerMessages().empty());
    // A name missing from the catalogue is no refused player: the stand-in
    // is stored, as before.
    start("game.start.engineNameX = BERT\ngame.start.engineNameO = NOBODY\n");
    EXPECT_TRUE(GameConfig::getRefusedStartPlayerMessages().empty());
    EXPECT_FALSE(GameConfig::isStartPlayerStandIn('O'));
    GameConfig::store();
    EXPECT_EQ(read("vorlane.properties").find("NOBODY"), std::string::npos);
    // Mended, the player is back and nothing is told.
    write("engines_user.xml", users("type=\"0\""));
    start("game.start.engineNameX = ANNA\ngame.start.engineNameO = BERT\n");
    EXPECT_EQ(GameConfig::getStartGameEngineInfo('X')->getName(), "ANNA");
    EXPECT_TRUE(GameConfig::getRefusedStartPlayerMessages().empty());
}

TEST_F(RefusedPlayersTest, AUserCatalogueNotReadSaysWhy)
{
    // The lambdas capture nothing and so convert to plain function pointers. Each one builds its
    // own form of the unreadable file.
    struct Case {
        const char* name;
        void (*make)();
        const char* told;
    } cases[] = {
        {"a folder in its place", [] { std::filesystem::create_directory("engines_user.xml"); },
         "UNREADABLE ./engines_user.xml: is a directory"},
        {"damaged at line 3",
         [] { write("engines_user.xml", "<?xml version=\"1.0\"?>\n<engines>\n<engine name=\"A\"<\n</engines>\n"); },
         "DAMAGED ./engines_user.xml AT 3"},
        {"empty", [] { write("engines_user.xml", ""); }, "DAMAGED ./engines_user.xml AT 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a folder, which a plain write could not replace;
        // remove_all takes files and folders and accepts that nothing is there.
        std::filesystem::remove_all("engines_user.xml");
        c.make();
        start("");
        // A user catalogue that cannot be read does not stop the start: start() returns, and the
        // file and the reason are asked for afterwards.
        EXPECT_EQ(GameConfig::getDamagedEnginesFile(), "./engines_user.xml");
        EXPECT_EQ(GameConfig::getDamagedEnginesMessage(), c.told);
    }
}

TEST_F(RefusedPlayersTest, AnEnginesFileTheStartCannotDoWithoutSaysWhy)
{
    // The user catalogue is valid throughout, so each failure below comes from the file under
    // test.
    write("engines_user.xml", users("type=\"0\""));
    std::filesystem::remove("engines.xml");
    EXPECT_EQ(startFailure(), "the file ./engines.xml is missing");
    std::filesystem::create_directory("engines.xml");
    EXPECT_EQ(startFailure(), "the file ./engines.xml cannot be read (is a directory)");
    std::filesystem::remove("engines.xml");
    write("engines.xml", "<?xml version=\"1.0\"?>\n<engines>\n\n<engine name=\"A\"></engin>\n</engines>\n");
    const std::string damaged = startFailure();
    // rfind with position 0 tests for a prefix only. The parser's own wording follows the bracket
    // and is left open.
    EXPECT_EQ(damaged.rfind("Error during parsing of the file ./engines.xml: it is damaged at line 4 (", 0), 0u)
        << damaged;
    // A plug-in's catalogue likewise.
    write("engines.xml", ENGINES);
    // engines.xml is whole again by now, so the start gets past it and fails at the plug-in's
    // file.
    write("plugins/p/engines.xml", "<engines><engine");
    const std::string plugin = startFailure();
    EXPECT_EQ(plugin.rfind("Error during parsing of the file ./plugins/p/engines.xml: it is damaged at line 1", 0), 0u)
        << plugin;
}
