#pragma once

#include <map>
#include <string>
#include <vector>

#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"
#include "ot/io/ReadFailure.h"
#include "utils/utils.h"

namespace game {

// Key-value texts with a file behind them. The file holds UTF-8 lines of
// key "=" value, without comments; it is written back as key " = " value in
// byte order of the keys. Booleans are "Y" and "N".
class Properties : public ot::ManagedObject {
public:
    // Reads the file at once.
    explicit Properties(const String& sFileName);
    // A map without a file read; its file name is "./vorlane.properties".
    Properties();
    ~Properties() override;

    String getFileName() const { return fileName; }
    void setFileName(const String& sFileName) { fileName = sFileName; }

    // Reads the file's entries; a missing or unreadable file is logged and
    // adds nothing.
    void init(const String& sFileName);
    // Writes every entry to the file (through a temporary file, so a failure
    // leaves the old file whole), which must read back with every key and
    // value. Refused when the file exists but could not be read, so the
    // user's settings are never replaced by an empty set, and when the user
    // may not write it.
    bool store();
    // The player's text of why the last store failed: the file and the
    // cause; "" after a store that wrote the file.
    const String& getStoreFailure() const { return storeFailure; }
    // True after init found the file but could not read or decode it.
    bool isUnreadable() const { return bUnreadable; }
    // Why init took nothing from the file (missing, unreadable, not UTF-8).
    const ot::io::ReadFailure& getReadFailure() const { return readFailure; }

    String getString(const String& sKey, const String& sDefault) const;
    // True only for exactly "Y".
    bool getBool(const String& sKey, bool bDefault) const;
    // The leading decimal number of the value; the default when the key is
    // missing or the value does not begin with a number.
    int getInt(const String& sKey, int dDefault) const;
    long getLong(const String& sKey, long lDefault) const;

    // Key and value are stored in their written form (normalised); a key
    // that is then empty changes nothing.
    void setString(const String& sKey, const String& sValue);
    // A text as the file gives it back: bytes that are not UTF-8 become "?",
    // line breaks blanks, and it is trimmed.
    static String normalised(const String& sText);
    void setBool(const String& sKey, bool bValue);
    void setInt(const String& sKey, int dValue);
    void setLong(const String& sKey, long lValue);

    // Appends, in key order, every key that begins with the prefix.
    void getKeys(const String& sPrefix, std::vector<String>& keys) const;

    // The same on the application's settings: defaults while there are none.
    static String getGlobalString(const String& sKey, const String& sDefault);
    static bool getGlobalBool(const String& sKey, bool bDefault);
    static int getGlobalInt(const String& sKey, int dDefault);
    static long getGlobalLong(const String& sKey, long lDefault);
    static void setGlobalString(const String& sKey, const String& sValue);
    static void setGlobalBool(const String& sKey, bool bValue);
    static void setGlobalInt(const String& sKey, int dValue);
    static void setGlobalLong(const String& sKey, long lValue);

private:
    std::map<String, String> entries;
    String fileName;
    bool bUnreadable = false;
    String storeFailure;
    ot::io::ReadFailure readFailure;
};

} // namespace game

// The application's settings, from "./vorlane.properties"; empty before
// start-up and after cleanup.
extern ot::RefPtr<game::Properties> applicationProperties;
