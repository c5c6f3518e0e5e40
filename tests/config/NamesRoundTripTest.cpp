// Names and texts that reach the catalogue and the settings from the
// keyboard or from a network peer: what the game writes reads back the same,
// with the player's rating, and one odd text keeps no file from being written.
#include "ConfigFixture.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/Face.h"
#include "ot/io/FileIO.h"

using game::GameEngineInfo;
using game::Properties;
using ot::RefPtr;

namespace {

struct Named {
    const char* what;
    std::string text;
    std::string kept; // the name as the player has it from then on
};

// Joins the part the given number of times; 300 four-byte emoji make 1200 bytes, more than the
// 1000 characters of the plain row.
std::string repeated(const std::string& part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

std::vector<Named> oddNames()
{
    // Bytes that are not valid UTF-8 become one question mark each, so the cut sequence gives two
    // and the surrogate three. U+FFFE is well formed but not allowed in XML, and its three bytes
    // give a single one. Each line break character becomes a blank, a tab stays, and blanks at the
    // ends go.
    return {
        {"XML specials", "A&B <\"x'> ]]>", "A&B <\"x'> ]]>"},
        {"tab", "A\tB", "A\tB"},
        {"line feed", "A\nB", "A B"},
        {"carriage return and line feed", "A\r\nB", "A  B"},
        {"control character", "A\001B", "A?B"},
        {"escape sequence", "A\033[31mB", "A?[31mB"},
        {"form feed at the end", "AB\f", "AB?"},
        {"delete", "A\177B", "A\177B"},
        {"C1 control", "A\302\205B", "A\302\205B"},
        {"outside the BMP", "A\360\237\230\200B", "A\360\237\230\200B"},
        {"combining mark", "e\xCC\x81", "e\xCC\x81"},
        {"U+FFFE", "A\357\277\276B", "A?B"},
        {"U+FFFF", "A\357\277\277B", "A?B"},
        {"bytes that are not UTF-8", "A\377\376B", "A??B"},
        {"a cut sequence", "A\xE2\x82", "A??"},
        {"a surrogate in UTF-8", "A\355\240\200B", "A???B"},
        {"blanks around", "  A  ", "A"},
        {"1000 characters", std::string(1000, 'N'), std::string(1000, 'N')},
        {"300 emoji", repeated("\xF0\x9F\x98\x80", 300), repeated("\xF0\x9F\x98\x80", 300)},
        {"settings specials", "a=b#c:d\\e!", "a=b#c:d\\e!"},
    };
}

// ANNA is the local player to be renamed, and NET the opponent whose remote texts and face are
// changed. The tests write this anew for each case, so no name from an earlier case remains.
const char* const USERS = "<engines><engine name=\"ANNA\" description=\"d\" sort=\"LOCAL\" type=\"0\"/>"
                          "<engine name=\"NET\" description=\"R\" sort=\"INTERNET\" type=\"1\" remote_name=\"r\" "
                          "remote_description=\"r\"><face name=\"f\" description=\"g\"/></engine></engines>";

class NamesRoundTripTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        write("engines.xml",
              "<engines><engine name=\"C1\" description=\"A\" sort=\"COMPUTER\" type=\"40\"/></engines>");
    }

    // Uses EXPECT because ASSERT needs a function that returns nothing. Callers therefore have to
    // test the result for null before using it.
    static RefPtr<GameEngineInfo> player(const std::string& name)
    {
        RefPtr<GameEngineInfo> info = GameConfig::getGameEngineInfoByName(name);
        EXPECT_FALSE(info.isNull()) << name << " in " << read("engines_user.xml");
        return info;
    }

    // Behaves like leaving the game and starting it again: the catalogue in memory is dropped and
    // read from the files. The ASSERT ends only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    static void restart()
    {
        GameConfig::cleanup();
        GameConfig::initAllEnginesXML();
        ASSERT_EQ(GameConfig::getDamagedEnginesFile(), "");
    }
};

} // namespace

TEST_F(NamesRoundTripTest, OddNamesAreWrittenAndReadBackWithTheirRatings)
{
    for (const Named& c : oddNames()) {
        SCOPED_TRACE(c.what);
        write("engines_user.xml", USERS);
        ASSERT_NO_FATAL_FAILURE(restart());
        // Renamed by the player; the network opponent's texts as a peer sent them.
        RefPtr<GameEngineInfo> anna = player("ANNA");
        ASSERT_FALSE(anna.isNull());
        anna->setName(c.text);
        anna->setDescription(c.text);
        anna->setRating(1234);
        // Comes after the name, text and rating are set, since a hash made earlier would no longer
        // match them.
        anna->updateHash();
        // The name is brought into its lasting form when it is set, not only when it is written or
        // read.
        EXPECT_EQ(anna->getName(), c.kept);
        RefPtr<GameEngineInfo> net = player("NET");
        ASSERT_FALSE(net.isNull());
        net->setRemoteName(c.text);
        net->setRemoteDescription(c.text);
        net->getFace()->setName(c.text);
        net->getFace()->setDescription(c.text);
        net->setRating(999);
        net->updateHash();
        // Collect what could not be saved and why, so that a failure can print the first reason.
        std::vector<String> unsaved, reasons;
        EXPECT_TRUE(GameConfig::storeAllEngines(&unsaved, &reasons)) << (reasons.empty() ? "" : reasons[0]);
        // The name also goes into the settings file, where other characters than in XML are
        // special, such as the equals sign, the hash sign and the backslash.
        Properties::setGlobalString("game.start.engineNameX", anna->getName());
        EXPECT_TRUE(applicationProperties->store());

        ASSERT_NO_FATAL_FAILURE(restart());
        RefPtr<GameEngineInfo> again = player(c.kept);
        // player() has already recorded a failure if the name was not found; this only keeps the
        // checks from using a null reference.
        if (again) {
            EXPECT_EQ(again->getRating(), 1234);
            EXPECT_EQ(again->getDescription(), c.kept);
        }
        RefPtr<GameEngineInfo> netAgain = player("NET");
        ASSERT_FALSE(netAgain.isNull());
        EXPECT_EQ(netAgain->getRemoteName(), c.kept);
        EXPECT_EQ(netAgain->getRating(), 999);
        EXPECT_TRUE(ot::io::isValidUtf8(netAgain->getFace()->getName()));
        // Replaces the settings in memory with a fresh reading of the file, so the next check sees
        // what store() wrote.
        applicationProperties = new game::Properties("./vorlane.properties");
        EXPECT_EQ(Properties::getGlobalString("game.start.engineNameX", ""), c.kept);
    }
}

// Names alike to the eye stay two players, each with its own rating.
TEST_F(NamesRoundTripTest, NamesThatDifferOnlyInCaseOrNormalisationStayTwoPlayers)
{
    // Apart from the pair that differs in case, each pair puts a single character beside its
    // decomposed spelling, such as U+00E9 beside an e with a combining accent. They look alike but
    // differ in their bytes.
    const std::pair<std::string, std::string> pairs[] = {
        {"ANNA", "anna"}, {"\xC3\xA9", "e\xCC\x81"}, {"\xC3\x85", "A\xCC\x8A"}, {"\xEF\xAC\x81", "fi"}};
    for (const auto& [one, other] : pairs) {
        SCOPED_TRACE(one);
        write("engines_user.xml", USERS);
        ASSERT_NO_FATAL_FAILURE(restart());
        RefPtr<GameEngineInfo> first = player("ANNA");
        ASSERT_FALSE(first.isNull());
        first->setName(one);
        first->setRating(1001);
        first->updateHash();
        RefPtr<GameEngineInfo> second(new GameEngineInfo(0, 0, other, "d", new graphics::Face()));
        // Puts the second player into the same file as the first, so both names have to stand side
        // by side there.
        second->setEnginesURL("./engines_user.xml");
        second->setRating(1002);
        second->updateHash();
        GameConfig::addGameEngineInfo(second);
        EXPECT_TRUE(GameConfig::storeAllEngines());
        ASSERT_NO_FATAL_FAILURE(restart());
        RefPtr<GameEngineInfo> a = player(one), b = player(other);
        ASSERT_TRUE(a && b);
        // The different ratings show which entry was found: a look-up that took both names for one
        // would give the same number twice.
        EXPECT_EQ(a->getRating(), 1001);
        EXPECT_EQ(b->getRating(), 1002);
    }
}
