/*
 * Checks the description a player's program sends to its opponent and what the receiver makes of
 * it. message() builds the sender's side, createGameEngineInfo() turns it into a remote
 * description, and the tests compare the ratings, animation files and texts that come out. The
 * rating is kept only while it matches the hash computed by the sender; otherwise 800 takes its
 * place. The last test also passes received texts through the catalogue files and reads them back.
 */
#include "game/net/GameEngineInfoInternet.h"
#include "ConfigFixture.h"
#include "LogCapture.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"

#include <cstdint>

#include "soap/soapH.h"

using game::GameEngineInfo;
using game::GameEngineInfoInternet;
using ot::RefPtr;

class GameEngineInfoInternetTest : public ConfigFixture {
protected:
    // The message a peer sends for its player.
    RefPtr<GameEngineInfoInternet> message(INT rating)
    {
        RefPtr<graphics::Face> face(new graphics::Face("PEER FACE", "THEIRS"));
        // Only animation 0 is set, so the other indexes show how an absent file name is handled.
        face->setAnimationInfo(0, new graphics::FlicAnimationInfo("gfx/peer.flc", 2, 154, 157));
        RefPtr<GameEngineInfo> theirs(new GameEngineInfo(52, 1, "STEEL 3", "SEARCH", face));
        theirs->setRating(rating);
        // The hash covers the rating, so it has to be computed after setRating; the other way
        // round the receiver would show 800.
        theirs->updateHash();
        return new GameEngineInfoInternet(theirs, 'O');
    }
};

TEST_F(GameEngineInfoInternetTest, AMessageBecomesARemoteDescription)
{
    RefPtr<GameEngineInfoInternet> sent = message(1900);
    EXPECT_EQ(sent->getSquare(), 'O');
    EXPECT_EQ(sent->getAnimationFile(0), "gfx/peer.flc");
    EXPECT_EQ(sent->getAnimationPlayMode(0), 2);
    EXPECT_EQ(sent->getAnimationFile(1), "");
    // The file was not created in this test. Once it exists in the working directory, the same
    // call gives true, as a later test shows.
    EXPECT_FALSE(sent->isAnimationFileAvailable(0));

    RefPtr<GameEngineInfo> info = sent->createGameEngineInfo();
    ASSERT_FALSE(info.isNull());
    EXPECT_EQ(info->getSort(), 2);
    // What the sender calls its own name and type arrives in the remote fields, and the receiver's
    // own name stays empty. The id is a new one as well.
    EXPECT_EQ(info->getName(), "");
    EXPECT_EQ(info->getLocalName(), "");
    EXPECT_NE(info->getUniqueId(), sent->getUniqueId());
    EXPECT_EQ(info->getRemoteName(), "STEEL 3");
    EXPECT_EQ(info->getRemoteType(), 52);
    EXPECT_EQ(info->getRating(), 1900) << "a matching value keeps the rating";
    // One default per animation index. None of the named files exists here, so all four slots get
    // theirs and are marked as fallback.
    const char* defaults[] = {"gfx/engines/noimage.flc", "gfx/local/good.flc", "gfx/local/poor.flc",
                              "gfx/engines/noimage.flc"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info->getFace()->getAnimationInfo(i)->getFileName(), defaults[i]);
        EXPECT_TRUE(info->getFace()->getAnimationInfo(i)->isFallback());
    }
    EXPECT_EQ(info->getEffectiveName(), "") << "shown only once copied as valid remote info";

    // Raised by one without a new value: shown with 800.
    RefPtr<GameEngineInfoInternet> forged = message(1900);
    forged->setRating(1901);
    LogCapture log("game.GameEngineInfoInternet");
    EXPECT_EQ(forged->createGameEngineInfo()->getRating(), 800);
    EXPECT_TRUE(log.contains("Wrong hash in remote game engine: STEEL 3, rating set to default value: 800"));
}

TEST_F(GameEngineInfoInternetTest, APeersRatingStaysWithinTheRatingLimits)
{
    // Sealed by the peer as it stands; outside the limits it is brought in
    // and then no longer matches its seal, so the default shows.
    const std::pair<INT, INT> cases[] = {{1900, 1900},  {32767, 32767}, {-32767, -32767},
                                         {32768, 800},  {-32768, 800},  {INT32_MAX, 800},
                                         {INT32_MIN, 800}};
    // For 32768 the rating becomes 32767 while the hash was made for 32768, so the check fails and
    // 800 is shown. The limits are symmetric, which puts -32768 outside too.
    for (const auto& [announced, shown] : cases) {
        RefPtr<GameEngineInfo> info = message(announced)->createGameEngineInfo();
        ASSERT_FALSE(info.isNull());
        EXPECT_EQ(info->getRating(), shown) << announced;
    }
}

TEST_F(GameEngineInfoInternetTest, PeerFileNamesStayInsideTheWorkingDirectory)
{
    write("gfx/peer.flc", "x");
    // Both files really exist, so the outer one can only be refused for its path and not because
    // it is missing.
    write("../outside.flc", "x");
    RefPtr<GameEngineInfoInternet> sent = message(1000);
    sent->setAnimationFile(1, "../outside.flc");
    // An absolute path is refused even though it leads to the same file that is accepted at index
    // 0 under its relative name.
    sent->setAnimationFile(2, directory + "/gfx/peer.flc");
    RefPtr<GameEngineInfo> info = sent->createGameEngineInfo();
    EXPECT_EQ(info->getFace()->getAnimationInfo(0)->getFileName(), "gfx/peer.flc");
    EXPECT_EQ(info->getFace()->getAnimationInfo(0)->getPlayMode(), 2);
    EXPECT_EQ(info->getFace()->getAnimationInfo(1)->getFileName(), "gfx/local/good.flc");
    EXPECT_EQ(info->getFace()->getAnimationInfo(2)->getFileName(), "gfx/local/poor.flc");
    EXPECT_TRUE(sent->isAnimationFileAvailable(0));
    // Lies above the working directory, so the test removes it itself.
    std::remove("../outside.flc");

    LogCapture log("game.GameEngineInfoInternet");
    // Valid indexes are 0 to 3. Reading index 4 gives an empty text, and both this call and the
    // write to -1 log one assertion.
    EXPECT_EQ(sent->getAnimationFile(4), "");
    sent->setAnimationFile(-1, "x");
    EXPECT_EQ(log.count("Assertion failed: FALSE"), 2);
}

// A peer's texts end up in the catalogue: they are cut between characters
// and kept in the form the catalogue reads back, so no text a peer sends can
// keep the catalogue from being written or come back changed.
TEST_F(GameEngineInfoInternetTest, APeersTextsAreKeptAsTheCatalogueReadsThemBack)
{
    const std::string n999(999, 'n');
    // The limit is 1000 bytes. After 999 letters a two-byte character would end at 1001, so it is
    // dropped whole and 999 remain; in the second row the letter a still fits as byte 1000. The
    // literals are split before B because a hex escape would otherwise take the B in as another
    // digit.
    const std::pair<std::string, std::string> cases[] = {
        {n999 + "\xC3\xA9", n999},
        {n999 + "a\xC3\xA9", n999 + "a"},
        {"A\x01" "B\x1B", "A?B?"},
        {"A\xFF" "B", "A?B"},
        {"A\xEF\xBF\xBF", "A?"},
        {" A\r\nB ", "A  B"},
        {"\xF0\x9F\x98\x80 & <x>", "\xF0\x9F\x98\x80 & <x>"},
    };
    write("engines.xml", "<engines><engine name=\"C1\" description=\"A\" sort=\"COMPUTER\" type=\"40\"/></engines>");
    write("engines_user.xml", "<engines><engine name=\"NET\" description=\"R\" sort=\"INTERNET\" type=\"1\" "
                              "remote_name=\"r\"><face name=\"f\" description=\"g\"/></engine></engines>");
    for (const auto& [sent, kept] : cases) {
        SCOPED_TRACE(sent);
        std::string text = sent;
        api__GameEngineInfoInternet wire{};
        // The wire structure holds plain pointers, so the text is a local copy that can be written
        // to and outlives the constructor call. All four fields share it.
        wire.name = wire.description = wire.faceName = wire.faceDescription = &text[0];
        GameEngineInfoInternet received(&wire);
        EXPECT_EQ(received.getName(), kept);
        EXPECT_EQ(received.getFaceName(), kept);

        GameConfig::cleanup();
        GameConfig::initAllEnginesXML();
        RefPtr<GameEngineInfo> net = GameConfig::getGameEngineInfoByName("NET");
        ASSERT_FALSE(net.isNull());
        // The user file is not reset between cases, so NET still carries the previous texts until
        // this call replaces them.
        net->copyRemoteInfo(received.createGameEngineInfo());
        EXPECT_TRUE(GameConfig::storeAllEngines()) << read("engines_user.xml");
        // Dropping the catalogue and loading it again makes the checks below read the file, not
        // the objects just edited. NET has to be looked up again afterwards.
        GameConfig::cleanup();
        GameConfig::initAllEnginesXML();
        net = GameConfig::getGameEngineInfoByName("NET");
        ASSERT_FALSE(net.isNull());
        EXPECT_EQ(net->getRemoteName(), kept);
        EXPECT_EQ(net->getFace()->getName(), kept);
    }
}
