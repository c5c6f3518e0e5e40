// What the catalogue writer writes, its reader takes back: in UTF-8 whatever
// the file declared, with the players and ratings meant; a file the player
// made read-only is kept and named.
#include <iconv.h>
#include <unistd.h>

#include <functional>
#include <sys/stat.h>

#include "ConfigFixture.h"
#include "LogCapture.h"
#include "engines/XMLEngineConfig.h"
#include "game/GameEngineInfo.h"
#include "game/ResourceBundle.h"
#include "ot/io/FileIO.h"

using game::GameEngineInfo;
using ot::RefPtr;

namespace {

const char* const ENGINES = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<engines>"
                            "<engine name=\"C1\" description=\"A\" sort=\"COMPUTER\" type=\"40\"/></engines>\n";

// The user catalogue with one player, in the form given.
std::string users(const std::string& declaration, const std::string& name)
{
    return declaration + "<engines><engine name=\"" + name +
           "\" description=\"d\" sort=\"LOCAL\" type=\"0\"><face name=\"f\"/></engine></engines>\n";
}

// UTF-16 little-endian with a byte-order mark, from ASCII text.
std::string utf16le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The text in another encoding, by the C library's converter.
std::string encode(const std::string& utf8, const char* encoding)
{
    iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* to = &out[0];
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return std::string();
    out.resize(out.size() - outLeft);
    return out;
}

struct Encoded {
    const char* name;
    std::string file;
    std::string player; // the name as the reader gives it, in UTF-8
};

std::vector<Encoded> encodedFiles()
{
    return {
        // The fuzzer's finding: written back in UTF-7, "=" and quotes became
        // "+AD0-" and "+ACI-", which the next start refused.
        {"UTF-7", users("<?xml version=\"1.0\" encoding=\"UTF-7\"?>", "ANNA"), "ANNA"},
        {"ISO-8859-1", users("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "J\xF6rg"), "J\xC3\xB6rg"},
        {"windows-1252", users("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\x80uro"), "\xE2\x82\xACuro"},
        {"US-ASCII", users("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "ANNA"), "ANNA"},
        {"UTF-16 declared in single bytes", users("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "ANNA"), "ANNA"},
        {"UCS-2 declared in single bytes", users("<?xml version=\"1.0\" encoding=\"ISO-10646-UCS-2\"?>", "ANNA"),
         "ANNA"},
        {"UCS-4 declared in single bytes", users("<?xml version=\"1.0\" encoding=\"ISO-10646-UCS-4\"?>", "ANNA"),
         "ANNA"},
        {"EBCDIC", encode(users("<?xml version=\"1.0\" encoding=\"IBM037\"?>\n", "ANNA"), "IBM037"), "ANNA"},
        {"EBCDIC with euro", encode(users("<?xml version=\"1.0\" encoding=\"IBM1140\"?>\n", "\xE2\x82\xAC"), "IBM1140"),
         "\xE2\x82\xAC"},
        {"UTF-16 big-endian without mark",
         encode(users("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>", "\xC3\xA9"), "UTF-16BE"), "\xC3\xA9"},
        {"UCS-4 big-endian", encode(users("<?xml version=\"1.0\" encoding=\"ISO-10646-UCS-4\"?>", "A"), "UCS-4BE"),
         "A"},
        {"US-ASCII, name beyond it", users("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "&#xE9;&#x263A;"),
         "\xC3\xA9\xE2\x98\xBA"},
        {"ISO-8859-1, name beyond it", users("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "&#x263A;"),
         "\xE2\x98\xBA"},
        {"UTF-16 with mark", utf16le(users("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "ANNA")), "ANNA"},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + users("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xC3\x85sa"),
         "\xC3\x85sa"},
        {"lower-case utf-8", users("<?xml version=\"1.0\" encoding=\"utf-8\"?>", "ANNA"), "ANNA"},
        {"no declaration", users("", "ANNA"), "ANNA"},
        {"XML specials", users("", "A&amp;B &lt;&quot;x&apos;&gt;"), "A&B <\"x'>"},
        {"character references", users("", "&#x263A;&#9;tab"), "\xE2\x98\xBA\ttab"},
    };
}

class WriteBackTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        write("messages_en.properties", "io.filenotwritten = %s NOT WRITTEN: %s\n"
                                        "io.cataloguenotsaved = NOT SAVED %s\n");
        applicationResourceBundle = new game::ResourceBundle("./messages", "en");
        write("engines.xml", ENGINES);
    }
    void TearDown() override
    {
        applicationResourceBundle = nullptr;
        ConfigFixture::TearDown();
    }

    static void rate(const std::string& name, LONG rating)
    {
        RefPtr<GameEngineInfo> info = GameConfig::getGameEngineInfoByName(name);
        ASSERT_FALSE(info.isNull()) << name;
        info->setRating(rating);
        info->updateHash();
    }

    static mode_t modeOf(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

} // namespace

// A file in any encoding the reader takes is written in UTF-8, read again at
// the next start with its player and the new rating.
TEST_F(WriteBackTest, AnyDeclaredEncodingIsWrittenAsUtf8AndReadsAgain)
{
    for (const Encoded& c : encodedFiles()) {
        SCOPED_TRACE(c.name);
        GameConfig::cleanup();
        write("engines_user.xml", c.file);
        GameConfig::initAllEnginesXML();
        ASSERT_EQ(GameConfig::getDamagedEnginesFile(), "");
        rate(c.player, 1234);
        EXPECT_TRUE(GameConfig::storeAllEngines());

        const std::string written = read("engines_user.xml");
        EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>", 0), 0u) << written;
        EXPECT_TRUE(ot::io::isValidUtf8(written));

        GameConfig::cleanup();
        GameConfig::initAllEnginesXML();
        EXPECT_EQ(GameConfig::getDamagedEnginesFile(), "") << written;
        RefPtr<GameEngineInfo> again = GameConfig::getGameEngineInfoByName(c.player);
        ASSERT_FALSE(again.isNull()) << written;
        EXPECT_EQ(again->getRating(), 1234);
    }
}

// Values at the edges come back as they were.
TEST_F(WriteBackTest, LongAndExtremeValuesComeBack)
{
    const std::string description(20000, 'x');
    write("engines_user.xml", "<engines><engine name=\"ANNA\" description=\"" + description +
                                  "\" sort=\"LOCAL\" type=\"0\" port=\"2147483647\"/></engines>");
    GameConfig::initAllEnginesXML();
    rate("ANNA", 2147483647);
    EXPECT_TRUE(GameConfig::storeAllEngines());
    GameConfig::cleanup();
    GameConfig::initAllEnginesXML();
    RefPtr<GameEngineInfo> again = GameConfig::getGameEngineInfoByName("ANNA");
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->getRating(), 2147483647);
    EXPECT_EQ(again->getDescription(), description);
}

// The player's protection holds although the folder would let the temporary
// file be renamed over it: nothing changes and the strip text names the file.
TEST_F(WriteBackTest, AReadOnlyCatalogueIsKeptAndNamed)
{
    write("engines_user.xml", users("", "ANNA"));
    GameConfig::initAllEnginesXML();
    rate("ANNA", 1500);
    rate("C1", 1600);
    ASSERT_EQ(chmod("engines_user.xml", 0444), 0);
    const std::string before = read("engines_user.xml");
    std::vector<String> unsaved, reasons;
    LogCapture log("engines.XMLEngineConfig");
    EXPECT_FALSE(GameConfig::storeAllEngines(&unsaved, &reasons));
    EXPECT_EQ(unsaved, std::vector<String>{"./engines_user.xml"});
    EXPECT_EQ(reasons, std::vector<String>{"./engines_user.xml NOT WRITTEN: Permission denied"});
    EXPECT_TRUE(log.contains(log4cpp::Priority::ERROR, "./engines_user.xml could not be written: Permission denied"));
    EXPECT_EQ(read("engines_user.xml"), before);
    EXPECT_EQ(modeOf("engines_user.xml"), 0444u);
    EXPECT_NE(read("engines.xml").find("1600"), std::string::npos) << "the writable file is written";
    EXPECT_EQ(ot::io::File(".").list().size(), 4u) << "no temporary left";

    // Writable again, the next store writes it.
    ASSERT_EQ(chmod("engines_user.xml", 0644), 0);
    EXPECT_TRUE(GameConfig::storeAllEngines());
    EXPECT_NE(read("engines_user.xml").find("1500"), std::string::npos);
}

// Of two elements with one name the last is kept and takes the player's
// values; one it lacks that seals the rating is written too, or the next start
// would read another player and set the rating back to the default.
TEST_F(WriteBackTest, TheKeptOneOfTwoSameNamedPlayersKeepsTheRating)
{
    write("engines_user.xml", "<engines><engine name=\"ANNA\" description=\"first\" sort=\"COMPUTER\" type=\"40\"/>"
                              "<engine name=\"ANNA\" sort=\"COMPUTER\" type=\"40\"/></engines>");
    GameConfig::initAllEnginesXML();
    rate("ANNA", 1777);
    EXPECT_TRUE(GameConfig::storeAllEngines());
    GameConfig::cleanup();
    GameConfig::initAllEnginesXML();
    RefPtr<GameEngineInfo> again = GameConfig::getGameEngineInfoByName("ANNA");
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->getRating(), 1777) << read("engines_user.xml");
    EXPECT_EQ(again->getDescription(), "first");
}

// The catalogue changed under the running game: the store names the file
// and why it is not written, and leaves what stands there alone.
TEST_F(WriteBackTest, ACatalogueChangedWhileTheGameRunsIsLeftAloneAndNamed)
{
    const struct {
        const char* what;
        std::function<void()> change;
        const char* reason;
    } cases[] = {
        {"a folder",
         [] {
             ASSERT_EQ(std::remove("engines_user.xml"), 0);
             ASSERT_EQ(mkdir("engines_user.xml", 0755), 0);
         },
         "./engines_user.xml NOT WRITTEN: it cannot be read (is a directory)"},
        {"a link to a folder",
         [] {
             ASSERT_EQ(mkdir("elsewhere", 0755), 0);
             ASSERT_EQ(std::remove("engines_user.xml"), 0);
             ASSERT_EQ(symlink("elsewhere", "engines_user.xml"), 0);
         },
         "./engines_user.xml NOT WRITTEN: it cannot be read (is a directory)"},
        {"a FIFO",
         [] {
             ASSERT_EQ(std::remove("engines_user.xml"), 0);
             ASSERT_EQ(mkfifo("engines_user.xml", 0644), 0);
         },
         "./engines_user.xml NOT WRITTEN: it cannot be read (is no regular file)"},
        {"damaged", [] { write("engines_user.xml", "<engines><engine name=\"ANNA\"\n"); },
         "./engines_user.xml NOT WRITTEN: it is damaged at line 2 (unexpected end of input)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameConfig::cleanup();
        std::system("rm -rf engines_user.xml elsewhere");
        write("engines_user.xml", users("", "ANNA"));
        GameConfig::initAllEnginesXML();
        rate("ANNA", 1500);
        c.change();
        struct stat before;
        ASSERT_EQ(lstat("engines_user.xml", &before), 0);
        std::vector<String> unsaved, reasons;
        EXPECT_FALSE(GameConfig::storeAllEngines(&unsaved, &reasons));
        EXPECT_EQ(reasons, std::vector<String>{c.reason});
        struct stat after;
        ASSERT_EQ(lstat("engines_user.xml", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

// Of two players read under one name, the one renamed in the game and the
// one that keeps the name are both written, each with its rating.
TEST_F(WriteBackTest, RenamingOneOfTwoSameNamedPlayersKeepsBoth)
{
    for (size_t renamed : {0, 1}) {
        SCOPED_TRACE(renamed);
        GameConfig::cleanup();
        write("engines_user.xml", "<engines><engine name=\"ANNA\" description=\"d\" sort=\"LOCAL\" type=\"0\"/>"
                                  "<engine name=\"ANNA\" description=\"d\" sort=\"LOCAL\" type=\"0\"/></engines>");
        GameConfig::initAllEnginesXML();
        std::vector<RefPtr<GameEngineInfo>> annas;
        for (const RefPtr<GameEngineInfo>& info : GameConfig::getGameEngineInfoList())
            if (info->getName() == "ANNA")
                annas.push_back(info);
        ASSERT_EQ(annas.size(), 2u);
        annas[renamed]->setName("BERTA");
        annas[renamed]->setRating(1100);
        annas[renamed]->updateHash();
        annas[1 - renamed]->setRating(1200);
        annas[1 - renamed]->updateHash();
        EXPECT_TRUE(GameConfig::storeAllEngines());
        GameConfig::cleanup();
        GameConfig::initAllEnginesXML();
        RefPtr<GameEngineInfo> anna = GameConfig::getGameEngineInfoByName("ANNA");
        RefPtr<GameEngineInfo> berta = GameConfig::getGameEngineInfoByName("BERTA");
        ASSERT_TRUE(anna && berta) << read("engines_user.xml");
        EXPECT_EQ(anna->getRating(), 1200);
        EXPECT_EQ(berta->getRating(), 1100);
    }
}
