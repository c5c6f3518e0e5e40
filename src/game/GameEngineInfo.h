#pragma once

#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"
#include "utils/utils.h"

namespace graphics {
class Face;
}

namespace game {

// Who plays a player: 0 people at this computer, 1 built-in and plug-in
// engines, 2 network opponents.
enum EngineSort { ENGINE_SORT_NONE = -1, LOCAL = 0, COMPUTER = 1, INTERNET = 2 };

// The engine type codes the engine factory builds from.
enum EngineType {
    ENGINE_TYPE_PLAYER = 0,
    ENGINE_TYPE_REMOTE = 1,
    ENGINE_TYPE_DLL = 2,
    ENGINE_TYPE_BASIC_LEVEL1 = 40,
    ENGINE_TYPE_BASIC_LEVEL2 = 41,
    ENGINE_TYPE_BASIC_LEVEL3 = 42,
    ENGINE_TYPE_BASIC_LEVEL0 = 43,
    ENGINE_TYPE_SHA = 44,
    ENGINE_TYPE_RECURSION_FIRST = 50, // difficulty 1
    ENGINE_TYPE_RECURSION_LAST = 59   // difficulty 10
};

// The fields a description carries as text, by index. The properties key is
// "engine_" + the name; the engines files use the name itself (all but 14).
enum GameEngineInfoAttribute {
    ATTRIBUTE_REMOTE_NAME = 0,
    ATTRIBUTE_NAME = 1,
    ATTRIBUTE_REMOTE_DESCRIPTION = 2,
    ATTRIBUTE_DESCRIPTION = 3,
    ATTRIBUTE_REMOTE_SORT = 4,
    ATTRIBUTE_SORT = 5,
    ATTRIBUTE_HASH = 6,
    ATTRIBUTE_RATING = 7,
    ATTRIBUTE_TYPE = 8,
    ATTRIBUTE_SERVER = 9,
    ATTRIBUTE_ADDRESS = 10,
    ATTRIBUTE_PORT = 11,
    ATTRIBUTE_DLL_NAME = 12,
    ATTRIBUTE_DLL_INIT_PARAMETER = 13,
    ATTRIBUTE_ENGINES_URL = 14,
    NUMBER_OF_ATTRIBUTES = 15
};

// The lock of the unique id counter of the descriptions.
class UniqueCounterSync : public ot::SynchronizedObject {};

// One player of the catalogue: a person at this computer, a computer engine
// or a network opponent, with its rating, the rating's integrity value and
// its face. A network opponent also carries the peer's own identity (the
// remote fields), shown while it is valid.
//
// The rating and the remote fields are written by the referee thread and the
// downloader threads while other threads read them; every accessor takes the
// description's own lock, so texts are never read while they are replaced.
class GameEngineInfo : public ot::SynchronizedObject, public virtual ot::ManagedObject {
public:
    // Ratings a peer may announce lie within -RATING_LIMIT to RATING_LIMIT,
    // the bounds the options screen works with.
    static constexpr INT RATING_LIMIT = 32767;

    // A new player: new id, rating 800, sealed.
    GameEngineInfo(LONG lType, INT dSort, const String& sName, const String& sDescription,
                   const ot::RefPtr<graphics::Face>& face);
    // The base of a player filled attribute by attribute: type 0, sort -1.
    explicit GameEngineInfo(const ot::RefPtr<graphics::Face>& face);
    // A deep copy for editing: same id, own copy of the face (which shares
    // the animation descriptions).
    explicit GameEngineInfo(const ot::RefPtr<GameEngineInfo>& other);
    // Member copy; shares the face. The target of an assignment must not be
    // shared with other threads (only the source is locked).
    GameEngineInfo(const GameEngineInfo& other);
    GameEngineInfo& operator=(const GameEngineInfo& other);
    ~GameEngineInfo() override;

    static LONG nextUniqueId();

    // ---- attributes by index -------------------------------------------------
    static String getAttributeName(INT dIndex);
    // "engine_" + the attribute's name.
    static String getAttributeKey(INT dIndex);
    // -1 when the name is none of the fifteen.
    static INT getAttributeIndex(const String& sName);
    String getAttribute(INT dIndex);
    void setAttribute(INT dIndex, const String& sValue);

    // The text as the catalogue gives it back once written: what XML cannot
    // hold and bytes that are not UTF-8 become "?", line breaks blanks, and
    // it is trimmed. The text fields the catalogue writes are kept in this
    // form, so a player's name and its seal read back the same.
    static String storedText(const String& sText);

    // ---- fields ----------------------------------------------------------------
    String getName();
    // Also fixes the local name the first time.
    void setName(const String& sName);
    String getDescription();
    void setDescription(const String& sDescription);
    INT getSort();
    void setSort(INT dSort);
    LONG getType();
    void setType(LONG lType);
    INT getRating();
    String getRatingAsString();
    void setRating(INT dRating);
    LONG getHash();
    String getHashAsString();
    void setHash(LONG lHash);
    LONG getUniqueId();
    ot::RefPtr<graphics::Face> getFace();
    void setFace(const ot::RefPtr<graphics::Face>& face);
    String getEnginesURL();
    void setEnginesURL(const String& sEnginesURL);
    String getDllName();
    void setDllName(const String& sDllName);
    INT getDllInitParameter();
    void setDllInitParameter(INT dDllInitParameter);
    // The plug-in library to load: the stored name resolved inside the
    // player's plug-in directory by the catalogue loader; "" when refused or
    // when the player does not come from a plug-in directory. Never stored.
    String getDllPath();
    void setDllPath(const String& sDllPath);
    BOOL isServer();
    void setServer(BOOL bServer);
    String getAddress();
    void setAddress(const String& sAddress);
    INT getPort();
    // Taken only within 1024..65535; returns the port in force.
    INT setPort(INT dPort);
    String getLocalName();
    void setLocalName(const String& sLocalName);
    String getOrigin();
    String getRemoteName();
    void setRemoteName(const String& sRemoteName);
    String getRemoteDescription();
    void setRemoteDescription(const String& sRemoteDescription);
    INT getRemoteSort();
    void setRemoteSort(INT dRemoteSort);
    LONG getRemoteType();
    void setRemoteType(LONG lRemoteType);
    BOOL isRemoteInfoValid();
    void setRemoteInfoValid(BOOL bRemoteInfoValid);

    // The remote field while it is valid, else the local one.
    String getEffectiveName();
    String getEffectiveDescription();
    INT getEffectiveSort();
    LONG getEffectiveType();

    // Same unique id; false for an empty reference.
    BOOL equals(const ot::RefPtr<GameEngineInfo>& other);
    // This rating below the other's: the catalogue's order.
    BOOL compareByRating(const GameEngineInfo& other) const;

    // ---- texts of the message bundle ------------------------------------------
    String getRatingText();
    String getHumanComputerText();
    String getLocalRemoteText();
    static String getRatingKey(INT dRating);

    // ---- network endpoint ------------------------------------------------------
    String getServerURL();
    // A URL, or a host with "http://" put in front; without a port the port
    // stays (setServerURL) or becomes 9010 (updateServerURL).
    void setServerURL(const String& sURL);
    void updateServerURL(const String& sURL);

    // The peer's identity, rating and face from the description built of its
    // message; sort 2, sealed, valid.
    void copyRemoteInfo(const ot::RefPtr<GameEngineInfo>& other);

    // ---- rating integrity ------------------------------------------------------
    // name + description + type + sort text (the remote fields with bRemote).
    String getHashString(BOOL bRemote);
    void updateHash();
    // TRUE when the stored value matches; otherwise, with "game.ih" on, the
    // rating is accepted and sealed afresh (TRUE), else reset to 800 (FALSE).
    BOOL checkHash(BOOL bRemote);

private:
    void initDefaults();
    void applyServerURL(const String& sURL, bool bDefaultPort, const char* method);

    BOOL remoteInfoValid = FALSE;
    String enginesURL;
    String name;
    String description;
    INT sort = ENGINE_SORT_NONE;
    LONG type = 0;
    String dllName;
    INT dllInitParameter = -1;
    String origin;
    String remoteName;
    String remoteDescription;
    INT remoteSort = -1;
    LONG remoteType = -1;
    LONG hash = 0;
    INT rating = 800;
    String localName;
    LONG uniqueId = -1;
    ot::RefPtr<graphics::Face> face;
    BOOL server = FALSE;
    String address;
    INT port = 0;
    BOOL localNameSet = FALSE;
    String dllPath;
};

} // namespace game
