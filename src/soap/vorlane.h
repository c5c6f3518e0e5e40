// Service definition of the network game service; soapcpp2 generates the
// bindings from this file at build time (see cmake/Soap.cmake).

//gsoap ns service name: vorlane
//gsoap ns service style: rpc
//gsoap ns service encoding: encoded
//gsoap ns service namespace: urn:vorlane
//gsoap ns service location: http://localhost:9090
//gsoap ns schema namespace: urn:vorlane
//gsoap api schema namespace: urn:vorlane-api

// The wire widths: a square is a signed byte, "long" values are 32 bits.
typedef char xsd__byte;
typedef int xsd__int;
typedef int xsd__long;
typedef unsigned int xsd__unsignedLong;
typedef char *xsd__string;

// A byte block. Everything a message holds, sent or received, lives in the
// SOAP context and is freed with it, so the value types own nothing.
struct xsd__base64Binary {
    unsigned char *__ptr;
    int __size;
};

struct api__AnimationId {
    xsd__int dType;
    xsd__long lUniqueId;
    xsd__int dResult;
};

struct api__Animation {
    xsd__string animFileName;
    xsd__int dFormat;
    xsd__int dPlayMode;
    struct xsd__base64Binary *cData;
    struct api__AnimationId *id;
    xsd__int dResult;
};

struct api__GameEngineInfoInternet {
    xsd__byte cSquare;
    xsd__string name;
    xsd__string description;
    xsd__int dRating;
    xsd__int dSort;
    xsd__long lType;
    xsd__long lHash;
    xsd__string faceName;
    xsd__string faceDescription;
    xsd__string animFileNameNormal;
    xsd__string animFileNameWin;
    xsd__string animFileNameLose;
    xsd__string animFileNameMouseOver;
    xsd__int dAnimFormatNormal;
    xsd__int dAnimFormatWin;
    xsd__int dAnimFormatLose;
    xsd__int dAnimFormatMouseOver;
    xsd__int dAnimPlayModeNormal;
    xsd__int dAnimPlayModeWin;
    xsd__int dAnimPlayModeLose;
    xsd__int dAnimPlayModeMouseOver;
    xsd__long lUniqueId;
    xsd__int dResult;
};

struct api__GetServerMoveResult {
    struct xsd__base64Binary *cBoard;
    xsd__int dMovePosition;
    xsd__unsignedLong lMoveDuration;
    xsd__int dResult;
    // Added after the first version: the serving copy's instance id, so that a
    // caller sees a copy that was started again. An older caller skips it, an
    // older server leaves it out (read as 0: not known).
    xsd__long lVorlaneId;
};

struct api__StartGameSyncResult {
    xsd__int dGameType;
    xsd__long lGameId;
    xsd__long lVorlaneId;
    xsd__int dResult;
};

struct ns__GetChatMessageResponse {
    struct xsd__base64Binary *cMessage;
};

int ns__SetClientMove(xsd__long lGameId, struct xsd__base64Binary *cBoard, xsd__byte cMoveSquare,
                      xsd__int dMovePosition, xsd__unsignedLong lMoveDuration, xsd__int *dResult);
int ns__GetServerMove(xsd__long lGameId, xsd__byte cSquare, struct api__GetServerMoveResult &result);
int ns__SetClientGameEngineInfo(xsd__long lGameId, xsd__byte cSquare,
                                struct api__GameEngineInfoInternet *gameEngineInfo, xsd__int *dResult);
int ns__GetServerGameEngineInfo(xsd__long lGameId, xsd__byte cSquare,
                                struct api__GameEngineInfoInternet &result);
int ns__SetClientAnimation(xsd__long lGameId, xsd__byte cSquare, struct api__Animation *animation,
                           xsd__int *dResult);
int ns__GetServerAnimation(xsd__long lGameId, xsd__byte cSquare, struct api__AnimationId *animationId,
                           struct api__Animation &result);
int ns__GetRequestedClientAnimation(xsd__long lGameId, xsd__byte cSquare, struct api__AnimationId &result);
int ns__GetChatMessage(xsd__long lVorlaneId, xsd__byte cSquare, struct ns__GetChatMessageResponse &result);
int ns__SetChatMessage(xsd__long lVorlaneId, xsd__byte cSquare, struct xsd__base64Binary *cMessage,
                       xsd__int *dResult);
int ns__StartGameSync(xsd__long lVersionId, xsd__byte cSquare, xsd__int dGameType, xsd__long lGameId,
                      xsd__long lVorlaneId, struct api__StartGameSyncResult &result);
