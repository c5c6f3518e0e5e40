// The description and face exchange of the calling side, on a client whose
// thread never runs: the peer's answers are put into its queues by hand.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "game/net/GameEngineInfoDownloader.h"
#include "game/net/InternetClient.h"
#include "game/net/AnimationInfoInternet.h"
#include "graphics/anim/FlicAnimationInfo.h"
#include "soap/soapH.h"
#include "NetScenario.h"
#include "NetTestSupport.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

class NoCalls : public AbstractProtocolWrapper {
public:
    void initialize() override {}
    void release() override {}
    InternetSenderCommandWSPtr executeCommand(const InternetSenderCommandWSPtr&, const String&, CHAR, LONG, INT& dResult,
                                              BOOL& bSuccess, BOOL& bEndOfStream) override
    {
        dResult = -3;
        bSuccess = bEndOfStream = 0;
        return InternetSenderCommandWSPtr();
    }
};

class Downloader : public ::testing::Test {
protected:
    void SetUp() override
    {
        old = fs::current_path();
        dir = fs::temp_directory_path() / ("vorlane-dl-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        client = new InternetClient("127.0.0.1:1", new NoCalls());
        client->setGameId(5);
        downloader = new GameEngineInfoDownloader(client, 1, 0);
    }
    void TearDown() override
    {
        downloader->stop();
        downloader = nullptr;
        client = nullptr;
        fs::current_path(old);
        fs::remove_all(dir);
    }
    // The server's description of its player on 'O', arriving as answer 8.
    void arrive(const std::string& normalFile)
    {
        ot::RefPtr<GameEngineInfoInternet> info = new GameEngineInfoInternet();
        info->setName("Remote");
        info->setSquare('O');
        info->setUniqueId(31);
        info->setAnimationFile(0, normalFile);
        InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(WS_GET_SERVER_GAME_ENGINE_INFO_ID);
        answer->setGameEngineInfoInternet(info);
        client->pushIncomingCommand(answer);
    }

    fs::path old;
    fs::path dir;
    ot::RefPtr<InternetClient> client;
    ot::RefPtr<GameEngineInfoDownloader> downloader;
};

} // namespace

TEST_F(Downloader, NothingHappensBeforeTheSideIsKnown)
{
    nettest::Scenario scenario('X', "Local", false);
    arrive("gfx/peer/face.flc");
    downloader->processClient();
    EXPECT_EQ(client->getIncomingCount(), 1);
    EXPECT_EQ(scenario.game->getGameEngineInfoReceived('O'), 0);
}

// With downloads off, or with a name outside the working directory, nothing
// is asked for and the peer is installed with the placeholders.
TEST_F(Downloader, FacesAreNotFetchedWhenOffOrNamedOutsideTheWorkingDirectory)
{
    struct Case {
        BOOL downloads;
        const char* file;
    };
    const Case cases[] = {{0, "gfx/peer/face.flc"}, {1, "../face.flc"}, {1, "/etc/face.flc"}};
    for (const Case& c : cases) {
        nettest::Scenario scenario('X', "Local", false);
        GameConfig::setDownloadAnimations(c.downloads);
        downloader->setSquare('O');
        arrive(c.file);
        downloader->processClient();
        EXPECT_FALSE(client->hasOutgoingCommand(WS_GET_SERVER_ANIMATION_ID)) << c.file;
        EXPECT_EQ(scenario.game->getGameEngineInfoReceived('O'), 1) << c.file;
        EXPECT_EQ(scenario.remote->getRemoteName(), "Remote");
        client->reset();
    }
}

// A fetched face is stored only under the name that was asked for.
TEST_F(Downloader, AFetchedFaceIsStoredOnlyUnderTheRequestedName)
{
    fs::create_directories("gfx/local");
    std::ofstream("gfx/local/mine.flc") << "FLICDATA";
    ot::RefPtr<graphics::AnimationInfo> local = new graphics::FlicAnimationInfo("gfx/local/mine.flc", 0, 154, 157);
    const char* names[] = {"gfx/peer/other.flc", "gfx/peer/face.flc"};
    for (const char* name : names) {
        graphics::AnimationInfoInternet sent(0, 31, local);
        struct soap soap;
        soap_init(&soap);
        api__Animation wire;
        sent.fillAnimation(&soap, &wire);
        wire.animFileName = soap_strdup(&soap, name);
        InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(WS_GET_SERVER_ANIMATION_ID, 'O');
        answer->setAnimationInfoInternet(new graphics::AnimationInfoInternet(&wire));
        soap_destroy(&soap);
        soap_end(&soap);
        soap_done(&soap);
        client->pushIncomingCommand(answer);
        GameConfig::setDownloadAnimations(1);
        BOOL got = downloader->downloadFile2Client(0, 31, 'O', "gfx/peer/face.flc");
        InternetSenderCommandWSPtr request = client->popOutgoingCommand(WS_GET_SERVER_ANIMATION_ID, 'O');
        ASSERT_TRUE(request);
        EXPECT_EQ(request->getAnimationType(), 0);
        EXPECT_EQ(request->getAnimationUniqueId(), 31);
        EXPECT_EQ(got, std::string(name) == "gfx/peer/face.flc" ? 1 : 0) << name;
    }
    EXPECT_FALSE(fs::exists("gfx/peer/other.flc"));
    std::ifstream in("gfx/peer/face.flc");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "FLICDATA");
}
