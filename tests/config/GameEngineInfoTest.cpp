/*
 * Checks the description of a single player or engine: its id and copies, its attributes as text,
 * rating bands, server address, the remote details shown for an opponent, and the hash that guards
 * the rating. Most descriptions are built around the small face from someFace(). updateHash()
 * records the current values and checkHash() compares against them later, so edits have to come
 * before the first call. On a mismatch the rating drops to 800 and the hash is renewed, unless the
 * game.ih setting is Y.
 */
#include <algorithm>
#include <thread>

#include "ConfigFixture.h"
#include "LogCapture.h"
#include "game/GameEngineInfo.h"
#include "game/Properties.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"

using game::GameEngineInfo;
using ot::RefPtr;

namespace {

// The single animation gives the copy test an object whose address it can compare.
RefPtr<graphics::Face> someFace()
{
    RefPtr<graphics::Face> face(new graphics::Face("F", "D"));
    face->setAnimationInfo(0, new graphics::FlicAnimationInfo("a.flc", 0, 154, 157));
    return face;
}

} // namespace

class GameEngineInfoTest : public ConfigFixture {
};

TEST_F(GameEngineInfoTest, IdsCountUpAndCopiesKeepThem)
{
    RefPtr<GameEngineInfo> first(new GameEngineInfo(0, 0, "A", "", someFace()));
    // Must directly follow the first construction: another id drawn in between would break the
    // check for first plus one.
    RefPtr<GameEngineInfo> second(new GameEngineInfo(someFace()));
    EXPECT_GE(first->getUniqueId(), 1);
    EXPECT_EQ(second->getUniqueId(), first->getUniqueId() + 1);

    // The deep copy edits a face of its own that still shares the animations.
    RefPtr<GameEngineInfo> deep(new GameEngineInfo(first));
    EXPECT_EQ(deep->getUniqueId(), first->getUniqueId());
    EXPECT_EQ(deep->getHash(), first->getHash());
    EXPECT_NE(deep->getFace().get(), first->getFace().get());
    EXPECT_EQ(deep->getFace()->getAnimationInfo(0).get(), first->getFace()->getAnimationInfo(0).get());
    deep->getFace()->setName("CHANGED");
    EXPECT_EQ(first->getFace()->getName(), "F");

    // The copy constructor shares the face, whereas the constructor taking a RefPtr, used above,
    // gives the copy a face of its own.
    GameEngineInfo shallow(*first);
    EXPECT_EQ(shallow.getUniqueId(), first->getUniqueId());
    EXPECT_EQ(shallow.getFace().get(), first->getFace().get());
    // Still equal although the copy's face was renamed, while a separately made description is
    // not.
    EXPECT_TRUE(first->equals(deep));
    EXPECT_FALSE(first->equals(second));
    EXPECT_FALSE(first->equals(RefPtr<GameEngineInfo>()));

    // Ids stay unique when descriptions are made on several threads.
    std::vector<LONG> ids(400);
    // Each call fills every second slot from begin on. One thread takes the even and the other the
    // odd ones, so they never write the same element and need no lock of their own.
    auto make = [&](size_t begin) {
        for (size_t i = begin; i < ids.size(); i += 2)
            ids[i] = GameEngineInfo::nextUniqueId();
    };
    std::thread other(make, 1);
    make(0);
    // Both halves must be complete before the ids are sorted and read.
    other.join();
    // Sorting puts equal ids side by side, where adjacent_find would see them; reaching the end
    // means there was no duplicate.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(GameEngineInfoTest, AttributesReadAndWriteAsText)
{
    RefPtr<GameEngineInfo> info(new GameEngineInfo(someFace()));
    EXPECT_EQ(info->getType(), 0);
    // A description made from a face alone has sort -1, which reads as LOCAL in text form.
    EXPECT_EQ(info->getSort(), -1);
    EXPECT_EQ(info->getAttribute(game::ATTRIBUTE_SORT), "LOCAL");
    EXPECT_EQ(info->getAddress(), "LOCALHOST");
    EXPECT_EQ(info->getRating(), 800);
    EXPECT_EQ(info->getEnginesURL(), "./engines_user.xml");

    struct Case {
        INT index;
        const char* written;
        const char* read;
    };
    // The rows run in order on one object, so a refused value shows what was there before: port 80
    // leaves 9010. Numbers skip leading blanks and stop at the first other character, so "
    // 1234xyz" gives 1234 and "abc" gives 0. Indexes 15 and -1 name no attribute; writing does
    // nothing and reading gives an empty text.
    const Case cases[] = {
        {game::ATTRIBUTE_SERVER, "True", "false"},
        {game::ATTRIBUTE_SERVER, "TRUE", "true"},
        {game::ATTRIBUTE_SERVER, "true", "true"},
        {game::ATTRIBUTE_SORT, "local", "LOCAL"},
        {game::ATTRIBUTE_SORT, "INTERNET", "INTERNET"},
        {game::ATTRIBUTE_REMOTE_SORT, "COMPUTER", "COMPUTER"},
        {game::ATTRIBUTE_RATING, "  1234xyz", "1234"},
        {game::ATTRIBUTE_RATING, "-5", "-5"},
        {game::ATTRIBUTE_HASH, "abc", "0"},
        {game::ATTRIBUTE_TYPE, "+44", "44"},
        {game::ATTRIBUTE_PORT, "80", "9010"},
        {game::ATTRIBUTE_PORT, "9020", "9020"},
        {game::ATTRIBUTE_DLL_INIT_PARAMETER, "7", "7"},
        {game::ATTRIBUTE_ADDRESS, "host", "host"},
        {game::ATTRIBUTE_ENGINES_URL, "./plugins/p/engines.xml", "./plugins/p/engines.xml"},
        {15, "x", ""},
        {-1, "x", ""},
    };
    for (const Case& c : cases) {
        info->setAttribute(c.index, c.written);
        EXPECT_EQ(info->getAttribute(c.index), c.read) << c.index << " " << c.written;
    }
    // The table left the sort at INTERNET. Writing the text brings the number back to -1, which
    // the text comparison alone would not show.
    info->setAttribute(game::ATTRIBUTE_SORT, "local");
    EXPECT_EQ(info->getSort(), -1);

    // The local name is fixed by the first naming only.
    info->setAttribute(game::ATTRIBUTE_NAME, "FIRST");
    info->setName("SECOND");
    EXPECT_EQ(info->getLocalName(), "FIRST");
    EXPECT_EQ(GameEngineInfo::getAttributeKey(game::ATTRIBUTE_DLL_INIT_PARAMETER),
              "engine_dll_init_parameter");
    EXPECT_EQ(GameEngineInfo::getAttributeIndex("remote_description"), 2);
    // Keys are matched with their case, and an unknown one gives -1.
    EXPECT_EQ(GameEngineInfo::getAttributeIndex("Name"), -1);
}

TEST_F(GameEngineInfoTest, RatingBandsAndTexts)
{
    // The lower bound belongs to the band: 2200 is a master and 2199 a proplayer, 1500 is advanced
    // and 1400 a talent. Below 1100 everything is a rookie, negative ratings included.
    const std::pair<INT, const char*> bands[] = {
        {2200, "master"},      {2199, "proplayer"}, {2000, "proplayer"},  {1999, "greatexpert"},
        {1800, "greatexpert"}, {1600, "expert"},    {1599, "advanced"},   {1500, "advanced"},
        {1400, "talent"},      {1300, "amateur"},   {1200, "beginner"},   {1100, "jackaroo"},
        {1099, "rookie"},      {-50, "rookie"}};
    for (const auto& band : bands)
        EXPECT_EQ(GameEngineInfo::getRatingKey(band.first),
                  std::string("gameengineinfo.rating.") + band.second)
            << band.first;
}

TEST_F(GameEngineInfoTest, ServerURLs)
{
    RefPtr<GameEngineInfo> info(new GameEngineInfo(2, 2, "NET", "", someFace()));
    EXPECT_EQ(info->getServerURL(), "LOCALHOST:9010");
    info->setServerURL("http://h:8080");
    EXPECT_EQ(info->getServerURL(), "h:8080");
    info->setServerURL("LOCALHOST");
    EXPECT_EQ(info->getServerURL(), "LOCALHOST:8080");
    info->setServerURL("other:9300");
    EXPECT_EQ(info->getServerURL(), "other:9300");
    // Unlike setServerURL, this does not keep the old port: 9300 gives way to 9010. The port 80 in
    // the next URL does not get through either.
    info->updateServerURL("LOCALHOST");
    EXPECT_EQ(info->getServerURL(), "LOCALHOST:9010");
    info->updateServerURL("far:80");
    EXPECT_EQ(info->getServerURL(), "far:9010");

    LogCapture log("game.GameEngineInfo");
    info->updateServerURL("bad:port:x");
    EXPECT_EQ(log.count("MalformedURLException in GameEngineInfo::updateServerURL(String sURL), "
                        "sURL: http://bad:port:x"),
              1);
    EXPECT_EQ(info->getServerURL(), "far:9010");
}

TEST_F(GameEngineInfoTest, RemoteInfoIsShownWhileValid)
{
    RefPtr<GameEngineInfo> opponent(new GameEngineInfo(1, 2, "CLIENT", "local text", someFace()));
    // Stands for a received message: its details sit in the remote fields, as
    // createGameEngineInfo() would leave them.
    RefPtr<GameEngineInfo> message(new GameEngineInfo(RefPtr<graphics::Face>(new graphics::Face())));
    message->setRemoteName("PEER");
    message->setRemoteDescription("peer text");
    message->setRemoteSort(1);
    message->setRemoteType(50);
    message->setRating(1700);

    EXPECT_EQ(opponent->getEffectiveName(), "CLIENT");
    // Copying also marks the remote details as valid. From then on the effective getters answer
    // with them, while the opponent's own type 1 and sort 2 stay as they were.
    opponent->copyRemoteInfo(message);
    EXPECT_TRUE(opponent->isRemoteInfoValid());
    EXPECT_EQ(opponent->getEffectiveName(), "PEER");
    EXPECT_EQ(opponent->getEffectiveDescription(), "peer text");
    EXPECT_EQ(opponent->getEffectiveSort(), 1);
    EXPECT_EQ(opponent->getEffectiveType(), 50);
    EXPECT_EQ(opponent->getType(), 1);
    EXPECT_EQ(opponent->getSort(), 2);
    // The rating has no separate remote field: the copied one replaces the opponent's own.
    EXPECT_EQ(opponent->getRating(), 1700);
    EXPECT_EQ(opponent->getFace().get(), message->getFace().get());
    // The copied rating has to come with a matching hash, otherwise this check would reset it to
    // 800.
    EXPECT_TRUE(opponent->checkHash(FALSE));
    opponent->setRemoteInfoValid(FALSE);
    EXPECT_EQ(opponent->getEffectiveName(), "CLIENT");
}

TEST_F(GameEngineInfoTest, IntegrityValueGuardsTheRating)
{
    struct Case {
        const char* ih;
        bool edited;
        INT rating;
        BOOL result;
    };
    // The rating is lost only when the name was edited and game.ih is N. With Y the same edit
    // passes and 1650 stays.
    const Case cases[] = {{"N", false, 1650, TRUE},
                          {"Y", false, 1650, TRUE},
                          {"N", true, 800, FALSE},
                          {"Y", true, 1650, TRUE}};
    for (const Case& c : cases) {
        useSettings(std::string("game.ih = ") + c.ih + "\n");
        RefPtr<GameEngineInfo> info(new GameEngineInfo(50, 1, "SEARCH 1", "", someFace()));
        info->setRating(1650);
        info->updateHash();
        if (c.edited)
            info->setName("SEARCH ONE");
        EXPECT_EQ(info->checkHash(FALSE), c.result) << c.ih << c.edited;
        EXPECT_EQ(info->getRating(), c.rating) << c.ih << c.edited;
        // A failed check has renewed the hash, so a second check passes in every case, including
        // the one just reset to 800.
        EXPECT_TRUE(info->checkHash(FALSE)) << "sealed afresh";
    }

    // The remote form checks what the sender used as its own identity.
    useSettings("");
    RefPtr<GameEngineInfo> sender(new GameEngineInfo(44, 1, "PATTERN", "desc", someFace()));
    sender->setRating(1900);
    sender->updateHash();
    RefPtr<GameEngineInfo> received(new GameEngineInfo(someFace()));
    received->setRemoteName("PATTERN");
    received->setRemoteDescription("desc");
    received->setRemoteType(44);
    received->setRemoteSort(1);
    received->setRating(1900);
    // The hash was made from the sender's own name, description, type and sort. Here those values
    // sit in the remote fields, and passing TRUE makes checkHash use them.
    received->setHash(sender->getHash());
    EXPECT_TRUE(received->checkHash(TRUE));
    // A single point more than the hash was made for is enough to fail the check and bring the
    // rating to 800.
    received->setRating(1901);
    EXPECT_FALSE(received->checkHash(TRUE));
    EXPECT_EQ(received->getRating(), 800);
}
