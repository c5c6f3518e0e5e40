#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "game/GameConfig.h"
#include "game/net/AnimationInfoInternet.h"
#include "graphics/anim/FlicAnimationInfo.h"
#include "soap/soapH.h"
#include "LogCapture.h"

namespace fs = std::filesystem;
using graphics::AnimationInfoInternet;

namespace {

// Every test works in a directory of its own, as the program does in its
// working directory.
class AnimationTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        old = fs::current_path();
        dir = fs::temp_directory_path() / ("vorlane-net-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        fs::current_path(dir / "work");
        game::GameConfig::setDownloadAnimations(1);
    }
    void TearDown() override
    {
        fs::current_path(old);
        fs::remove_all(dir);
    }
    static void write(const std::string& name, const std::string& bytes)
    {
        fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The record as it arrives from a peer.
    static AnimationInfoInternet received(struct soap* soap, const AnimationInfoInternet& sent, const char* name)
    {
        api__Animation wire;
        sent.fillAnimation(soap, &wire);
        wire.animFileName = soap_strdup(soap, name);
        return AnimationInfoInternet(&wire);
    }

    fs::path old;
    fs::path dir;
};

} // namespace

TEST_F(AnimationTransfer, FileTravelsAsBase64AndIsStoredUnderItsName)
{
    std::string bytes(5000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    write("gfx/local/Face.flc", bytes);
    write("gfx/local/Empty.flc", "");
    ot::RefPtr<graphics::AnimationInfo> info = new graphics::FlicAnimationInfo("gfx/local/Face.flc", 2, 154, 157);
    AnimationInfoInternet sent(1, 77, info);
    EXPECT_EQ(sent.getData().size(), 6668u);
    EXPECT_EQ(sent.getData().back(), '=');
    EXPECT_EQ(sent.getFormat(), graphics::ANIMATION_FORMAT_FLIC);
    EXPECT_EQ(sent.getPlayMode(), 2);

    struct soap soap;
    soap_init(&soap);
    AnimationInfoInternet got = received(&soap, sent, "gfx/peer/Face.flc");
    EXPECT_EQ(got.getAnimationType(), 1);
    EXPECT_EQ(got.getUniqueId(), 77);
    ASSERT_EQ(got.storeFile(), 1);
    EXPECT_EQ(read("gfx/peer/Face.flc"), bytes);

    ot::RefPtr<graphics::AnimationInfo> empty = new graphics::FlicAnimationInfo("gfx/local/Empty.flc", 0, 154, 157);
    AnimationInfoInternet none(0, 1, empty);
    EXPECT_TRUE(none.getData().empty());
    ASSERT_EQ(received(&soap, none, "gfx/peer/Empty.flc").storeFile(), 1);
    EXPECT_TRUE(fs::exists("gfx/peer/Empty.flc"));
    EXPECT_EQ(fs::file_size("gfx/peer/Empty.flc"), 0u);
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
}

// A peer names the file: nothing is written outside the working directory,
// nothing but an animation file, and nothing at all while downloads are off.
TEST_F(AnimationTransfer, ReceivedFileNamesThatLeaveTheWorkingDirectoryAreRefused)
{
    write("gfx/local/Face.flc", "FLIC");
    ot::RefPtr<graphics::AnimationInfo> info = new graphics::FlicAnimationInfo("gfx/local/Face.flc", 0, 154, 157);
    AnimationInfoInternet sent(0, 1, info);
    struct soap soap;
    soap_init(&soap);
    LogCapture log("graphic.AnimationInfoInternet");
    const char* refused[] = {"../outside.flc",       "gfx/../../outside.flc", "gfx/..",
                             "/tmp/vorlane-abs.flc", "\\share\\face.flc",     "C:face.flc",
                             "gfx\\..\\..\\x.flc",   "engines.xml",           ""};
    for (const char* name : refused) {
        EXPECT_EQ(received(&soap, sent, name).storeFile(), 0) << name;
    }
    EXPECT_EQ(log.count("Error in AnimationInfoInternet::storeFile(), refused file name: ../outside.flc"), 1);
    EXPECT_FALSE(fs::exists(dir / "outside.flc"));
    EXPECT_FALSE(fs::exists("/tmp/vorlane-abs.flc"));
    EXPECT_FALSE(fs::exists("engines.xml"));

    game::GameConfig::setDownloadAnimations(0);
    EXPECT_EQ(received(&soap, sent, "gfx/peer/Off.flc").storeFile(), 0);
    EXPECT_FALSE(fs::exists("gfx/peer/Off.flc"));
    game::GameConfig::setDownloadAnimations(1);
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
}

TEST_F(AnimationTransfer, AnUnreadableLocalFileFailsAfterItsAttempts)
{
    ot::RefPtr<graphics::AnimationInfo> info = new graphics::FlicAnimationInfo("gfx/none.flc", 0, 154, 157);
    EXPECT_ANY_THROW(AnimationInfoInternet(0, 1, info));
}
