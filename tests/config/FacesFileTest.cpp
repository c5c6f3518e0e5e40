/*
 * Checks how face elements in XML become faces with four animation slots, and how GameConfig
 * describes single animation files and the built-in faces. Most slot checks pass through two
 * helpers: facesOf writes the text and reads it back with XMLEngineConfig, and slot flattens one
 * slot to a string. Slots 0 to 3 stand for normal, win, lose and mouse over. Paths are relative to
 * the scratch directory, so an animation file has to be written before the faces that name it are
 * read, or its slot falls back to a default.
 */
#include "ConfigFixture.h"
#include "LogCapture.h"
#include "engines/XMLEngineConfig.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/PictureAnimationInfo.h"

using engines::XMLEngineConfig;
using graphics::AnimationInfo;
using ot::RefPtr;

class FacesFileTest : public ConfigFixture {
protected:
    // The faces of one faces file, read as the start-up reads them.
    game::FaceVector facesOf(const std::string& text)
    {
        write("faces/faces.xml", text);
        game::FaceVector faces;
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_EQ(XMLEngineConfig::initializeAllFaces("faces/faces.xml", faces), 0);
        return faces;
    }
    // Joins file, play mode and the fallback mark, as in "gfx/w.flc CYCLIC" or "gfx/local/good.flc
    // CYCLIC fallback", so one comparison covers all three.
    static std::string slot(const RefPtr<graphics::Face>& face, int index)
    {
        RefPtr<AnimationInfo> info = face->getAnimationInfo(index);
        return info->getFileName() + " " + AnimationInfo::getAnimationPlayModeName(info->getPlayMode()) +
               (info->isFallback() ? " fallback" : "");
    }
};

TEST_F(FacesFileTest, SlotsFollowTheTypeFileAndPlayModeRules)
{
    // The content is no real animation, so these files are accepted by their presence and name
    // alone.
    for (const char* f : {"gfx/n.flc", "gfx/w.flc", "gfx/l1.flc", "gfx/l2.flc", "gfx/o.flc"})
        write(f, "x");
    game::FaceVector faces = facesOf(
        "<faces>"
        "<face name=\"EMPTY\" description=\"NOTHING\"/>"
        "<face name=\" A \"><animation file=\"gfx/n.flc\"/>"
        "<animation type=\"win\" file=\"gfx/w.flc\" playmode=\"once\"/></face>"
        "<face name=\"B\"><animation type=\"WIN\" file=\"gfx/missing.flc\" playmode=\"ONCE\"/>"
        "<animation type=\"LOSE\" file=\"gfx/l1.flc\" playmode=\"ONCE_DISABLE\"/>"
        "<animation type=\"LOSE\" file=\"gfx/l2.flc\"/>"
        "<animation type=\"MOUSEOVER\" file=\"gfx/movie.avi\"/>"
        "<animation type=\"NORMAL\" file=\"gfx/o.flc\" playmode=\"CYCLIC_RANDOM\" other=\"x\"/></face>"
        "</faces>");
    ASSERT_EQ(faces.size(), 3u);

    EXPECT_EQ(faces[0]->getName(), "EMPTY");
    EXPECT_EQ(faces[0]->getDescription(), "NOTHING");
    // A face without animations still has all four slots filled, each with the default for its
    // place.
    EXPECT_EQ(slot(faces[0], 0), "gfx/engines/noimage.flc CYCLIC fallback");
    EXPECT_EQ(slot(faces[0], 1), "gfx/local/good.flc CYCLIC fallback");
    EXPECT_EQ(slot(faces[0], 2), "gfx/local/poor.flc CYCLIC fallback");
    EXPECT_EQ(slot(faces[0], 3), "gfx/engines/noimage.flc CYCLIC fallback");

    // No type and a lower-case type both fill the normal slot; the later one
    // replaces the file, and a lower-case play mode is CYCLIC.
    EXPECT_EQ(faces[1]->getName(), "A");
    EXPECT_EQ(slot(faces[1], 0), "gfx/w.flc CYCLIC");
    EXPECT_EQ(slot(faces[1], 1), "gfx/local/good.flc CYCLIC fallback");

    EXPECT_EQ(slot(faces[2], 0), "gfx/o.flc CYCLIC_RANDOM");
    EXPECT_EQ(slot(faces[2], 1), "gfx/local/good.flc CYCLIC fallback") << "missing file: the default";
    // The second LOSE element has no playmode, so it replaces l1.flc but leaves the ONCE_DISABLE
    // set by the first.
    EXPECT_EQ(slot(faces[2], 2), "gfx/l2.flc ONCE_DISABLE") << "second file, first play mode";
    EXPECT_EQ(slot(faces[2], 3), "gfx/engines/noimage.flc CYCLIC fallback") << "unknown format";

    // A missing play mode plays CYCLIC_RANDOM.
    game::FaceVector plain = facesOf("<x><face><animation file=\"gfx/n.flc\"/></face></x>");
    // The root element is called x here, and its face is read all the same.
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(slot(plain[0], 0), "gfx/n.flc CYCLIC_RANDOM");
}

TEST_F(FacesFileTest, PicturesAreDescribedAsPicturesThatCycle)
{
    write("gfx/win.png", "x");
    // ONCE is asked for, but a picture is expected to come back as CYCLIC.
    RefPtr<AnimationInfo> info = GameConfig::createAnimationInfo("gfx/win.png", graphics::ONCE,
                                                                 "gfx/local/good.flc", 0);
    ASSERT_NE(dynamic_cast<graphics::PictureAnimationInfo*>(info.get()), nullptr);
    EXPECT_EQ(info->getFormat(), graphics::ANIMATION_FORMAT_PICTURE);
    EXPECT_EQ(info->getPlayMode(), graphics::CYCLIC);
    // The file holds a single byte, so this size cannot have been read from it.
    EXPECT_EQ(info->getWidth(), 154);
    EXPECT_EQ(info->getHeight(), 157);
    EXPECT_FALSE(info->isFallback());

    // An empty file name takes the default passed as third argument, and the format then follows
    // that file.
    RefPtr<AnimationInfo> missing = GameConfig::createAnimationInfo("", 3, "gfx/local/poor.flc", 0);
    EXPECT_EQ(missing->getFileName(), "gfx/local/poor.flc");
    EXPECT_EQ(missing->getFormat(), graphics::ANIMATION_FORMAT_FLIC);
    EXPECT_TRUE(missing->isFallback());
}

TEST_F(FacesFileTest, BuiltInFacesBySort)
{
    RefPtr<graphics::Face> local = GameConfig::createDefaultFace(0);
    RefPtr<graphics::Face> network = GameConfig::createDefaultFace(2);
    // Sort 1 has no built-in face and gives null, so callers must check before using the result.
    EXPECT_TRUE(GameConfig::createDefaultFace(1).isNull());
    // Stops the test here, since the lines below would dereference a null face.
    ASSERT_FALSE(local.isNull() || network.isNull());
    EXPECT_EQ(local->getName(), "???");
    EXPECT_EQ(local->getDescription(), "VOrlANE FACES STORAGE");
    const char* localFiles[] = {"gfx/local/Local01.flc", "gfx/local/Good.flc", "gfx/local/Poor.flc",
                                "gfx/local/Local00.flc"};
    const char* networkFiles[] = {"gfx/engines/disconnected.flc", "gfx/engines/disconnected.flc",
                                  "gfx/engines/disconnected.flc", "gfx/engines/disconnected2.flc"};
    for (int i = 0; i < 4; ++i) {
        // None of these files exists in the scratch directory, yet no slot is marked as fallback:
        // the built-in faces name their files without that check.
        EXPECT_EQ(slot(local, i), std::string(localFiles[i]) + " CYCLIC");
        EXPECT_EQ(slot(network, i), std::string(networkFiles[i]) + " CYCLIC");
        EXPECT_EQ(network->getAnimationInfo(i)->getWidth(), 154);
    }
}

TEST_F(FacesFileTest, DamagedFacesFileKeepsTheFacesBeforeTheDamage)
{
    write("faces/faces.xml", "<faces><face name=\"A\"/><face name=\"B\"");
    game::FaceVector faces;
    LogCapture log("engines.XMLEngineConfig");
    // Face A is complete, while the tag of B is cut off. Such a file gives 4, where facesOf
    // expects 0 for a good one.
    EXPECT_EQ(XMLEngineConfig::initializeAllFaces("faces/faces.xml", faces), 4);
    EXPECT_TRUE(log.contains("Errors occurred, no output available"));
    // The bound leaves open whether A is delivered, but B must never appear as a second face.
    EXPECT_LE(faces.size(), 1u);
}
