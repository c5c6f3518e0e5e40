/*
 * Checks animation descriptions and the faces that hold them: how names and texts turn into codes,
 * which defaults an object starts with, when two descriptions are equal and which log categories
 * exist. The lookups run as tables of inputs and expected codes. Shared objects sit in RefPtr, so
 * the face test can compare raw pointers to tell a shared description from a replaced one. Unknown
 * texts and bad indexes are expected to give a fallback value or a null pointer.
 */
#include "LogCapture.h"

#include <gtest/gtest.h>

#include "game/GameInfo.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"

#include <log4cpp/Category.hh>

using graphics::AnimationInfo;
using graphics::Face;
using graphics::FlicAnimationInfo;
using ot::RefPtr;

TEST(AnimationDescriptions, ClassesLogUnderTheirOwnCategories)
{
    // exists() looks a category up without creating it, so the objects have to be built before the
    // loop asks.
    FlicAnimationInfo flic("a.flc", 0, 1, 1);
    game::GameInfo type(0, "T", "", -1, "", false);
    for (const char* name : {"graphic.AnimationInfo", "graphic.FlicAnimationInfo", "game.GameInfo"})
        EXPECT_NE(log4cpp::Category::exists(name), nullptr) << name;
}

TEST(AnimationDescriptions, FormatFromTheFileName)
{
    struct Case {
        const char* name;
        int format;
    };
    // The text after the last dot decides, in any letter case: a.b.JPEG gives 1. A name without a
    // dot counts as its own ending, so flc gives 0.
    for (const Case& c : {Case{"anim.Flc", 0}, Case{"gfx/local/Local01.flc", 0}, Case{"flc", 0}, Case{"logo.png", 1},
                          Case{"a.b.JPEG", 1}, Case{"x.tiff", 1}, Case{"x.gif", 1}, Case{"old.fli", -1},
                          Case{"movie.avi", -1}, Case{"", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnimationInfo::getAnimationFormat(c.name), c.format);
    }
}

TEST(AnimationDescriptions, PlayModeTexts)
{
    struct Case {
        const char* text;
        int mode;
    };
    // The match is exact and case matters: once and ONCE_DISABLED both fall back to 0.
    for (const Case& c : {Case{"CYCLIC", 0}, Case{"ONCE", 1}, Case{"CYCLIC_RANDOM", 2}, Case{"ONCE_DISABLE", 3},
                          Case{"cyclic", 0}, Case{"once", 0}, Case{"ONCE_DISABLED", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AnimationInfo::getAnimationPlayMode(c.text), c.mode);
    }
    EXPECT_EQ(AnimationInfo::getAnimationPlayModeName(2), "CYCLIC_RANDOM");
    EXPECT_EQ(AnimationInfo::getAnimationPlayModeName(7), "CYCLIC");
    EXPECT_EQ(AnimationInfo::getAnimationPlayModeName(-1), "CYCLIC");
}

TEST(AnimationDescriptions, DefaultsRandomValueAttributeAndEquality)
{
    // The value is random, so many objects are built to give a wrong bound a chance to show.
    for (int i = 0; i < 200; ++i) {
        FlicAnimationInfo info("a.flc", graphics::CYCLIC_RANDOM, 22, 22);
        ASSERT_GE(info.getRandomValue(), 0);
        ASSERT_LT(info.getRandomValue(), 50);
    }
    RefPtr<FlicAnimationInfo> a(new FlicAnimationInfo("gfx/a.flc", graphics::ONCE, 154, 157));
    EXPECT_EQ(a->getFormat(), 0);
    EXPECT_EQ(a->getPeriodMillis(), 50);
    EXPECT_EQ(a->getRandomRange(), 50);
    EXPECT_EQ(a->getColorKeyFlag(), 0);
    EXPECT_EQ(a->getAttribute(0), "ONCE");
    EXPECT_EQ(a->getAttribute(1), "");
    a->setAttribute(0, "ONCE_DISABLE");
    EXPECT_EQ(a->getPlayMode(), graphics::ONCE_DISABLE);
    // Index 3 does not carry the play mode, so this write must leave the mode set through index 0.
    a->setAttribute(3, "ONCE");
    EXPECT_EQ(a->getPlayMode(), graphics::ONCE_DISABLE);

    // Equality goes by the file name: b differs from a in mode and size and is still equal.
    RefPtr<FlicAnimationInfo> b(new FlicAnimationInfo("gfx/a.flc", graphics::CYCLIC, 10, 10));
    RefPtr<FlicAnimationInfo> c(new FlicAnimationInfo("gfx/c.flc", graphics::ONCE, 154, 157));
    EXPECT_TRUE(a->equals(b));
    EXPECT_FALSE(a->equals(c));
    EXPECT_FALSE(a->equals(nullptr));

    // A range below 1 draws from one value only.
    FlicAnimationInfo none("a.flc", graphics::CYCLIC_RANDOM, 22, 22, 0, 0, 0, 50);
    EXPECT_EQ(none.getRandomValue(), 0);
}

TEST(Faces, CopiesShareDescriptionsUntilASlotIsReplaced)
{
    RefPtr<Face> first(new Face("Anna", "a person"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(first->getAnimationInfo(i).isNull());
    RefPtr<AnimationInfo> normal(new FlicAnimationInfo("n.flc", 0, 154, 157));
    RefPtr<AnimationInfo> win(new FlicAnimationInfo("w.flc", 0, 154, 157));
    first->setAnimationInfo(graphics::FACE_NORMAL, normal);
    first->setAnimationInfo(graphics::FACE_WIN, win);

    RefPtr<Face> copy(new Face(first));
    EXPECT_EQ(copy->getName(), "Anna");
    EXPECT_EQ(copy->getDescription(), "a person");
    // Replacing a slot in the copy must not reach the face it was copied from.
    copy->setAnimationInfo(graphics::FACE_WIN, RefPtr<AnimationInfo>(new FlicAnimationInfo("w2.flc", 0, 154, 157)));
    EXPECT_EQ(first->getAnimationInfo(graphics::FACE_WIN).get(), win.get());
    EXPECT_EQ(copy->getAnimationInfo(graphics::FACE_NORMAL).get(), normal.get());

    // Slots run from 0 to 3. The capture has to exist before the calls with indexes outside them.
    LogCapture log;
    EXPECT_TRUE(first->getAnimationInfo(4).isNull());
    EXPECT_TRUE(first->getAnimationInfo(-1).isNull());
    first->setAnimationInfo(4, win);
    EXPECT_TRUE(log.contains("FALSE"));
}
