/*
 * Holds settings as a sorted map of key and value texts and moves them between memory and a UTF-8
 * file. init parses the lines and passes each pair through setString, so text from the file and
 * text from callers get the same cleaning. The typed getters interpret the stored text at each
 * call and fall back to the caller's default. store writes the map to a temporary file and parses
 * that again with a second Properties object before the old file is replaced. The static functions
 * do the same work on applicationProperties.
 */
#include "game/Properties.h"

#include <log4cpp/Category.hh>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "game/FileReasons.h"
#include "ot/StringUtils.h"
#include "ot/io/FileIO.h"
#include "ot/io/FileNotFoundException.h"
#include "ot/io/IOException.h"
#include "ot/io/WriteException.h"

ot::RefPtr<game::Properties> applicationProperties;

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.Properties");

String trimmed(const String& text) { return ot::StringUtils::trim(text); }

// The leading number as C's scanf reads it: white space, a sign, digits.
bool scanLong(const String& text, long& value)
{
    const char* start = text.c_str();
    // The cast matters because isspace and isdigit are undefined for negative char values, which
    // bytes above 127 can be.
    while (*start && std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    const char* digits = start;
    if (*digits == '+' || *digits == '-')
        ++digits;
    // strtol answers 0 for text without digits, which could not be told from a real "0", so the
    // digit is checked first. "-12abc" gives -12, while "abc" and "-" give false and leave value
    // untouched.
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return false;
    errno = 0;
    // A number out of range comes back as LONG_MAX or LONG_MIN and still counts as read.
    value = std::strtol(start, nullptr, 10);
    return true;
}

} // namespace

Properties::Properties(const String& sFileName) : fileName(sFileName) { init(sFileName); }

// Since no read is tried, bUnreadable stays false and store may write the file.
Properties::Properties() : fileName("./vorlane.properties") {}

Properties::~Properties() = default;

// Entries already in the map are kept, and a key found in the file overwrites its old value.
// fileName is not changed, so store still writes to the file set before.
void Properties::init(const String& sFileName)
{
    bUnreadable = false;
    readFailure = ot::io::ReadFailure();
    String text;
    try {
        text = ot::io::readFile(sFileName);
        if (!ot::io::isValidUtf8(text)) {
            // Recorded before the throw, so that the handler below finds a kind already set and
            // keeps this more exact cause.
            readFailure.damaged(0, "not UTF-8 text");
            throw ot::io::IOException("malformed UTF-8 input in " + sFileName);
        }
    } catch (const ot::io::FileNotFoundException& e) {
        // bUnreadable stays false here: with no file there is nothing to protect, and store may
        // create it.
        readFailure.missing();
        logger.error(format("FileNotFoundException in Properties::init(): %s", e.getDescription()));
        return;
    } catch (const ot::io::IOException& e) {
        bUnreadable = true;
        if (readFailure.kind == ot::io::ReadFailure::NONE)
            readFailure.unreadable(ot::io::causeOf(e.getDescription(), sFileName));
        logger.error(format("IOException in Properties::init(): %s", e.getDescription()));
        return;
    }
    // The byte order mark would otherwise become part of the first key, and looking that key up
    // would fail.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);

    // A carriage return left at the end of a line becomes a blank in normalised and is trimmed, so
    // files with Windows line ends read the same. Of two lines with one key, the later wins.
    for (const String& line : ot::StringUtils::tokenize(text, "\n")) {
        // Leading "=" carry nothing; the value is all that follows the first
        // "=" after the key, so values may hold "=".
        const size_t keyStart = line.find_first_not_of('=');
        if (keyStart == String::npos)
            continue;
        // For "==a=b=c" keyStart is 2 and eq is 3, which gives the key "a" and the value "b=c".
        const size_t eq = line.find('=', keyStart);
        if (eq == String::npos)
            setString(line.substr(keyStart), "");
        else
            setString(line.substr(keyStart, eq - keyStart), line.substr(eq + 1));
    }
}

bool Properties::store()
{
    storeFailure.clear();
    if (bUnreadable) {
        logger.error(format("Error in Properties::store(), %s could not be read and is left unchanged, storing failed",
                            fileName));
        return false;
    }
    try {
        // The pairs as the reader should return them; the check below compares against these and
        // not against entries.
        std::map<String, String> written;
        String text;
        for (const auto& entry : entries) {
            const String key = trimmed(entry.first);
            if (key.empty())
                continue;
            const String value = trimmed(entry.second);
            written[key] = value;
            text += key;
            if (!value.empty())
                text += " = " + value;
            text += "\n";
        }
        // Installed only when the reader takes back every key with its value.
        ot::io::writeFileAtomic(fileName, text, [&](const std::string& temporary) {
            // Reading through the same constructor tests the real parser. A key "a=b" with the
            // value "c" would be written as "a=b = c" and come back as key "a", so the check
            // refuses the file. An empty text returned from here means accepted.
            Properties again(temporary);
            if (again.isUnreadable())
                return String("it cannot be read as UTF-8");
            for (const auto& entry : written) {
                auto found = again.entries.find(entry.first);
                if (found == again.entries.end() || found->second != entry.second)
                    return "the key " + entry.first + " does not come back";
            }
            // With every written key found above, equal sizes prove that no extra key appeared.
            return again.entries.size() == written.size() ? String() : String("it holds keys that were not written");
        });
        return true;
    } catch (const ot::io::WriteException& e) {
        storeFailure = fileNotWritten(e);
        logger.error(format("Error in Properties::store(), %s could not be written: %s, storing failed", e.getPath(),
                            e.getCause()));
    } catch (const ot::Exception& e) {
        storeFailure = fileNotWritten(fileName, e.getDescription());
        logger.error(format("Error in Properties::store(), %s, storing failed", e.getDescription()));
    } catch (const std::exception& e) {
        storeFailure = fileNotWritten(fileName, e.what());
        logger.error(format("Error in Properties::store(), %s, storing failed", e.what()));
    } catch (...) {
        storeFailure = fileNotWritten(fileName, "unknown exception");
        logger.error("Error in Properties::store(), unknown exception, storing failed");
    }
    return false;
}

String Properties::getString(const String& sKey, const String& sDefault) const
{
    auto it = entries.find(sKey);
    return it == entries.end() ? sDefault : it->second;
}

bool Properties::getBool(const String& sKey, bool bDefault) const
{
    try {
        auto it = entries.find(sKey);
        // A key that is present but holds other text, such as "y" or "1", gives false, not the
        // default.
        return it == entries.end() ? bDefault : it->second == "Y";
    } catch (...) {
        logger.error(format("Caught unknown exception in Properties::getBool(), key: %s", sKey));
        return bDefault;
    }
}

int Properties::getInt(const String& sKey, int dDefault) const
{
    try {
        auto it = entries.find(sKey);
        long value = 0;
        if (it == entries.end() || !scanLong(it->second, value))
            return dDefault;
        // Where long is wider than int, "3000000000" ends as INT_MAX instead of wrapping to a
        // negative number. Where both have 32 bits, strtol has already limited the value.
        if (value > INT_MAX)
            return INT_MAX;
        if (value < INT_MIN)
            return INT_MIN;
        return static_cast<int>(value);
    } catch (...) {
        logger.error(format("Caught unknown exception in Properties::getInt(), key: %s", sKey));
        return dDefault;
    }
}

long Properties::getLong(const String& sKey, long lDefault) const
{
    try {
        auto it = entries.find(sKey);
        long value = 0;
        if (it == entries.end() || !scanLong(it->second, value))
            return lDefault;
        return value;
    } catch (...) {
        logger.error(format("Caught unknown exception in Properties::getLong(), key: %s", sKey));
        return lDefault;
    }
}

String Properties::normalised(const String& sText)
{
    // A line break would split the entry in two when the file is read back
    // (a name from elsewhere could plant a setting that way), and one text
    // that is not UTF-8 would keep the whole file from being written.
    String text = ot::io::replaceInvalidUtf8(sText, '?');
    // Done before trimming, so a break at either end disappears and one inside stays as a blank.
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return trimmed(text);
}

void Properties::setString(const String& sKey, const String& sValue)
{
    const String key = normalised(sKey);
    if (key.empty())
        return;
    entries[key] = normalised(sValue);
}

void Properties::setBool(const String& sKey, bool bValue) { setString(sKey, bValue ? "Y" : "N"); }

void Properties::setInt(const String& sKey, int dValue) { setString(sKey, intToString(dValue)); }

void Properties::setLong(const String& sKey, long lValue) { setString(sKey, longToString(lValue)); }

void Properties::getKeys(const String& sPrefix, std::vector<String>& keys) const
{
    // The map is sorted, so the keys with this prefix stand side by side from lower_bound on, and
    // the first other key ends the search. An empty prefix yields every key.
    for (auto it = entries.lower_bound(sPrefix); it != entries.end(); ++it) {
        if (it->first.compare(0, sPrefix.size(), sPrefix) != 0)
            break;
        keys.push_back(it->first);
    }
}

String Properties::getGlobalString(const String& sKey, const String& sDefault)
{
    // The local reference keeps the settings object alive during the call even if the global one
    // is replaced meanwhile. The other static functions do the same.
    ot::RefPtr<Properties> properties = applicationProperties;
    return properties ? properties->getString(sKey, sDefault) : sDefault;
}

bool Properties::getGlobalBool(const String& sKey, bool bDefault)
{
    ot::RefPtr<Properties> properties = applicationProperties;
    return properties ? properties->getBool(sKey, bDefault) : bDefault;
}

int Properties::getGlobalInt(const String& sKey, int dDefault)
{
    ot::RefPtr<Properties> properties = applicationProperties;
    return properties ? properties->getInt(sKey, dDefault) : dDefault;
}

long Properties::getGlobalLong(const String& sKey, long lDefault)
{
    ot::RefPtr<Properties> properties = applicationProperties;
    return properties ? properties->getLong(sKey, lDefault) : lDefault;
}

void Properties::setGlobalString(const String& sKey, const String& sValue)
{
    // Without application settings the value is dropped.
    ot::RefPtr<Properties> properties = applicationProperties;
    if (properties)
        properties->setString(sKey, sValue);
}

void Properties::setGlobalBool(const String& sKey, bool bValue)
{
    ot::RefPtr<Properties> properties = applicationProperties;
    if (properties)
        properties->setBool(sKey, bValue);
}

void Properties::setGlobalInt(const String& sKey, int dValue)
{
    ot::RefPtr<Properties> properties = applicationProperties;
    if (properties)
        properties->setInt(sKey, dValue);
}

void Properties::setGlobalLong(const String& sKey, long lValue)
{
    ot::RefPtr<Properties> properties = applicationProperties;
    if (properties)
        properties->setLong(sKey, lValue);
}

} // namespace game
