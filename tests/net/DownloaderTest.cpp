// The description and face exchange of the calling side, on a client whose
// thread never runs: the peer's answers are put into its queues by hand.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NetScenario.h"
#include "NetTestSupport.h"
#include "PostedTexts.h"
#include "SmallFlic.h"
#include "engines/CStopException.h"
#include "game/ResourceBundle.h"
#include "game/net/AnimationInfoInternet.h"
#include "game/net/GameEngineInfoDownloader.h"
#include "game/net/InternetClient.h"
#include "game/net/InternetServer.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "soap/soapH.h"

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
        std::ofstream("messages_en.properties") << "game.client.wrongsquare=CLIENT WRONG %c\n"
                                                   "game.server.wrongsquare=SERVER WRONG %c\n";
        applicationResourceBundle = new ResourceBundle("./messages", "en");
    }
    void TearDown() override
    {
        downloader->stop();
        downloader = nullptr;
        client = nullptr;
        applicationResourceBundle = nullptr;
        InternetServer::releaseInstance();
        fs::current_path(old);
        fs::remove_all(dir);
    }
    static ot::RefPtr<GameEngineInfoInternet> description(char cSquare, const std::string& normalFile)
    {
        ot::RefPtr<GameEngineInfoInternet> info = new GameEngineInfoInternet();
        info->setName("Remote");
        info->setSquare(cSquare);
        info->setUniqueId(31);
        info->setAnimationFile(0, normalFile);
        return info;
    }
    // The server's description of its player on 'O', arriving as answer 8.
    void arrive(const std::string& normalFile, char cSquare = 'O')
    {
        InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(WS_GET_SERVER_GAME_ENGINE_INFO_ID);
        answer->setGameEngineInfoInternet(description(cSquare, normalFile));
        client->pushIncomingCommand(answer);
    }
    std::vector<testsupport::PostedTexts::Post> posted() { return messages.posts(); }

    testsupport::PostedTexts messages;

    // The server's answer to a face request: the local file under the name.
    void answerAnimation(const ot::RefPtr<graphics::AnimationInfo>& file, const char* name)
    {
        graphics::AnimationInfoInternet sent(0, 31, file);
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

// A fetched face is stored only under the name that was asked for, flat in
// the received faces folder.
TEST_F(Downloader, AFetchedFaceIsStoredOnlyUnderTheRequestedName)
{
    const std::string flic = nettest::smallFlic();
    fs::create_directories("gfx/local");
    std::ofstream("gfx/local/mine.flc", std::ios::binary) << flic;
    ot::RefPtr<graphics::AnimationInfo> local = new graphics::FlicAnimationInfo("gfx/local/mine.flc", 0, 154, 157);
    const char* names[] = {"gfx/peer/other.flc", "gfx/peer/face.flc"};
    for (const char* name : names) {
        answerAnimation(local, name);
        GameConfig::setDownloadAnimations(1);
        BOOL got = downloader->downloadFile2Client(0, 31, 'O', "gfx/peer/face.flc");
        InternetSenderCommandWSPtr request = client->popOutgoingCommand(WS_GET_SERVER_ANIMATION_ID, 'O');
        ASSERT_TRUE(request);
        EXPECT_EQ(request->getAnimationType(), 0);
        EXPECT_EQ(request->getAnimationUniqueId(), 31);
        EXPECT_EQ(got, std::string(name) == "gfx/peer/face.flc" ? 1 : 0) << name;
    }
    EXPECT_FALSE(fs::exists("faces/remote/other.flc"));
    EXPECT_FALSE(fs::exists("gfx/peer"));
    std::ifstream in("faces/remote/face.flc", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), flic);
}

// A face that does not arrive whole is reported as failed and leaves no file
// that would count as present; only a whole copy already received is used.
TEST_F(Downloader, ABrokenFaceFailsAndOnlyAWholeCopyCountsAsPresent)
{
    nettest::Scenario scenario('X', "Local", false);
    applicationResourceBundle = new ResourceBundle(std::string(VORLANE_SOURCE_DIR) + "/data/messages", "en");
    GameConfig::setDownloadAnimations(1);
    fs::create_directories("gfx/local");
    std::ofstream("gfx/local/broken.flc", std::ios::binary) << "FLIC but not one";
    answerAnimation(new graphics::FlicAnimationInfo("gfx/local/broken.flc", 0, 154, 157), "gfx/peer/face.flc");
    EXPECT_EQ(downloader->downloadFile2Client(0, 31, 'O', "gfx/peer/face.flc"), 0);
    EXPECT_FALSE(fs::exists("faces/remote/face.flc"));
    const std::vector<std::string> texts = messages.texts();
    const std::string failed = ResourceBundle::getMessage("game.client.download.animation.failed");
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [&](const std::string& t) { return t.find(failed) != std::string::npos; }));

    // An empty file left by an older copy is fetched again; a whole one is not.
    fs::create_directories("faces/remote");
    std::ofstream("faces/remote/empty.flc");
    std::ofstream("faces/remote/whole.flc", std::ios::binary) << nettest::smallFlic();
    downloader->setSquare('O');
    client->reset();
    ot::RefPtr<GameEngineInfoInternet> info = new GameEngineInfoInternet();
    info->setName("Remote");
    info->setSquare('O');
    info->setUniqueId(31);
    for (INT t = 0; t < GameEngineInfoInternet::NUMBER_OF_ANIMATIONS; ++t)
        info->setAnimationFile(t, t == 0 ? "gfx/peer/whole.flc" : "gfx/peer/empty.flc");
    InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(WS_GET_SERVER_GAME_ENGINE_INFO_ID);
    answer->setGameEngineInfoInternet(info);
    client->pushIncomingCommand(answer);
    INT asked = -1;
    std::thread stopper([&] {
        nettest::waitFor([&] { return client->hasOutgoingCommand(WS_GET_SERVER_ANIMATION_ID) != 0; });
        InternetSenderCommandWSPtr request = client->popOutgoingCommand(WS_GET_SERVER_ANIMATION_ID, 'O');
        asked = request ? request->getAnimationType() : -2;
        downloader->setStopped(true);
    });
    EXPECT_THROW(downloader->processClient(), engines::CStopException);
    stopper.join();
    EXPECT_EQ(asked, 1);  // the first face fetched is the empty one
    applicationResourceBundle = nullptr;
}

// The received description is installed only on a side played by a network
// opponent of the right kind: one this copy calls on the calling side, one
// it serves on the serving side. Otherwise the side's message says so.
TEST_F(Downloader, ADescriptionIsInstalledOnlyOnTheSideOfTheRightNetworkOpponent)
{
    struct Case {
        bool serving;
        char local;       // the local player's side; the network opponent has the other
        bool serverEntry; // the opponent's description is a served client's
        char named;       // the side the peer's description names
        const char* message;
    };
    const Case cases[] = {
        {false, 'X', false, 'O', nullptr},          {false, 'O', false, 'O', "CLIENT WRONG O"},
        {false, 'X', true, 'O', "CLIENT WRONG O"},  {true, 'O', true, 'X', nullptr},
        {true, 'X', true, 'X', "SERVER WRONG X"},   {true, 'O', false, 'X', "SERVER WRONG X"},
    };
    GameConfig::setDownloadAnimations(0);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    ot::RefPtr<GameEngineInfoDownloader> serving = new GameEngineInfoDownloader(server, 0, 0);
    for (const Case& c : cases) {
        const std::string label = std::string(c.serving ? "serving" : "calling") + " local " + c.local + " named " + c.named;
        nettest::Scenario scenario(c.local, "Local", c.serverEntry);
        messages.clear();
        if (c.serving) {
            serving->setSquare(getOpponentSquare(c.local));
            // Addressed as the serving side takes it; the side it names is the peer's word.
            InternetSenderCommandWSPtr sent = new InternetSenderCommandWS(WS_SET_CLIENT_GAME_ENGINE_INFO_ID, c.local);
            sent->setGameEngineInfoInternet(description(c.named, "gfx/peer/face.flc"));
            server->pushIncomingCommand(sent);
            serving->processServer();
        } else {
            downloader->setSquare(getOpponentSquare(c.local));
            arrive("gfx/peer/face.flc", c.named);
            downloader->processClient();
        }
        const bool installed = c.message == nullptr;
        EXPECT_EQ(scenario.game->getGameEngineInfoReceived(c.named), installed ? 1 : 0) << label;
        EXPECT_EQ(scenario.remote->getRemoteName(), installed ? "Remote" : "") << label;
        EXPECT_EQ(scenario.local->getRemoteName(), "") << label;
        if (!installed) {
            const std::vector<testsupport::PostedTexts::Post> warning{{c.message, 1}};
            EXPECT_EQ(posted(), warning) << label;
        } else {
            EXPECT_TRUE(posted().empty()) << label;
        }
        client->reset();
        server->reset();
    }
    serving->stop();
}

// With network opponents on both sides, the description that one peer sends
// becomes the other peer's, and goes out to it as this copy's description of
// that side.
TEST_F(Downloader, APeersDescriptionIsHandedToTheOtherPeersDownloader)
{
    GameConfig::setDownloadAnimations(0);
    ot::RefPtr<GameEngineInfo> peerX = new GameEngineInfo(1, 2, "PEER X", "", ot::RefPtr<graphics::Face>());
    ot::RefPtr<GameEngineInfo> peerO = new GameEngineInfo(2, 2, "PEER O", "", ot::RefPtr<graphics::Face>());
    ot::RefPtr<Game> game = new Game(nullptr, peerX, nullptr, peerO);
    Referee::setInstance(new Referee(game));
    ot::RefPtr<InternetClient> clientX = new InternetClient("127.0.0.1:2", new NoCalls());
    clientX->setGameId(6);
    ot::RefPtr<GameEngineInfoDownloader> toX = new GameEngineInfoDownloader(clientX, 1, 0);
    toX->setSquare('X');
    downloader->setSquare('O');
    arrive("gfx/peer/face.flc");
    downloader->processClient();
    EXPECT_EQ(peerO->getRemoteName(), "Remote");
    toX->processClient();
    InternetSenderCommandWSPtr out = clientX->popOutgoingCommand(WS_SET_CLIENT_GAME_ENGINE_INFO_ID, 'X');
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->getGameEngineInfoInternet());
    EXPECT_EQ(out->getGameEngineInfoInternet()->getName(), "Remote");
    EXPECT_EQ(out->getGameEngineInfoInternet()->getSquare(), 'O');
    toX->stop();
    Referee::releaseInstance();
}
