#pragma once

#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

struct soap;
struct api__GameEngineInfoInternet;

namespace game {

class GameEngineInfo;

// A player description as it travels to and from the network opponent: a
// flat copy of the description and of its face with the four animations.
// Built and read by one thread at a time; it has no lock.
class GameEngineInfoInternet : public virtual ot::ManagedObject {
public:
    static const int NUMBER_OF_ANIMATIONS = 4;
    static constexpr size_t MAX_TEXT_LENGTH = 1000;

    GameEngineInfoInternet();
    // What is sent for the local player of side cSquare (the local fields).
    GameEngineInfoInternet(const ot::RefPtr<GameEngineInfo>& info, CHAR cSquare);
    // From a received service structure (owned by its SOAP context): every
    // element but dResult; an absent text stays "", a text is cut to at most
    // MAX_TEXT_LENGTH bytes of whole characters and kept in the form the
    // catalogue reads back (GameEngineInfo::storedText).
    explicit GameEngineInfoInternet(const api__GameEngineInfoInternet* info);
    ~GameEngineInfoInternet() override;

    // Whether the file of animation dType (0 normal, 1 win, 2 lose, 3
    // mouse-over) exists here.
    virtual BOOL isAnimationFileAvailable(INT dType);
    virtual String getAnimationFile(INT dType);
    virtual void setAnimationFile(INT dType, const String& sFile);

    // A new local description of sort 2 with the sender's identity in its
    // remote fields and a face of its own; animation files that are missing
    // here, or named outside the working directory, are replaced by the
    // defaults. Empty on failure.
    ot::RefPtr<GameEngineInfo> createGameEngineInfo();

    String getFaceName() const { return faceName; }
    void setFaceName(const String& s) { faceName = s; }
    String getFaceDescription() const { return faceDescription; }
    void setFaceDescription(const String& s) { faceDescription = s; }
    LONG getUniqueId() const { return uniqueId; }
    void setUniqueId(LONG l) { uniqueId = l; }
    CHAR getSquare() const { return square; }
    void setSquare(CHAR c) { square = c; }
    String getName() const { return name; }
    void setName(const String& s) { name = s; }
    String getDescription() const { return description; }
    void setDescription(const String& s) { description = s; }
    INT getRating() const { return rating; }
    void setRating(INT d) { rating = d; }
    LONG getType() const { return type; }
    void setType(LONG l) { type = l; }
    INT getSort() const { return sort; }
    void setSort(INT d) { sort = d; }
    LONG getHash() const { return hash; }
    void setHash(LONG l) { hash = l; }
    // -1 for an index outside 0..3.
    INT getAnimationFormat(INT dType) const;
    void setAnimationFormat(INT dType, INT dFormat);
    INT getAnimationPlayMode(INT dType) const;
    void setAnimationPlayMode(INT dType, INT dPlayMode);

    // Fills a service structure; the texts are allocated in the context.
    void fill(struct soap* soap, api__GameEngineInfoInternet* info) const;

    // A relative path that stays inside the working directory.
    static bool isSafeRelativePath(const String& sPath);

private:
    String animationFiles[NUMBER_OF_ANIMATIONS];
    String faceName;
    String faceDescription;
    LONG uniqueId = -1;
    CHAR square = static_cast<CHAR>(255);
    String name;
    String description;
    INT rating = -1;
    LONG type = -1;
    INT sort = -1;
    LONG hash = -1;
    INT animationFormats[NUMBER_OF_ANIMATIONS] = {-1, -1, -1, -1};
    INT animationPlayModes[NUMBER_OF_ANIMATIONS] = {-1, -1, -1, -1};
};

} // namespace game
