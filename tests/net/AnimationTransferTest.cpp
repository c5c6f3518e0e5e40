/*
 * These tests take an animation file through the whole transfer: an AnimationInfoInternet reads
 * and encodes it, fills the SOAP record, is rebuilt from that record as on the receiving side, and
 * storeFile writes it to faces/remote. They check the encoded text, the stored bytes and the names
 * and data that must leave nothing on disk. The download setting is shared by the whole program,
 * so each test starts with it switched on. The soap context has to live as long as the records
 * filled from it.
 */
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SmallFlic.h"
#include "game/GameConfig.h"
#include "game/net/AnimationInfoInternet.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "ot/Base64.h"
#include "soap/soapH.h"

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
        // The process id keeps test programs that run at the same time apart. What an earlier run
        // with the same id left behind is removed first.
        dir = fs::temp_directory_path() / ("vorlane-net-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        // The working directory is one level below dir, so a name such as "../outside.flc" would
        // land in dir, where the test can look for it and TearDown removes it.
        fs::current_path(dir / "work");
        game::GameConfig::setDownloadAnimations(1);
    }
    void TearDown() override
    {
        // The process leaves the directory before it is deleted; otherwise its working directory
        // would no longer exist when the next test asks for it.
        fs::current_path(old);
        fs::remove_all(dir);
    }
    static void write(const std::string& name, const std::string& bytes)
    {
        // A bare file name has an empty parent path, for which "." stands in.
        fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read by the next one.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name)
    {
        // A file that cannot be opened gives an empty string, not an error.
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The record as it arrives from a peer.
    static AnimationInfoInternet received(struct soap* soap, const AnimationInfoInternet& sent, const char* name)
    {
        api__Animation wire;
        sent.fillAnimation(soap, &wire);
        // The sender's own name is replaced by one the test chooses, as a peer could send it. The
        // copy belongs to the soap context and lasts until soap_end.
        wire.animFileName = soap_strdup(soap, name);
        return AnimationInfoInternet(&wire);
    }

    fs::path old;
    fs::path dir;
};

} // namespace

TEST_F(AnimationTransfer, FileTravelsAsBase64)
{
    std::string bytes(5000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    write("gfx/local/Face.flc", bytes);
    write("gfx/local/Empty.flc", "");
    ot::RefPtr<graphics::AnimationInfo> info = new graphics::FlicAnimationInfo("gfx/local/Face.flc", 2, 154, 157);
    AnimationInfoInternet sent(1, 77, info);
    // 5000 bytes make 1667 groups of three, and 1667 * 4 is 6668. The last group has only two
    // bytes, hence the one '=' at the end.
    EXPECT_EQ(sent.getData().size(), 6668u);
    EXPECT_EQ(sent.getData().back(), '=');
    EXPECT_EQ(sent.getFormat(), graphics::ANIMATION_FORMAT_FLIC);
    EXPECT_EQ(sent.getPlayMode(), 2);
    ot::RefPtr<graphics::AnimationInfo> empty = new graphics::FlicAnimationInfo("gfx/local/Empty.flc", 0, 154, 157);
    // An empty file is no error and gives empty data, unlike a missing one, which makes the
    // constructor throw.
    EXPECT_TRUE(AnimationInfoInternet(0, 1, empty).getData().empty());
    // Files of several pieces, of sizes around the multiples of three, come
    // out as the text of the whole file.
    for (size_t size : {size_t(600000), size_t(600001), size_t(600002), size_t(3 * 64 * 1024)}) {
        std::string big(size, '\0');
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>(i * 13 + i / 7);
        write("gfx/local/Big.flc", big);
        ot::RefPtr<graphics::AnimationInfo> whole = new graphics::FlicAnimationInfo("gfx/local/Big.flc", 0, 154, 157);
        EXPECT_EQ(AnimationInfoInternet(0, 1, whole).getData(),
                  ot::Base64::encode(reinterpret_cast<const unsigned char*>(big.data()), big.size()))
            << size;
    }
}

// A received face is written, byte for byte, flat into the received faces
// folder under the last component of its name.
TEST_F(AnimationTransfer, AWholeFlicIsStoredFlatInTheReceivedFacesFolder)
{
    const std::string flic = nettest::smallFlic();
    // If the sample were not accepted here, the refusals further down would prove nothing about
    // names, modes or links.
    ASSERT_TRUE(AnimationInfoInternet::isAcceptedFlic(flic));
    write("gfx/local/Face.flc", flic);
    ot::RefPtr<graphics::AnimationInfo> info = new graphics::FlicAnimationInfo("gfx/local/Face.flc", 2, 154, 157);
    AnimationInfoInternet sent(1, 77, info);
    struct soap soap;
    soap_init(&soap);
    AnimationInfoInternet got = received(&soap, sent, "gfx/a/b/c/d/Face.flc");
    EXPECT_EQ(got.getAnimationType(), 1);
    EXPECT_EQ(got.getUniqueId(), 77);
    ASSERT_EQ(got.storeFile(), 1);
    EXPECT_EQ(read("faces/remote/Face.flc"), flic);
    EXPECT_TRUE(AnimationInfoInternet::isAcceptedFlicFile("faces/remote/Face.flc"));
    EXPECT_FALSE(fs::exists("gfx/a"));
    // The folder may hold the stored face and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator("faces/remote"), fs::directory_iterator()), 1)
        << "no temporary left";

    // A face the player made read-only, or a link in its place, is kept.
    ASSERT_EQ(chmod("faces/remote/Face.flc", 0444), 0);
    EXPECT_EQ(received(&soap, sent, "Face.flc").storeFile(), 0);
    ASSERT_EQ(chmod("faces/remote/Face.flc", 0644), 0);
    write("gfx/local/target.flc", "mine");
    // The target must be absolute, since a relative link is resolved from the folder it lies in,
    // here faces/remote.
    fs::create_symlink(fs::absolute("gfx/local/target.flc"), "faces/remote/Link.flc");
    EXPECT_EQ(received(&soap, sent, "Link.flc").storeFile(), 0);
    EXPECT_EQ(read("gfx/local/target.flc"), "mine");
    EXPECT_EQ(read("faces/remote/Face.flc"), flic);
    // The gSOAP order: first the C++ objects the context manages, then its other memory, then the
    // context itself.
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
}

// A peer names the file and sends its bytes: nothing is written but a whole
// FLIC under a plain name, nothing outside the received faces folder, and
// nothing at all while downloads are off.
TEST_F(AnimationTransfer, RefusedNamesAndBrokenOrEmptyDataWriteNothing)
{
    const std::string flic = nettest::smallFlic();
    write("gfx/local/Face.flc", flic);
    write("gfx/local/Half.flc", flic.substr(0, flic.size() / 2));
    write("gfx/local/Empty.flc", "");
    write("gfx/local/Text.flc", "FLIC");
    struct soap soap;
    soap_init(&soap);
    // storeFile returns 0 for every refusal, so the log is what tells a refused name from refused
    // data.
    LogCapture log("graphic.AnimationInfoInternet");
    struct Case {
        const char* local;
        const char* name;
    };
    // The name cases send a good face, and the last three send bad data under acceptable names, so
    // each case has one reason to be refused.
    const Case cases[] = {
        {"gfx/local/Face.flc", "../outside.flc"},
        {"gfx/local/Face.flc", "gfx/../../outside.flc"},
        {"gfx/local/Face.flc", "gfx/.."},
        {"gfx/local/Face.flc", "/tmp/vorlane-abs.flc"},
        {"gfx/local/Face.flc", "\\share\\face.flc"},
        {"gfx/local/Face.flc", "C:face.flc"},
        {"gfx/local/Face.flc", "gfx\\..\\..\\x.flc"},
        {"gfx/local/Face.flc", "engines.xml"},
        {"gfx/local/Face.flc", ""},
        {"gfx/local/Face.flc", "gfx/.hidden.flc"},
        {"gfx/local/Face.flc", "gfx/face one.flc"},
        {"gfx/local/Face.flc", "gfx/face.png"},
        {"gfx/local/Half.flc", "gfx/half.flc"},
        {"gfx/local/Empty.flc", "gfx/empty.flc"},
        {"gfx/local/Text.flc", "gfx/text.flc"},
    };
    for (const Case& c : cases) {
        AnimationInfoInternet sent(0, 1, new graphics::FlicAnimationInfo(c.local, 0, 154, 157));
        EXPECT_EQ(received(&soap, sent, c.name).storeFile(), 0) << c.name;
    }
    EXPECT_EQ(log.count("Error in AnimationInfoInternet::storeFile(), refused file name: ../outside.flc"), 1);
    for (const char* name : {"gfx/half.flc", "gfx/empty.flc", "gfx/text.flc"})
        EXPECT_EQ(
            log.count(std::string("Error in AnimationInfoInternet::storeFile(), not a whole FLIC animation: ") + name),
            1)
            << name;
    // Data over the limit is dropped on arrival.
    api__Animation wire;
    AnimationInfoInternet(0, 1, new graphics::FlicAnimationInfo("gfx/local/Face.flc", 0, 154, 157))
        .fillAnimation(&soap, &wire);
    wire.animFileName = soap_strdup(&soap, "gfx/big.flc");
    // Four characters, one base64 group, past the limit.
    const std::string big(AnimationInfoInternet::MAX_DATA_LENGTH + 4, 'A');
    wire.cData->__ptr = reinterpret_cast<unsigned char*>(soap_strdup(&soap, big.c_str()));
    // The size includes the terminating zero that soap_strdup copied.
    wire.cData->__size = static_cast<int>(big.size() + 1);
    EXPECT_EQ(AnimationInfoInternet(&wire).storeFile(), 0);

    // The face and the name sent next would be accepted otherwise, so only the setting can refuse
    // them.
    game::GameConfig::setDownloadAnimations(0);
    AnimationInfoInternet sent(0, 1, new graphics::FlicAnimationInfo("gfx/local/Face.flc", 0, 154, 157));
    EXPECT_EQ(received(&soap, sent, "gfx/peer/Off.flc").storeFile(), 0);
    game::GameConfig::setDownloadAnimations(1);
    // Not even the folder may be created by a refused file.
    EXPECT_FALSE(fs::exists("faces"));
    EXPECT_FALSE(fs::exists(dir / "outside.flc"));
    EXPECT_FALSE(fs::exists("/tmp/vorlane-abs.flc"));
    EXPECT_FALSE(fs::exists("engines.xml"));
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
}

TEST_F(AnimationTransfer, AnUnreadableLocalFileFailsAfterItsAttempts)
{
    ot::RefPtr<graphics::AnimationInfo> info = new graphics::FlicAnimationInfo("gfx/none.flc", 0, 154, 157);
    EXPECT_ANY_THROW(AnimationInfoInternet(0, 1, info));
}
