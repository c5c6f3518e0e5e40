/*
 * Checks the lookup of message texts by base path and language, first on separate bundles and then
 * through the static getMessage(), which uses the global applicationResourceBundle. The file name
 * is the base path, an underscore, the language and ".properties". Unknown keys and missing files
 * give an empty text or the caller's default.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "game/ResourceBundle.h"

using game::ResourceBundle;
using ot::RefPtr;

TEST(ResourceBundle, ReadsTheFileOfItsLanguageOnly)
{
    TempDir dir;
    std::ofstream(dir.file("messages_en.properties")) << "game.startfailed =   The game could not start  \n"
                                                       << "io.savegameOK = Saved %s\n";
    std::ofstream(dir.file("messages_de.properties")) << "io.savegameOK = Gespeichert %s\n";
    std::ofstream(dir.file("messages_.properties")) << "k = no language\n";

    RefPtr<ResourceBundle> en = new ResourceBundle(dir.file("messages"), "en");
    EXPECT_EQ("The game could not start", en->getString("game.startfailed"));
    EXPECT_EQ("Saved %s", en->getString(std::string("io.savegameOK")));
    EXPECT_EQ("", en->getString("missing.key"));
    EXPECT_EQ("dflt", en->getString("missing.key", "dflt"));

    RefPtr<ResourceBundle> de = new ResourceBundle(dir.file("messages"), "de");
    EXPECT_EQ("Gespeichert %s", de->getString("io.savegameOK"));
    EXPECT_EQ("", de->getString("game.startfailed")) << "no fallback to another language";

    // Without a language the underscore stays, so this reads messages_.properties.
    RefPtr<ResourceBundle> bare = new ResourceBundle(dir.file("messages"));
    EXPECT_EQ("no language", bare->getString("k"));

    // There is no French file; the bundle can still be used and simply knows no keys.
    RefPtr<ResourceBundle> missing = new ResourceBundle(dir.file("messages"), "fr");
    EXPECT_EQ("", missing->getString("io.savegameOK"));
}

TEST(ResourceBundle, GetMessageNeedsTheApplicationBundle)
{
    ASSERT_TRUE(applicationResourceBundle.isNull());
    EXPECT_EQ("", ResourceBundle::getMessage("game.startfailed"));
    TempDir dir;
    std::ofstream(dir.file("messages_en.properties")) << "game.startfailed = Failed\n";
    applicationResourceBundle = new ResourceBundle(dir.file("messages"), "en");
    EXPECT_EQ("Failed", ResourceBundle::getMessage("game.startfailed"));
    EXPECT_EQ("", ResourceBundle::getMessage("game.unknown"));
    // Cleared because the bundle is global and the first check of this test expects it to be null.
    applicationResourceBundle = nullptr;
    EXPECT_EQ("", ResourceBundle::getMessage("game.startfailed"));
}
