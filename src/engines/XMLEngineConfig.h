#pragma once

#include <map>
#include <vector>

#include "game/GameConfig.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace game {
class GameEngineInfo;
class Properties;
} // namespace game

namespace ot {
namespace io {
struct ReadFailure;
} // namespace io
} // namespace ot

namespace graphics {
class AnimationInfo;
class Face;
} // namespace graphics

namespace engines {

// Reader and writer of the engines files (root "engines", one "engine"
// element per player with a "face" child) and reader of the faces files.
// The writer merges the running catalogue into the file and keeps whatever
// the program does not know; it replaces the file atomically and never
// touches a file it could not parse.
class XMLEngineConfig {
public:
    static const INT RESULT_OK = 0;
    static const INT RESULT_PLATFORM_FAILED = 1;
    static const INT RESULT_FAILED = 4;

    // One new player per "engine" element, inserted into map. 4 when the
    // file is missing or damaged (players before the damage stay); failure,
    // when given, then says why. A refused element is skipped and told to
    // GameConfig::noteRefusedPlayer.
    static INT initializeAll(const String& fileURL, game::GameEngineInfoMap& map,
                             ot::io::ReadFailure* failure = nullptr);
    // Merges the players of outputFileURL into the document of inputFileURL
    // and writes it to outputFileURL in UTF-8, in time linear in the players
    // (and their logarithm). The configuration lock is held only to copy the
    // players; stores run one at a time, so a later one never loses to an
    // earlier. The new file replaces the old one only when it reads back
    // with the players and values meant; when the file could not be written
    // *cause (if given) tells why.
    static INT storeAll(const String& inputFileURL, const String& outputFileURL, String* cause = nullptr);
    // One new face per "face" element, appended to faces. Throws
    // utils::CException when the XML platform does not start.
    static INT initializeAllFaces(const String& fileURL, game::FaceVector& faces);

private:
    XMLEngineConfig() = delete;

    static ot::RefPtr<game::Properties> readEngineElement(xercesc::DOMElement* element, const String& enginesURL);
    // What the reader takes from the document: per "engine" element its
    // values, or "refused" for one it skips.
    static std::vector<std::map<String, String>> readableEngines(xercesc::DOMDocument* document, const String& fileURL);
    static void readFaceElement(xercesc::DOMNode* face, const ot::RefPtr<game::Properties>& properties);
    static ot::RefPtr<game::Properties> readFaceElement(xercesc::DOMNode* face);
    // "" when the file temporary, read as fileURL, holds the players meant;
    // else what differs.
    static String readBack(const String& temporary, const String& fileURL,
                           const std::vector<std::map<String, String>>& meant);
    static xercesc::DOMElement* writeEngineElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                                   const ot::RefPtr<game::GameEngineInfo>& info);
    static void writeFaceElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                 const ot::RefPtr<graphics::Face>& face);
    static void writeAnimationElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                      const ot::RefPtr<graphics::AnimationInfo>& info, const String& typeText);
    static void updateEngineElement(xercesc::DOMElement* element, const ot::RefPtr<game::GameEngineInfo>& info);
    static void updateFaceElement(xercesc::DOMElement* face, const ot::RefPtr<graphics::Face>& info);
    static void updateAnimationElement(xercesc::DOMElement* animation, const ot::RefPtr<graphics::AnimationInfo>& info,
                                       const String& typeText);
};

} // namespace engines
