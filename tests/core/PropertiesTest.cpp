/*
 * Checks how settings are parsed, read, changed and stored by Properties, using files in a
 * temporary folder. The usual path is to write a file, construct Properties from it, change
 * values, call store(), and then compare the raw file text or load it into a second object.
 * Failure tests also check the log, the text of getStoreFailure() and that the old file is
 * unchanged. The global accessors work on applicationProperties, which the test using it must set
 * back to null.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "LogCapture.h"
#include "ReadFile.h"
#include "TempDir.h"
#include "game/Properties.h"
#include "ot/io/File.h"

using game::Properties;
using ot::RefPtr;

namespace {

// googletest builds a new fixture for each test, so no test sees files another one wrote. write()
// returns the full path, ready for the Properties constructor.
class PropertiesTest : public ::testing::Test {
protected:
    std::string write(const std::string& content, const std::string& name = "vorlane.properties")
    {
        // Binary mode keeps the CR, LF and BOM bytes as given. The temporary stream is closed at
        // the end of this statement, so the file is complete before the path is returned.
        std::ofstream(dir.file(name), std::ios::binary) << content;
        return dir.file(name);
    }
    std::string read(const std::string& name = "vorlane.properties") { return readFile(dir.file(name)); }

    TempDir dir;
};

} // namespace

TEST_F(PropertiesTest, LineRules)
{
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // Leading "=" are skipped, then the first "=" ends the key and the rest is value: "a==b" gives
    // "a" and "=b", "=lead=x" gives "lead" and "x". There is no comment syntax, so "#comment" is
    // an ordinary key with an empty value.
    const Case cases[] = {
        {"a = b", "a", "b"},
        {"  spaced key \t=\t spaced value  ", "spaced key", "spaced value"},
        {"url = http://host:80/?a=1&b=2", "url", "http://host:80/?a=1&b=2"}, // value keeps its "="
        {"a==b", "a", "=b"},
        {"=lead=x", "lead", "x"},
        {"bare", "bare", ""},
        {"empty =", "empty", ""},
        {"#comment", "#comment", ""},
        {"crlf = v\r", "crlf", "v"},
    };
    for (const Case& c : cases) {
        RefPtr<Properties> p = new Properties(write(std::string(c.line) + "\n"));
        // The default "<missing>" tells a key with an empty value, such as "bare", from a key that
        // was not read.
        EXPECT_EQ(c.value, p->getString(c.key, "<missing>")) << c.line;
        std::vector<std::string> keys;
        // An empty prefix matches all keys, so the comparison also catches surplus entries.
        p->getKeys("", keys);
        EXPECT_EQ(std::vector<std::string>{c.key}, keys) << c.line;
    }
    // Without a key there is no entry, even if a value follows as in " = value".
    for (const char* nothing : {"===", "", "\n\n\n", " = value"}) {
        RefPtr<Properties> p = new Properties(write(nothing));
        std::vector<std::string> keys;
        p->getKeys("", keys);
        EXPECT_TRUE(keys.empty()) << nothing;
    }
}

TEST_F(PropertiesTest, CrLfFileReadsLikeLfAndBomIsSkipped)
{
    RefPtr<Properties> lf = new Properties(write("a = 1\nb = 2\n", "lf"));
    // The literal is split after the BOM because a hex escape takes all hex digits that follow:
    // "\xBFa" would be read as one escape.
    RefPtr<Properties> crlf = new Properties(write("\xEF\xBB\xBF"
                                                   "a = 1\r\nb = 2\r\n\r\n",
                                                   "crlf"));
    // The two defaults differ, so a key missing from both files fails instead of comparing equal.
    for (const char* key : {"a", "b"})
        EXPECT_EQ(lf->getString(key, ""), crlf->getString(key, "x")) << key;
}

TEST_F(PropertiesTest, LaterDuplicateWins)
{
    RefPtr<Properties> p = new Properties(write("k = first\nk = second\n"));
    EXPECT_EQ("second", p->getString("k", ""));
}

TEST_F(PropertiesTest, TypedGetters)
{
    RefPtr<Properties> p = new Properties(
        write("yes = Y\nlower = y\nword = yes\ntrue = true\nn42 = 42 \nplus = +7\nneg = -3\nmixed = 12abc\n"
              "text = abc\nempty =\nbig = 99999999999\n"));
    EXPECT_TRUE(p->getBool("yes", false));
    // The default is true, so a false result must come from the stored text. Only "Y" counts as
    // true here; "y", "yes" and "true" do not, and an empty value is not treated as missing.
    for (const char* key : {"lower", "word", "true", "empty"})
        EXPECT_FALSE(p->getBool(key, true)) << key;
    EXPECT_TRUE(p->getBool("missing", true));

    struct Case {
        const char* key;
        int value;
    };
    // Leading digits are enough, so "12abc" gives 12, while text without a leading number gives
    // the default. -99 occurs in no entry and therefore marks the default.
    for (Case c : {Case{"n42", 42}, Case{"plus", 7}, Case{"neg", -3}, Case{"mixed", 12}, Case{"text", -99},
                   Case{"empty", -99}, Case{"missing", -99}})
        EXPECT_EQ(c.value, p->getInt(c.key, -99)) << c.key;
    // 99999999999 is beyond the range of a 32-bit int, so this fails if the value passes through
    // one on the way.
    EXPECT_EQ(99999999999L, p->getLong("big", 0));
    EXPECT_EQ(-3L, p->getLong("neg", 0));
    EXPECT_EQ(5L, p->getLong("text", 5)) << "a value that is no number gives the default";
    EXPECT_EQ("  untrimmed key", p->getString("  untrimmed key", "  untrimmed key")) << "getters do not trim";
}

TEST_F(PropertiesTest, SettersTrimAndIgnoreBlankKeys)
{
    Properties p;
    EXPECT_EQ("./vorlane.properties", p.getFileName());
    p.setString("  key  ", "  value  ");
    EXPECT_EQ("value", p.getString("key", ""));
    p.setString("  ", "x");
    p.setString("", "x");
    std::vector<std::string> keys;
    p.getKeys("", keys);
    EXPECT_EQ(std::vector<std::string>{"key"}, keys);
    p.setBool("b", true);
    // Booleans are stored as "Y" and "N", matching the one spelling getBool() takes for true.
    EXPECT_EQ("Y", p.getString("b", ""));
    p.setBool("b", false);
    EXPECT_EQ("N", p.getString("b", ""));
    p.setInt("i", -12);
    EXPECT_EQ("-12", p.getString("i", ""));
    p.setLong("l", 5000000000L);
    EXPECT_EQ(5000000000L, p.getLong("l", 0));
}

TEST_F(PropertiesTest, StoreWritesSortedLinesAndRoundTrips)
{
    RefPtr<Properties> p = new Properties(dir.file("vorlane.properties")); // missing: empty
    p->setString("b_key", "2");
    p->setString("b.key", "1");
    p->setString("B", "upper");
    p->setString("empty", "");
    p->setString("client.proxy.host", "http://h/?a=b=c");
    ASSERT_TRUE(p->store());
    // Keys are sorted by byte value: "B" comes before the lower-case keys, and "b.key" before
    // "b_key" because "." is less than "_". An empty value is written as the bare key, which the
    // reader takes back as empty.
    EXPECT_EQ("B = upper\nb.key = 1\nb_key = 2\nclient.proxy.host = http://h/?a=b=c\nempty\n", read());

    RefPtr<Properties> again = new Properties(dir.file("vorlane.properties"));
    for (const char* key : {"B", "b.key", "b_key", "client.proxy.host", "empty"})
        EXPECT_EQ(p->getString(key, "<a>"), again->getString(key, "<b>")) << key;
    std::vector<std::string> keys;
    // The prefix is case-sensitive, so "B" is not listed.
    again->getKeys("b", keys);
    EXPECT_EQ((std::vector<std::string>{"b.key", "b_key"}), keys);
}

TEST_F(PropertiesTest, LineBreaksInAValueCannotPlantAnotherEntry)
{
    RefPtr<Properties> p = new Properties(dir.file("vorlane.properties"));
    p->setString("game.start.engineNameX", "Evil\nserver.port = 1\r\n");
    ASSERT_TRUE(p->store());
    RefPtr<Properties> again = new Properties(dir.file("vorlane.properties"));
    EXPECT_EQ(-1, again->getInt("server.port", -1));
    // The inner line break comes back as a blank and the trailing one is gone, so the text stays
    // one value and server.port is not set.
    EXPECT_EQ("Evil server.port = 1", again->getString("game.start.engineNameX", ""));
}

TEST_F(PropertiesTest, MissingFileIsLoggedAndStoreCreatesIt)
{
    // Must exist before the Properties object, whose constructor already logs the error.
    LogCapture log("game.Properties");
    RefPtr<Properties> p = new Properties(dir.file("vorlane.properties"));
    EXPECT_TRUE(log.contains(log4cpp::Priority::ERROR, "FileNotFoundException in Properties::init(): "));
    // A missing file does not count as unreadable; if it did, the first store() could not create
    // it.
    EXPECT_FALSE(p->isUnreadable());
    p->setInt("server.port", 9010);
    EXPECT_TRUE(p->store());
    EXPECT_EQ("server.port = 9010\n", read());
}

// One bad byte must not cost the user every setting at the next store.
TEST_F(PropertiesTest, UnreadableFileIsNeverOverwritten)
{
    // The bytes FF and FE cannot occur in UTF-8, so reading fails although the two lines before
    // them are fine.
    const std::string original = "language = en\nserver.port = 9010\nbroken = \xFF\xFE\n";
    write(original);
    LogCapture log("game.Properties");
    RefPtr<Properties> p = new Properties(dir.file("vorlane.properties"));
    EXPECT_TRUE(log.contains(log4cpp::Priority::ERROR, "IOException in Properties::init(): "));
    EXPECT_TRUE(p->isUnreadable());
    // The file holds "en", so getting "en!" shows that the default was used.
    EXPECT_EQ("en!", p->getString("language", "en!")) << "nothing is parsed from a file that failed";
    p->setString("language", "de");
    // Storing now would replace the user's file with the single entry set above, so store() has to
    // refuse.
    EXPECT_FALSE(p->store());
    EXPECT_EQ(original, read());
}

TEST_F(PropertiesTest, FailedStoreKeepsTheOldFileAndReportsFalse)
{
    write("a = 1\n");
    RefPtr<Properties> p = new Properties(dir.file("vorlane.properties"));
    // Loads from one path and stores to another whose folder does not exist, so the write fails
    // while the loaded file stays available for comparison.
    p->setFileName(dir.file("no/such/dir/vorlane.properties"));
    LogCapture log("game.Properties");
    EXPECT_FALSE(p->store());
    // The real cause, not "unknown exception".
    EXPECT_TRUE(log.contains(log4cpp::Priority::ERROR,
                             "Error in Properties::store(), " + dir.file("no/such/dir/vorlane.properties") +
                                 " could not be written: No such file or directory, storing failed"));
    EXPECT_EQ(dir.file("no/such/dir/vorlane.properties") + " could not be written: No such file or directory.",
              p->getStoreFailure());
    EXPECT_EQ("a = 1\n", read());
    // The folder still holds just the original file, so the failed store left no temporary file in
    // it.
    EXPECT_EQ(std::vector<std::string>{"vorlane.properties"}, ot::io::File(dir.path).list());
}

TEST_F(PropertiesTest, GlobalAccessorsUseTheApplicationSettings)
{
    // Without application settings the getters return the given default and the setters do
    // nothing.
    ASSERT_TRUE(applicationProperties.isNull());
    EXPECT_EQ("en", Properties::getGlobalString("language", "en"));
    EXPECT_EQ(50L, Properties::getGlobalLong("graphics.screen.flipperiod", 50));
    Properties::setGlobalInt("server.port", 1); // nothing to change: no crash, no effect

    applicationProperties = new Properties(write("language = de\ngame.showmovenumbers = N\n"));
    EXPECT_EQ("de", Properties::getGlobalString("language", "en"));
    EXPECT_FALSE(Properties::getGlobalBool("game.showmovenumbers", true));
    Properties::setGlobalInt("server.port", 9011);
    Properties::setGlobalLong("game.start.type", 3);
    Properties::setGlobalBool("game.autoadvicemode", true);
    Properties::setGlobalString("game.start.engineNameX", " LOCAL FEMALE 01 ");
    EXPECT_EQ(9011, Properties::getGlobalInt("server.port", 0));
    EXPECT_EQ(3L, Properties::getGlobalLong("game.start.type", 0));
    EXPECT_TRUE(Properties::getGlobalBool("game.autoadvicemode", false));
    EXPECT_EQ("LOCAL FEMALE 01", Properties::getGlobalString("game.start.engineNameX", ""));
    // The pointer is global and outlives the fixture, so it must be cleared for tests that run
    // later in the same process.
    applicationProperties = nullptr;
    EXPECT_EQ(9010, Properties::getGlobalInt("server.port", 9010));
}

// Settings the player made read-only stay as they are, and the reason names
// the file; the store before and after the protection writes.
TEST_F(PropertiesTest, ReadOnlySettingsAreKeptAndTheCauseIsTold)
{
    write("a = 1\n");
    RefPtr<Properties> p = new Properties(dir.file("vorlane.properties"));
    p->setString("a", "2");
    // Only the file loses its write permission. The folder stays writable, and there a rename
    // could still replace the file, so store() must respect the file's own mode.
    ASSERT_EQ(chmod(dir.file("vorlane.properties").c_str(), 0444), 0);
    LogCapture log("game.Properties");
    EXPECT_FALSE(p->store());
    EXPECT_EQ("a = 1\n", read());
    EXPECT_EQ(dir.file("vorlane.properties") + " could not be written: Permission denied.", p->getStoreFailure());
    EXPECT_TRUE(log.contains(log4cpp::Priority::ERROR, "could not be written: Permission denied, storing failed"));
    ASSERT_EQ(chmod(dir.file("vorlane.properties").c_str(), 0644), 0);
    EXPECT_TRUE(p->store());
    // A successful store clears the text of the earlier failure. The value 2 was still in memory,
    // so it needs no second setString().
    EXPECT_EQ("", p->getStoreFailure());
    EXPECT_EQ("a = 2\n", read());
}

// What the reader would not give back is never installed: values and keys
// of every kind come back whole.
TEST_F(PropertiesTest, StoredSettingsReadBackKeyByKey)
{
    write("");
    RefPtr<Properties> p = new Properties(dir.file("vorlane.properties"));
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"game.start.engineNameX", "A = B == C"},
        {"name.utf8", "J\xC3\xB6rg \xE2\x98\xBA"},
        {"long", std::string(100000, 'v')},
        {"empty", ""},
        // One value that is not UTF-8 would keep every setting from being written.
        {"not.utf8", "A\xFF\xC3"
                     "B\xE2\x82"},
    };
    for (const auto& e : entries)
        p->setString(e.first, e.second);
    ASSERT_TRUE(p->store()) << p->getStoreFailure();
    RefPtr<Properties> again = new Properties(dir.file("vorlane.properties"));
    EXPECT_EQ(again->getString("game.start.engineNameX", "?"), "A = B == C");
    EXPECT_EQ(again->getString("name.utf8", "?"), "J\xC3\xB6rg \xE2\x98\xBA");
    EXPECT_EQ(again->getString("long", "?").size(), 100000u);
    EXPECT_EQ(again->getString("empty", "?"), "");
    // Each byte that is not part of valid UTF-8 becomes one "?": FF and the lone lead byte C3 give
    // two, the cut-off sequence E2 82 gives two more.
    EXPECT_EQ(again->getString("not.utf8", ""), "A??B??");

    // A key holding "=" would come back split: the old file stays.
    const std::string before = read();
    // This would be written as "a=b = c" and read back as key "a" with value "b = c".
    p->setString("a=b", "c");
    EXPECT_FALSE(p->store());
    EXPECT_EQ(read(), before);
    EXPECT_NE(p->getStoreFailure().find("does not read back"), std::string::npos) << p->getStoreFailure();
}
