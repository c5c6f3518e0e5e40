/*
 * Builds graphics::Face objects whose animation slots each hold a description of a file, its play
 * mode and a fixed size. createFace() reads file names and play modes from properties and passes
 * each through createAnimationInfo(), which takes the named file if describe() accepts it and
 * otherwise a flagged default. createDefaultFace() skips the properties and that check and fills
 * the slots from fixed lists chosen by the player sort. In all these paths the slot number ties
 * key, file and animation together.
 */
#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/Properties.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "ot/io/File.h"

// The faces of the catalogue: faces from their properties keys, the built-in
// faces and animation descriptions with a default to fall back on.

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.GameConfig");

const INT FACE_WIDTH = 154;
const INT FACE_HEIGHT = 157;

// The index is the slot number handed to Face::setAnimationInfo(), so this table and DEFAULT_FILES
// must keep the same order. Slot 1, for example, reads the "win" keys and falls back to good.flc.
const char* const SLOT_KEYS[graphics::Face::NUMBER_OF_ANIMATIONS] = {"normal", "win", "lose", "mouseover"};
const char* const DEFAULT_FILES[graphics::Face::NUMBER_OF_ANIMATIONS] = {
    "gfx/engines/noimage.flc", "gfx/local/good.flc", "gfx/local/poor.flc", "gfx/engines/noimage.flc"};

// A description of an existing file of a known format, else empty.
ot::RefPtr<graphics::AnimationInfo> describe(const String& sFile, INT dPlayMode)
{
    // The format is asked for only once the file is known to exist; an empty or missing name ends
    // here as an empty pointer, which createAnimationInfo() takes as the signal to use the
    // default.
    if (sFile.empty() || !ot::io::File(sFile).isFile())
        return ot::RefPtr<graphics::AnimationInfo>();
    switch (graphics::AnimationInfo::getAnimationFormat(sFile)) {
    case graphics::ANIMATION_FORMAT_FLIC:
        return new graphics::FlicAnimationInfo(sFile, dPlayMode, FACE_WIDTH, FACE_HEIGHT);
    // A picture takes no play mode, so dPlayMode has no effect for this format.
    case graphics::ANIMATION_FORMAT_PICTURE: return new graphics::PictureAnimationInfo(sFile, FACE_WIDTH, FACE_HEIGHT);
    default: return ot::RefPtr<graphics::AnimationInfo>();
    }
}

} // namespace

ot::RefPtr<graphics::AnimationInfo> GameConfig::createAnimationInfo(const String& sFile, INT dPlayMode,
                                                                    const String& sDefaultFile, INT dDefaultPlayMode)
{
    ot::RefPtr<graphics::AnimationInfo> info = describe(sFile, dPlayMode);
    if (!info.isNull())
        return info;
    // The default is a file the game ships; it is described even when missing,
    // so that the face stays drawable once the file is there and the writer
    // can tell a stand-in from the author's choice.
    info = new graphics::FlicAnimationInfo(sDefaultFile, dDefaultPlayMode, FACE_WIDTH, FACE_HEIGHT);
    // The flag is the only mark that separates this description from one the properties asked for.
    info->setFallback(1);
    return info;
}

// The result is never null. With the prefix "p_", slot 1 is read from "p_face_win.file" and
// "p_face_win.playmode"; an absent file key gives an empty name and so the default animation.
ot::RefPtr<graphics::Face> GameConfig::createFace(const String& facePrefix,
                                                  const ot::RefPtr<Properties>& faceProperties)
{
    ot::RefPtr<graphics::Face> face(new graphics::Face());
    try {
        // A null set is replaced by an empty one, so every lookup below yields its default instead
        // of needing a null check.
        ot::RefPtr<Properties> properties =
            faceProperties.isNull() ? ot::RefPtr<Properties>(new Properties()) : faceProperties;
        face->setName(properties->getString(facePrefix + "face_name", ""));
        face->setDescription(properties->getString(facePrefix + "face_description", ""));
        ot::RefPtr<graphics::AnimationInfo> infos[graphics::Face::NUMBER_OF_ANIMATIONS];
        for (int slot = 0; slot < graphics::Face::NUMBER_OF_ANIMATIONS; ++slot) {
            String key = facePrefix + "face_" + SLOT_KEYS[slot];
            String file = properties->getString(key + ".file", "");
            INT playMode = graphics::AnimationInfo::getAnimationPlayMode(
                properties->getString(key + ".playmode", "CYCLIC_RANDOM"));
            infos[slot] = createAnimationInfo(file, playMode, DEFAULT_FILES[slot], graphics::CYCLIC);
        }
        // The slots are assigned only after every description has been built, so an exception
        // while building one leaves the face with none of them set rather than with a mixture.
        for (int slot = 0; slot < graphics::Face::NUMBER_OF_ANIMATIONS; ++slot)
            face->setAnimationInfo(slot, infos[slot]);
    } catch (...) {
        logger.error("Unknown Exception in GameConfig::createFace(String facePrefix, faceProperties)");
    }
    return face;
}

ot::RefPtr<graphics::Face> GameConfig::createDefaultFace(INT dSort)
{
    static const char* const LOCAL_FILES[graphics::Face::NUMBER_OF_ANIMATIONS] = {
        "gfx/local/Local01.flc", "gfx/local/Good.flc", "gfx/local/Poor.flc", "gfx/local/Local00.flc"};
    static const char* const INTERNET_FILES[graphics::Face::NUMBER_OF_ANIMATIONS] = {
        "gfx/engines/disconnected.flc", "gfx/engines/disconnected.flc", "gfx/engines/disconnected.flc",
        "gfx/engines/disconnected2.flc"};
    // Any sort other than LOCAL and INTERNET has no built-in face and gives a null pointer, which
    // the caller must expect.
    const char* const* files = dSort == LOCAL ? LOCAL_FILES : dSort == INTERNET ? INTERNET_FILES : nullptr;
    if (!files)
        return ot::RefPtr<graphics::Face>();
    ot::RefPtr<graphics::Face> face(new graphics::Face("???", "VOrlANE FACES STORAGE"));
    for (int slot = 0; slot < graphics::Face::NUMBER_OF_ANIMATIONS; ++slot)
        face->setAnimationInfo(slot,
                               new graphics::FlicAnimationInfo(files[slot], graphics::CYCLIC, FACE_WIDTH, FACE_HEIGHT));
    return face;
}

} // namespace game
