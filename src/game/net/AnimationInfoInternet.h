#pragma once

#include "graphics/faces/AnimationInfo.h"
#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

struct soap;
struct api__Animation;

namespace graphics {

// One face animation file on its way between two copies of the program: the
// file's bytes as Base64 text with its name, format, play mode and the id
// (animation type, owner's unique id) that names it. Immutable once built.
class AnimationInfoInternet : public virtual ot::ManagedObject {
public:
    // Received data beyond this many Base64 characters is refused.
    static constexpr size_t MAX_DATA_LENGTH = 8 * 1024 * 1024;

    // Reads and encodes the file of the animation info; three attempts 300 ms
    // apart, the last failure is thrown on.
    AnimationInfoInternet(INT dType, LONG lUniqueId, const ot::RefPtr<AnimationInfo>& info);
    // From a received message (which stays owned by its SOAP context).
    explicit AnimationInfoInternet(const api__Animation* animation);
    ~AnimationInfoInternet() override;

    // Fills a message; everything is allocated in the context, but for the
    // data without bCopyData: the message then refers to this object's
    // text, so the object must outlive the message.
    void fillAnimation(struct soap* soap, api__Animation* animation, bool bCopyData = true) const;
    // Writes the decoded data as receivedFileName(file name) when it is a
    // whole FLIC the decoder accepts, through a temporary file, so a refused
    // or broken transfer leaves no file; 1 on success, 0 on any failure
    // (never throws).
    BOOL storeFile() const;

    String getFileName() const { return fileName; }
    INT getFormat() const { return formatCode; }
    INT getPlayMode() const { return playMode; }
    String getData() const { return data; }
    INT getAnimationType() const { return animationType; }
    LONG getUniqueId() const { return uniqueId; }

    // A name that stays inside the working directory: not absolute, no drive
    // letter, no ".." component.
    static bool isSafeFileName(const String& sFileName);

    // Received faces are kept flat in this one folder of the working directory.
    static constexpr const char* RECEIVED_FACES_FOLDER = "faces/remote";
    // The local file of a face file the peer names: its last component in
    // the received faces folder. Empty (refused) unless the name is safe and
    // that component is a plain FLIC file name (letters, digits, ".", "_",
    // "-"; ".flc" or ".fli"; at most 64 characters).
    static String receivedFileName(const String& sPeerName);
    // Whether the bytes are a FLIC whose every frame the decoder accepts.
    static bool isAcceptedFlic(const String& bytes);
    // Whether the file exists and holds such a FLIC.
    static bool isAcceptedFlicFile(const String& sFileName);

private:
    String fileName;
    INT formatCode = ANIMATION_FORMAT_NONE;
    INT playMode = CYCLIC;
    String data;
    INT animationType = -1;
    LONG uniqueId = -1;
};

} // namespace graphics
