/*
 * Looks up texts by key in a properties file chosen by base name and language. Each constructor
 * loads it through init(), and a lookup without properties yields the default. Static callers use
 * getMessage(), which reads applicationResourceBundle and returns an empty text until that is set.
 */
#include "game/ResourceBundle.h"

ot::RefPtr<game::ResourceBundle> applicationResourceBundle;

namespace game {

ResourceBundle::ResourceBundle(const String& sBaseName, const String& sLanguage) { init(sBaseName, sLanguage); }

ResourceBundle::ResourceBundle(const String& sBaseName) { init(sBaseName, ""); }

ResourceBundle::ResourceBundle() { init("./messages", "en"); }

ResourceBundle::~ResourceBundle() = default;

void ResourceBundle::init(const String& sBaseName, const String& sLanguage)
{
    // The default constructor's "./messages" and "en" give "./messages_en.properties".
    properties = new Properties(sBaseName + "_" + sLanguage + ".properties");
}

bool ResourceBundle::hasTexts() const
{
    if (!properties || properties->isUnreadable())
        return false;
    std::vector<String> keys;
    properties->getKeys("", keys);
    return !keys.empty();
}

String ResourceBundle::whyNoTexts() const
{
    if (!properties)
        return "is missing";
    // Asked before hasTexts(), which is also false for an unreadable file and would hide the cause
    // behind "holds no texts".
    if (properties->getReadFailure().kind != ot::io::ReadFailure::NONE)
        return properties->getReadFailure().describe();
    return hasTexts() ? String() : String("holds no texts");
}

String ResourceBundle::getFileName() const { return properties ? properties->getFileName() : String(); }

String ResourceBundle::getString(const String& sKey, const String& sDefault) const
{
    return properties ? properties->getString(sKey, sDefault) : sDefault;
}

String ResourceBundle::getString(const String& sKey) const { return getString(sKey, ""); }

String ResourceBundle::getString(const char* cKey) const { return getString(String(cKey ? cKey : ""), ""); }

String ResourceBundle::getMessage(const String& sKey)
{
    // This reference keeps the bundle alive until the lookup ends, even if the global one is
    // replaced meanwhile.
    ot::RefPtr<ResourceBundle> bundle = applicationResourceBundle;
    return bundle ? bundle->getString(sKey) : String();
}

} // namespace game
