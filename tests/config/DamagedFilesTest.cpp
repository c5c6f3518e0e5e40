// Damaged and hostile catalogue and faces files: each is refused with a log
// line or a message, costs little memory, and what the player had stays on
// disk as it was.
#include <sys/stat.h>

#include <cstdio>
#include <map>

#include "ConfigFixture.h"
#include "FileSizeLimit.h"
#include "HostileXml.h"
#include "LogCapture.h"
#include "PeakMemory.h"
#include "engines/XMLEngineConfig.h"
#include "game/GameEngineInfo.h"
#include "game/ResourceBundle.h"
#include "graphics/faces/Face.h"

using game::GameEngineInfo;
using ot::RefPtr;

namespace {

const char* const ENGINES =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<engines>"
    "<engine name=\"C1\" description=\"A\" sort=\"COMPUTER\" type=\"40\"><face/></engine>"
    "<engine name=\"C2\" description=\"B\" sort=\"COMPUTER\" type=\"50\"><face/></engine>"
    "</engines>\n";

// The damaged variants are cut from this text, which must keep both ANNA and the closing engines
// tag: damagedUserFiles searches for them without checking that they were found.
const char* const USERS =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<engines>"
    "<engine name=\"ANNA\" description=\"A\" sort=\"LOCAL\" type=\"0\"><face/></engine>"
    "<engine name=\"BERT\" description=\"B\" sort=\"LOCAL\" type=\"0\"><face/></engine>"
    "</engines>\n";

// Names the two players of USERS, so a test can tell whether the player's own choice survives a
// run in which neither could be loaded.
const char* const SETTINGS = "game.start.engineNameX = ANNA\ngame.start.engineNameO = BERT\n";

struct Variant {
    const char* name;
    std::string text;
};

// Damaged forms of the user catalogue, each a file the reader cannot take.
std::vector<Variant> damagedUserFiles()
{
    std::string users = USERS;
    std::string flipped = users;
    // Offset 3 is the first n of the closing tag. Flipping bit 0x20 turns 0x6E into 0x4E, giving
    // </eNgines>, which no longer matches the opening tag.
    flipped[flipped.find("</engines>") + 3] ^= 0x20;
    std::string badUtf8 = users;
    // 0xC3 opens a two-byte UTF-8 character, but 0x28 is no continuation byte, so the sequence is
    // invalid.
    badUtf8.replace(badUtf8.find("ANNA"), 1, "\xC3\x28");
    return {
        {"empty", ""},
        {"truncated", users.substr(0, users.size() / 2)},
        {"flipped", flipped},
        {"bad UTF-8", badUtf8},
        {"entity bomb", entityBomb("engines", "engine")},
        {"external entity", externalEntity("engines", "engine")},
        {"harmless DOCTYPE", "<?xml version=\"1.0\"?><!DOCTYPE engines><engines/>"},
    };
}

class DamagedFilesTest : public ConfigFixture {
protected:
    // The base class goes first because it enters the scratch directory that the files are written
    // to. The messages file must exist before the bundle is made from it. No user catalogue is
    // written, so each test decides whether there is one.
    void SetUp() override
    {
        ConfigFixture::SetUp();
        write("messages_en.properties", "io.cataloguedamaged = %s IS DAMAGED, NOT SAVED\n");
        applicationResourceBundle = new game::ResourceBundle("./messages", "en");
        write("engines.xml", ENGINES);
    }
    void TearDown() override
    {
        applicationResourceBundle = nullptr;
        ConfigFixture::TearDown();
    }
};

} // namespace

TEST_F(DamagedFilesTest, ADamagedUserCatalogueIsToldAndNeitherItNorTheStartPlayersAreWritten)
{
    for (const Variant& v : damagedUserFiles()) {
        SCOPED_TRACE(v.name);
        GameConfig::cleanup();
        write("engines_user.xml", v.text);
        useSettings(SETTINGS);
        GameConfig::load();
        // Reset just before the read, so the peak covers loading this variant and not the rounds
        // before it.
        resetPeakMemory();
        GameConfig::initAllEnginesXML();
        EXPECT_LT(peakMemoryMb(), 300);
        EXPECT_EQ(GameConfig::getDamagedEnginesFile(), "./engines_user.xml");
        EXPECT_EQ(GameConfig::getDamagedEnginesMessage(), "./engines_user.xml IS DAMAGED, NOT SAVED");
        // The fallback players stand in for this run only.
        EXPECT_FALSE(GameConfig::getGameEngineInfoByName("???").isNull());

        // Both stores run as at the end of a session. The damaged file must come through byte for
        // byte, so that it can still be repaired by hand.
        GameConfig::storeAllEngines();
        GameConfig::store();
        EXPECT_EQ(read("engines_user.xml"), v.text);
        EXPECT_NE(read("vorlane.properties").find("game.start.engineNameX = ANNA"), std::string::npos);
        EXPECT_NE(read("vorlane.properties").find("game.start.engineNameO = BERT"), std::string::npos);
    }

    // Repaired, the player's own start players are back and written again.
    GameConfig::cleanup();
    write("engines_user.xml", USERS);
    // useSettings is not called again: the settings are those left by the last round, so finding
    // ANNA below shows that the names outlasted the damage.
    GameConfig::load();
    GameConfig::initAllEnginesXML();
    EXPECT_EQ(GameConfig::getDamagedEnginesFile(), "");
    EXPECT_EQ(GameConfig::getDamagedEnginesMessage(), "");
    EXPECT_EQ(GameConfig::getStartGameEngineInfo('X')->getName(), "ANNA");
    GameConfig::getStartGameEngineInfo('X')->setRating(1234);
    // The hash is computed over the rating too, so it has to be renewed after each change of
    // rating, or the stored pair would fail the check at the next start.
    GameConfig::getStartGameEngineInfo('X')->updateHash();
    EXPECT_TRUE(GameConfig::storeAllEngines());
    EXPECT_NE(read("engines_user.xml").find("1234"), std::string::npos);
}

TEST_F(DamagedFilesTest, AMissingUserCatalogueIsNoDamage)
{
    // SetUp writes engines.xml only, so this is a start without a user catalogue, which must not
    // be reported like an unreadable one.
    GameConfig::initAllEnginesXML();
    EXPECT_EQ(GameConfig::getDamagedEnginesFile(), "");
    EXPECT_EQ(GameConfig::getDamagedEnginesMessage(), "");
}

// Every DOCTYPE is refused as the scanner meets it, so no entity grows.
TEST_F(DamagedFilesTest, EveryCatalogueAndFacesFileRefusesADoctypeCheaply)
{
    // The same text goes to both readers, the one for catalogues and the one for faces. The UTF-16
    // case spells the DOCTYPE in two-byte characters, so a plain search for its ASCII bytes would
    // miss it.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"entity bomb", entityBomb("engines", "engine")},
        {"external entity", externalEntity("engines", "engine")},
        {"harmless", "<?xml version=\"1.0\"?><!DOCTYPE engines><engines><engine name=\"X\" "
                     "sort=\"LOCAL\" type=\"0\"/></engines>"},
        {"UTF-16", std::string("\xFF\xFE<\0!\0D\0O\0C\0T\0Y\0P\0E\0 \0e\0>\0<\0e\0/\0>\0", 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("hostile.xml", c.text);
        LogCapture log("engines.DOMTreeErrorReporter");
        resetPeakMemory();
        game::GameEngineInfoMap map;
        // A refusal shows in two ways: a result other than 0 and a container left empty, with no
        // player or face taken from a refused file.
        EXPECT_NE(engines::XMLEngineConfig::initializeAll("hostile.xml", map), 0);
        EXPECT_TRUE(map.empty());
        game::FaceVector faces;
        EXPECT_NE(engines::XMLEngineConfig::initializeAllFaces("hostile.xml", faces), 0);
        EXPECT_TRUE(faces.empty());
        EXPECT_LT(peakMemoryMb(), 300);
        EXPECT_TRUE(log.contains("Fatal Error at file:")) << c.name;
        EXPECT_EQ(read("hostile.xml"), c.text);
    }

    // The computer players' file with a DOCTYPE ends the start and stays.
    const std::string bomb = entityBomb("engines", "engine");
    write("engines.xml", bomb);
    resetPeakMemory();
    EXPECT_THROW(GameConfig::initAllEnginesXML(), utils::CException);
    EXPECT_LT(peakMemoryMb(), 300);
    EXPECT_EQ(GameConfig::storeAllEngines(), FALSE);
    EXPECT_EQ(read("engines.xml"), bomb);
}

// A value the program cannot hold skips its player with a log line, and the
// element is written back exactly as it was; its neighbours go on as usual.
TEST_F(DamagedFilesTest, OutOfRangeCatalogueValuesSkipTheEntryAndAreNeverRewritten)
{
    // The attributes that make up the odd element, and the name=value text its log line must show.
    // The numbers lie just outside 32 bits, such as 2147483648, one above the maximum, or are no
    // plain whole numbers, such as 40x and 9e9. A name of one blank counts as no name.
    struct Case {
        std::map<std::string, std::string> attributes;
        const char* refused;
    } cases[] = {
        {{{"sort", "COMPUTER"}, {"type", "FORTY"}}, "type=FORTY"},
        {{{"sort", "COMPUTER"}, {"type", "2147483648"}}, "type=2147483648"},
        {{{"sort", "COMPUTER"}, {"type", "40x"}}, "type=40x"},
        {{{"sort", "COMPUTER"}, {"type", ""}}, "type="},
        {{{"sort", "MACHINE"}, {"type", "40"}}, "sort=MACHINE"},
        {{{"sort", "COMPUTER"}, {"type", "40"}, {"rating", "99999999999"}}, "rating=99999999999"},
        {{{"sort", "COMPUTER"}, {"type", "40"}, {"hash", "-2147483649"}}, "hash=-2147483649"},
        {{{"sort", "INTERNET"}, {"type", "1"}, {"port", "9e9"}}, "port=9e9"},
        {{{"sort", "COMPUTER"}, {"type", "40"}, {"name", " "}}, "name= "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        GameConfig::cleanup();
        // In the writer's order of attributes, so the text must come back as it is.
        std::map<std::string, std::string> attributes = c.attributes;
        // insert leaves an existing key alone, so the case that brings its own blank name keeps it
        // and the others become ODD.
        attributes.insert({"name", "ODD"});
        attributes["description"] = "D";
        std::string odd = "<engine";
        // The map yields its keys alphabetically, for example description, name, sort, type.
        for (const auto& a : attributes)
            odd += " " + a.first + "=\"" + a.second + "\"";
        odd += "><face name=\"F\"/></engine>";
        // The odd element stands between C1 and C2, so finding C2 shows that reading goes on after
        // a skipped player.
        write("engines.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<engines>") +
                                 "<engine name=\"C1\" description=\"A\" sort=\"COMPUTER\" type=\"40\"><face/></engine>" +
                                 odd +
                                 "<engine name=\"C2\" description=\"B\" sort=\"COMPUTER\" type=\"50\"><face/></engine>"
                                 "</engines>\n");
        write("engines_user.xml", USERS);
        LogCapture log("engines.XMLEngineConfig");
        GameConfig::initAllEnginesXML();
        EXPECT_TRUE(GameConfig::getGameEngineInfoByName("ODD").isNull());
        EXPECT_TRUE(GameConfig::getGameEngineInfoByName("").isNull());
        // C1 and C2 from this file plus ANNA and BERT from the user catalogue.
        EXPECT_EQ(GameConfig::getNumberOfGameEngineInfos(), 4);
        EXPECT_EQ(log.count(std::string("refused value ") + c.refused + ", the engine is skipped"), 1)
            << ::testing::PrintToString(log.lines());

        // Changing a neighbour gives the store something to write. The new rating in the file then
        // proves that it was rewritten, so the odd element found there is not merely the old text.
        GameConfig::getGameEngineInfoByName("C1")->setRating(1111);
        GameConfig::getGameEngineInfoByName("C1")->updateHash();
        EXPECT_TRUE(GameConfig::storeAllEngines());
        const std::string written = read("engines.xml");
        EXPECT_NE(written.find(odd), std::string::npos) << written;
        EXPECT_NE(written.find("rating=\"1111\""), std::string::npos);
        EXPECT_EQ(read("engines_user.xml").find("ODD"), std::string::npos);
    }
}

// A full disk at the end of a game: the files stay as they were, and the
// files whose players' changes are lost are named for the message strip.
TEST_F(DamagedFilesTest, AFullDiskKeepsTheFilesAndNamesTheUnsavedOnes)
{
    write("engines_user.xml", USERS);
    GameConfig::initAllEnginesXML();
    GameConfig::getGameEngineInfoByName("C1")->setRating(1500);
    GameConfig::getGameEngineInfoByName("C1")->updateHash();
    std::vector<String> unsaved;
    {
        // Stands in for the full disk and ends with the block, so the checks below and the second
        // half run without it.
        FileSizeLimit limit(64);
        EXPECT_FALSE(GameConfig::storeAllEngines(&unsaved));
    }
    // Both files are named, though the test changes only C1, a player of engines.xml.
    EXPECT_EQ(unsaved, (std::vector<String>{"./engines.xml", "./engines_user.xml"}));
    EXPECT_EQ(read("engines.xml"), ENGINES);
    EXPECT_EQ(read("engines_user.xml"), USERS);
    // The four are the two catalogues, vorlane.properties and messages_en.properties. A fifth
    // entry would be a half-written file left behind.
    EXPECT_EQ(ot::io::File(".").list().size(), 4u) << "no temporary left";

    // The damaged file known since the start is not named again.
    unsaved.clear();
    GameConfig::cleanup();
    write("engines_user.xml", "<engines");
    GameConfig::initAllEnginesXML();
    // The result is still FALSE because of the damaged catalogue, but the list stays empty: its
    // player was already told at the start.
    EXPECT_FALSE(GameConfig::storeAllEngines(&unsaved));
    EXPECT_TRUE(unsaved.empty());
}

// A FIFO in place of a catalogue file is refused at once, never waited on.
TEST_F(DamagedFilesTest, AFifoInPlaceOfACatalogueFileIsNotWaitedOn)
{
    // Opening a FIFO to read normally blocks until someone opens it to write. Nobody does here, so
    // a plain open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo("engines_user.xml", 0644), 0);
    GameConfig::initAllEnginesXML();
    EXPECT_EQ(GameConfig::getDamagedEnginesFile(), "./engines_user.xml");
    EXPECT_FALSE(GameConfig::storeAllEngines());

    GameConfig::cleanup();
    // mkfifo fails on a path that exists, and SetUp has already put a regular file here.
    std::remove("engines.xml");
    ASSERT_EQ(mkfifo("engines.xml", 0644), 0);
    EXPECT_THROW(GameConfig::initAllEnginesXML(), utils::CException);
    struct stat st;
    ASSERT_EQ(stat("engines.xml", &st), 0);
    // The FIFO must still be there after the failed start, not replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
