/*
 * Runs the engine catalogue's reader and writer on small files in the test folder. Most tests fill
 * the shared GameConfig catalogue, from a file or by hand, change some players, call storeAll and
 * then parse the written file with a separate small DOM reader, so the writer is not judged by the
 * reader it is paired with. storeAll is given file names and no players: it picks them from the
 * shared catalogue, which is why the engines URL set on a player decides where it ends up. Both
 * initializeAll and storeAll return 0 for success, and the failures tested here give 4.
 */
#include <thread>

#include <xercesc/parsers/XercesDOMParser.hpp>

#include "ConfigFixture.h"
#include "LogCapture.h"
#include "engines/XMLEngineConfig.h"
#include "engines/XMLHelper.h"
#include "engines/XMLPlatformGuard.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"

using engines::XMLEngineConfig;
using game::GameEngineInfo;
using ot::RefPtr;
using namespace xercesc;

namespace {

// The attributes of one element of a written file, as text.
struct ElementView {
    // Keyed by attribute name, so comparing two views ignores the order in which the attributes
    // were written.
    std::map<std::string, std::string> attributes;
    // Kept in file order, so an index names a position in the face; the tests rely on the fourth
    // being MOUSEOVER.
    std::vector<std::map<std::string, std::string>> animations;
    std::map<std::string, std::string> face;
    // Tells a missing face from one without attributes, as both leave the face map empty.
    bool hasFace = false;
};

// The element must not be null. Names and values are copied into strings, so the result outlives
// the parser and its document.
std::map<std::string, std::string> attributesOf(DOMElement* element)
{
    std::map<std::string, std::string> result;
    DOMNamedNodeMap* map = element->getAttributes();
    for (XMLSize_t i = 0; i < map->getLength(); ++i)
        result[XMLHelper::getNodeName(map->item(i))] = XMLHelper::getNodeValue(map->item(i));
    return result;
}

// Reads a written engines file back: every "engine" element in order.
std::vector<ElementView> readBack(const std::string& file, std::vector<std::string>* otherTags = nullptr)
{
    // Xerces must be initialised before a parser exists and shut down only after it is gone.
    // Declaring the guard first gives that order, as locals are destroyed in reverse.
    engines::XMLPlatformGuard platform;
    XercesDOMParser parser;
    parser.parse(file.c_str());
    std::vector<ElementView> views;
    DOMDocument* document = parser.getDocument();
    // A file that yields no document gives an empty list, so the caller's size and name checks
    // fail instead of a null pointer being followed.
    if (!document || !document->getDocumentElement())
        return views;
    for (DOMNode* child = document->getDocumentElement()->getFirstChild(); child;
         child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE)
            continue;
        // Other elements are no players, but their names are handed over on request, so a test can
        // see that the writer left them in.
        if (XMLHelper::getNodeName(child) != "engine") {
            if (otherTags)
                otherTags->push_back(XMLHelper::getNodeName(child));
            continue;
        }
        ElementView view;
        view.attributes = attributesOf(static_cast<DOMElement*>(child));
        for (DOMNode* f = child->getFirstChild(); f; f = f->getNextSibling()) {
            if (f->getNodeType() != DOMNode::ELEMENT_NODE || XMLHelper::getNodeName(f) != "face")
                continue;
            view.hasFace = true;
            view.face = attributesOf(static_cast<DOMElement*>(f));
            for (DOMNode* a = f->getFirstChild(); a; a = a->getNextSibling())
                if (a->getNodeType() == DOMNode::ELEMENT_NODE)
                    view.animations.push_back(attributesOf(static_cast<DOMElement*>(a)));
            // Only the first face of an engine counts; a second one would otherwise mix its
            // animations into the same view.
            break;
        }
        views.push_back(view);
    }
    return views;
}

// Gives the first match in file order, or null; elements without a name are passed over. The
// pointer leads into the given list and holds only as long as that list lives unchanged.
const ElementView* byName(const std::vector<ElementView>& views, const std::string& name)
{
    for (const ElementView& view : views) {
        auto it = view.attributes.find("name");
        if (it != view.attributes.end() && it->second == name)
            return &view;
    }
    return nullptr;
}

// Each element carries one thing to follow through reading and writing: padded values, an unknown
// attribute and a missing animation file in BASIC 1, a player to be renamed, a foreign element,
// two players of one name, and one that moves to another file.
const char* const ENGINES_TEXT =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<engines>\n"
    "  <!-- the author's note -->\n"
    "  <engine name=\"  BASIC 1 \" description=\" first \" sort=\"COMPUTER\" rating=\"1200\" "
    "type=\"40\" color=\"red\">\n"
    "    <face name=\"FB\" description=\"DB\">\n"
    "      <animation type=\"NORMAL\" file=\"gfx/a.flc\" playmode=\"ONCE\"/>\n"
    "      <animation type=\"WIN\" file=\"gfx/missing.flc\" playmode=\"ONCE\"/>\n"
    "    </face>\n"
    "  </engine>\n"
    "  <engine name=\"OLD\" sort=\"COMPUTER\" type=\"41\"><face/></engine>\n"
    "  <other name=\"KEEP\"/>\n"
    "  <engine name=\"DUP\" sort=\"COMPUTER\" type=\"42\" rating=\"1000\"><face/></engine>\n"
    "  <engine name=\"DUP\" sort=\"COMPUTER\" type=\"42\" rating=\"1100\"><face/></engine>\n"
    "  <engine name=\"GONE\" sort=\"COMPUTER\" type=\"43\"><face/></engine>\n"
    "</engines>\n";

} // namespace

class XMLEngineConfigTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        write("gfx/a.flc", "x");
        write("gfx/b.flc", "x");
    }

    // Reads the file into the catalogue, as the start-up does.
    void load(const std::string& file)
    {
        EXPECT_EQ(XMLEngineConfig::initializeAll(file, GameConfig::getGameEngineInfoMap()), 0);
        GameConfig::sortEngines();
    }
};

TEST_F(XMLEngineConfigTest, ReaderTakesTheKnownAttributesTrimmed)
{
    write("engines.xml", ENGINES_TEXT);
    load("engines.xml");
    // Both DUP elements are counted: the reader keeps players of the same name, and only the
    // writer reduces them to one.
    EXPECT_EQ(GameConfig::getNumberOfGameEngineInfos(), 5);
    RefPtr<GameEngineInfo> basic = GameConfig::getGameEngineInfoByName("BASIC 1");
    ASSERT_FALSE(basic.isNull());
    EXPECT_EQ(basic->getDescription(), "first");
    EXPECT_EQ(basic->getType(), 40);
    EXPECT_EQ(basic->getSort(), 1);
    EXPECT_EQ(basic->getRating(), 800) << "no integrity value: the default rating";
    EXPECT_EQ(basic->getEnginesURL(), "engines.xml");
    RefPtr<graphics::Face> face = basic->getFace();
    EXPECT_EQ(face->getName(), "FB");
    EXPECT_EQ(face->getAnimationInfo(0)->getFileName(), "gfx/a.flc");
    EXPECT_EQ(face->getAnimationInfo(0)->getPlayMode(), graphics::ONCE);
    EXPECT_FALSE(face->getAnimationInfo(0)->isFallback());
    EXPECT_EQ(face->getAnimationInfo(1)->getFileName(), "gfx/local/good.flc");
    EXPECT_TRUE(face->getAnimationInfo(1)->isFallback());
    EXPECT_EQ(face->getAnimationInfo(1)->getPlayMode(), graphics::CYCLIC);
}

TEST_F(XMLEngineConfigTest, WriterMergesAndKeepsWhatItDoesNotKnow)
{
    write("engines.xml", ENGINES_TEXT);
    load("engines.xml");
    RefPtr<GameEngineInfo> basic = GameConfig::getGameEngineInfoByName("BASIC 1");
    // The hash has to be renewed after the rating changes. A rating without a matching hash is not
    // believed by the reader, which then takes the default, as the 1200 in the file became 800.
    basic->setRating(1333);
    basic->updateHash();
    // Slot 0 is the NORMAL animation, and play mode 3 is the one written as ONCE_DISABLE.
    basic->getFace()->setAnimationInfo(0, GameConfig::createAnimationInfo("gfx/b.flc", 3, "", 0));
    // The element in the file still says OLD, so the writer has to find it by the name that was
    // read, not by the current one.
    GameConfig::getGameEngineInfoByName("OLD")->setName("NEW");
    RefPtr<GameEngineInfo> firstDup = GameConfig::getGameEngineInfoByName("DUP");
    // Only one of the two DUP players is changed. Whichever element the writer keeps must end up
    // with 1500, not with the 1000 or 1100 from the file.
    firstDup->setRating(1500);
    // GONE now belongs to another file.
    GameConfig::getGameEngineInfoByName("GONE")->setEnginesURL("./engines_user.xml");
    // This player has no element in the file yet, so the writer must append one.
    RefPtr<GameEngineInfo> fresh(new GameEngineInfo(55, 1, "SEARCH 6", "new", GameConfig::createFace("", nullptr)));
    fresh->setEnginesURL("engines.xml");
    GameConfig::addGameEngineInfo(fresh);
    RefPtr<GameEngineInfo> odd(new GameEngineInfo(3, 1, "ODD", "", GameConfig::createFace("", nullptr)));
    odd->setEnginesURL("engines.xml");
    GameConfig::addGameEngineInfo(odd);

    LogCapture log("engines.XMLEngineConfig");
    ASSERT_EQ(XMLEngineConfig::storeAll("engines.xml", "engines.xml"), 0);
    // Two elements share the name, so exactly one removal is logged.
    EXPECT_EQ(log.count("duplicated name, removed gameEngineLocalName: DUP"), 1);

    std::vector<std::string> others;
    std::vector<ElementView> views = readBack("engines.xml", &others);
    EXPECT_EQ(others, std::vector<std::string>{"other"});
    EXPECT_NE(read("engines.xml").find("<!-- the author's note -->"), std::string::npos);

    const ElementView* b = byName(views, "BASIC 1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->attributes.at("color"), "red");
    EXPECT_EQ(b->attributes.at("rating"), "1333");
    EXPECT_EQ(b->attributes.at("hash"), basic->getHashAsString()) << "the rating is sealed";
    // The file had blanks around this value; the trimmed form that was read is what is written
    // back.
    EXPECT_EQ(b->attributes.at("description"), "first");
    ASSERT_EQ(b->animations.size(), 2u);
    EXPECT_EQ(b->animations[0].at("file"), "gfx/b.flc");
    EXPECT_EQ(b->animations[0].at("playmode"), "ONCE_DISABLE");
    EXPECT_EQ(b->animations[1].at("file"), "gfx/missing.flc") << "a stand-in is not written back";

    const ElementView* renamed = byName(views, "NEW");
    ASSERT_NE(renamed, nullptr);
    // Three attributes were in the file, and rating and hash make five. The element had no
    // description, and none is added.
    EXPECT_EQ(renamed->attributes.size(), 5u) << "name, sort, type, and the sealed rating";
    EXPECT_EQ(byName(views, "OLD"), nullptr);
    // After a store the local name follows the new name, so the next store finds the element under
    // NEW.
    EXPECT_EQ(GameConfig::getGameEngineInfoByName("NEW")->getLocalName(), "NEW");

    int dups = 0;
    // The count guards at(), which would throw for an element without a name; each comparison then
    // adds 0 or 1.
    for (const ElementView& view : views)
        dups += view.attributes.count("name") && view.attributes.at("name") == "DUP";
    EXPECT_EQ(dups, 1);
    EXPECT_EQ(byName(views, "DUP")->attributes.at("rating"), "1500") << "the update is not lost";
    // Its engines URL now points elsewhere, so the element is taken out of this file instead of
    // being kept as unknown content.
    EXPECT_EQ(byName(views, "GONE"), nullptr);

    const ElementView* added = byName(views, "SEARCH 6");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->attributes.size(), 6u);
    EXPECT_EQ(added->attributes.at("type"), "55");
    EXPECT_EQ(added->attributes.at("hash"), fresh->getHashAsString());
    EXPECT_TRUE(added->hasFace);
    // The face was created without animations, yet all four slots are written, with the
    // placeholder image as their file.
    ASSERT_EQ(added->animations.size(), 4u);
    EXPECT_EQ(added->animations[3].at("type"), "MOUSEOVER");
    EXPECT_EQ(added->animations[3].at("file"), "gfx/engines/noimage.flc");
    const ElementView* unknownType = byName(views, "ODD");
    ASSERT_NE(unknownType, nullptr);
    EXPECT_EQ(unknownType->attributes.size(), 6u) << "found again by its name next time";

    // A second write changes nothing more.
    ASSERT_EQ(XMLEngineConfig::storeAll("engines.xml", "engines.xml"), 0);
    // The comparison goes by position, so the second write may neither change values nor reorder,
    // add or drop elements. The size is asserted first because the loop indexes both lists.
    std::vector<ElementView> again = readBack("engines.xml");
    ASSERT_EQ(again.size(), views.size());
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(again[i].attributes, views[i].attributes);
        EXPECT_EQ(again[i].animations, views[i].animations);
    }
}

TEST_F(XMLEngineConfigTest, NewFileHoldsThePlayersOfThatFileOnly)
{
    // The first two arguments are type and sort, followed by name, description and face.
    RefPtr<GameEngineInfo> local(new GameEngineInfo(0, 0, "ANNA", "", GameConfig::createDefaultFace(0)));
    RefPtr<GameEngineInfo> server(new GameEngineInfo(1, 2, "SRV", "", GameConfig::createDefaultFace(2)));
    server->setServer(TRUE);
    RefPtr<GameEngineInfo> plugin(new GameEngineInfo(2, 1, "PLUG", "", GameConfig::createFace("", nullptr)));
    // PLUG and SHA are both of sort 1; only this explicit URL brings PLUG into the user file.
    plugin->setEnginesURL("./engines_user.xml");
    RefPtr<GameEngineInfo> computer(new GameEngineInfo(44, 1, "SHA", "", GameConfig::createFace("", nullptr)));
    for (auto& info : {local, server, plugin, computer})
        GameConfig::addGameEngineInfo(info);
    GameConfig::sortEngines();

    // The target does not exist yet. Unlike a damaged file, a missing one is no error for the
    // writer as long as its folder exists.
    ASSERT_EQ(XMLEngineConfig::storeAll("./engines_user.xml", "./engines_user.xml"), 0);
    std::string text = read("engines_user.xml");
    // The end tag is 9 characters long, so a distance of 9 means that the next element starts
    // directly behind it.
    EXPECT_EQ(text.find("<engine", text.find("</engine>")) - text.find("</engine>"), 9u)
        << "new elements follow each other on one line: " << text;
    std::vector<ElementView> views = readBack("engines_user.xml");
    // ANNA and SRV belong to the user file without a URL being set here, while SHA does not and is
    // left out.
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(byName(views, "ANNA")->attributes.size(), 6u);
    EXPECT_EQ(byName(views, "SRV")->attributes.size(), 12u);
    EXPECT_EQ(byName(views, "SRV")->attributes.at("server"), "true");
    EXPECT_EQ(byName(views, "PLUG")->attributes.size(), 8u);
    EXPECT_EQ(byName(views, "SRV")->face.at("name"), "???");
    EXPECT_EQ(byName(views, "SRV")->animations[3].at("file"), "gfx/engines/disconnected2.flc");

    // Written atomically: nothing but the file is left behind.
    std::vector<std::string> names = ot::io::File(".").list();
    // A directory listing has no fixed order, so it is sorted before comparing. A temporary file
    // left by the writer would show up as an extra name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"engines_user.xml", "gfx", "vorlane.properties"}));
}

TEST_F(XMLEngineConfigTest, DamagedOrUnwritableFilesAreNeverReportedAsStored)
{
    // The text breaks off inside the second element, so the first one is complete but the document
    // is not.
    write("engines.xml", "<engines><engine name=\"A\" type=\"40\"><face/></engine><engine name=\"B\"");
    LogCapture log("engines.XMLEngineConfig");
    EXPECT_EQ(XMLEngineConfig::initializeAll("engines.xml", GameConfig::getGameEngineInfoMap()), 4);
    EXPECT_EQ(log.count("Errors occurred, no output available"), 1);
    std::string damaged = read("engines.xml");
    GameConfig::sortEngines();
    GameConfig::getGameEngineInfoByName("A");
    // The writer merges into what the file holds, so one it cannot parse is refused. Writing the
    // known players over it would lose B, which the player could still mend by hand.
    EXPECT_EQ(XMLEngineConfig::storeAll("engines.xml", "engines.xml"), 4);
    EXPECT_EQ(read("engines.xml"), damaged);

    EXPECT_EQ(XMLEngineConfig::initializeAll("missing.xml", GameConfig::getGameEngineInfoMap()), 4);
    // The writer reports the missing folder and does not create it.
    EXPECT_EQ(XMLEngineConfig::storeAll("./nodir/engines.xml", "./nodir/engines.xml"), 4);
    EXPECT_FALSE(ot::io::File("./nodir").exists());
}

TEST_F(XMLEngineConfigTest, NamesSharedAcrossFilesStayInEach)
{
    // The two players share a name but differ in type and file. Removing duplicates must stay
    // within one file, or storing one catalogue would cost the other its TWIN.
    write("engines.xml", "<engines><engine name=\"TWIN\" type=\"40\" sort=\"COMPUTER\"><face/></engine></engines>");
    write("plugins/p/engines.xml",
          "<engines><engine name=\"TWIN\" type=\"2\" sort=\"COMPUTER\"><face/></engine></engines>");
    load("engines.xml");
    load("plugins/p/engines.xml");
    ASSERT_EQ(XMLEngineConfig::storeAll("plugins/p/engines.xml", "plugins/p/engines.xml"), 0);
    ASSERT_EQ(XMLEngineConfig::storeAll("engines.xml", "engines.xml"), 0);
    EXPECT_EQ(readBack("plugins/p/engines.xml").size(), 1u);
    EXPECT_EQ(readBack("engines.xml").size(), 1u);
}

TEST_F(XMLEngineConfigTest, WritesFromSeveralThreadsAtOnce)
{
    for (int i = 0; i < 4; ++i) {
        // Every thread gets a player and a file of its own, so what they share is the catalogue
        // and the XML library underneath.
        RefPtr<GameEngineInfo> info(new GameEngineInfo(40 + i, 1, "E" + std::to_string(i), "",
                                                       GameConfig::createFace("", nullptr)));
        info->setEnginesURL("file" + std::to_string(i) + ".xml");
        GameConfig::addGameEngineInfo(info);
    }
    GameConfig::sortEngines();
    // The -1 differs from both return values seen here, so a thread that never got to store is
    // noticed. Each thread writes only its own element, so the vector needs no lock.
    std::vector<int> results(4, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([i, &results] {
            std::string file = "file" + std::to_string(i) + ".xml";
            // The loop ends at the first result other than 0, so an error stays in results[i] and
            // is not overwritten by a later successful round.
            for (int round = 0; round < 5 && (results[i] = XMLEngineConfig::storeAll(file, file)) == 0;
                 ++round) {
            }
        });
    // All threads must have ended before the results and files are looked at.
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i], 0);
        EXPECT_EQ(readBack("file" + std::to_string(i) + ".xml").size(), 1u);
    }
}

TEST_F(XMLEngineConfigTest, ExternalEntitiesAreNotExpanded)
{
    // The entity below names this file by a relative path, so it has to exist for the test to mean
    // anything: expanded, the name would read ATOPSECRET.
    write("secret.txt", "TOPSECRET");
    write("engines.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE engines [<!ENTITY s SYSTEM \"secret.txt\">]>\n"
                         "<engines><engine name=\"A&s;\" type=\"40\"><face/></engine></engines>");
    // The return value is left unchecked, because refusing the file and reading it without the
    // entity's text are both acceptable.
    XMLEngineConfig::initializeAll("engines.xml", GameConfig::getGameEngineInfoMap());
    for (auto& entry : GameConfig::getGameEngineInfoMap())
        EXPECT_EQ(entry.second->getName().find("TOPSECRET"), std::string::npos);
}
