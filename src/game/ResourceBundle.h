#pragma once

#include "game/Properties.h"
#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

namespace game {

// The user texts of one language, read from the properties file
// <base name>_<language>.properties. Texts are returned as they stand; callers
// fill in placeholders themselves.
class ResourceBundle : public ot::ManagedObject {
public:
    ResourceBundle(const String& sBaseName, const String& sLanguage);
    explicit ResourceBundle(const String& sBaseName);
    // "./messages" in "en".
    ResourceBundle();
    ~ResourceBundle() override;

    void init(const String& sBaseName, const String& sLanguage);

    // True when the bundle's file was read and holds at least one text.
    bool hasTexts() const;
    // Why hasTexts is false ("is missing", "cannot be read (CAUSE)", "holds
    // no texts"); "" while it is true.
    String whyNoTexts() const;
    String getFileName() const;

    String getString(const String& sKey, const String& sDefault) const;
    String getString(const String& sKey) const;
    String getString(const char* cKey) const;

    // The text of the key in the application's bundle; "" when the key or the
    // bundle is missing.
    static String getMessage(const String& sKey);

private:
    ot::RefPtr<Properties> properties;
};

} // namespace game

// The application's message bundle; empty before start-up and after cleanup.
extern ot::RefPtr<game::ResourceBundle> applicationResourceBundle;
