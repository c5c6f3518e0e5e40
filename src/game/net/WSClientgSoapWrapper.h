#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "game/net/AbstractProtocolWrapper.h"
#include "ot/SynchronizedObject.h"

struct soap;

namespace game {

// The program-wide lock of SOAP context set-up and tear-down.
ot::RefPtr<ot::SynchronizedObject> getGSoapSync();
// Each runs one runtime step on the context under that lock. syncSoapInit
// also sets the accept time-out (2 s), the requests per kept-alive connection
// (5), no xsi:type on output, input read as a tree (multi-reference ids and
// hrefs ignored), a bound on the size of a received message and sends that
// never raise SIGPIPE.
void syncSoapInit(struct soap* soap);
void syncSoapDestroy(struct soap* soap);
void syncSoapEnd(struct soap* soap);
void syncSoapDone(struct soap* soap);

// The only protocol wrapper: one SOAP context, used by one client thread.
class WSClientgSoapWrapper : public AbstractProtocolWrapper {
public:
    static constexpr size_t TEXT_FIELD_SIZE = 1000;
    // A call to a peer that stops answering ends after this long without a
    // byte, and any call after CALL_DEADLINE_SECONDS in all, however slowly
    // the peer trickles its answer.
    static constexpr int CALL_TIMEOUT_SECONDS = 3;
    static constexpr int CALL_DEADLINE_SECONDS = 10;

    // The address a call goes to: "http://host:port/" for a "host:port"
    // endpoint; one that names its scheme stays as it is.
    static String toURL(const String& sEndpoint);

    WSClientgSoapWrapper();
    ~WSClientgSoapWrapper() override;

    void initialize() override;
    void release() override;
    ot::RefPtr<InternetSenderCommandWS> executeCommand(const ot::RefPtr<InternetSenderCommandWS>& command,
                                                       const String& sEndpoint, CHAR cSquare, LONG lGameId,
                                                       INT& dResult, BOOL& bSuccess, BOOL& bEndOfStream) override;

    void abort() override;
    LONG getPeerInstanceId() override { return peerInstanceId; }

    // Whether a proxy is set on the context (for tests).
    bool isProxySet() const;

private:
    typedef ot::RefPtr<InternetSenderCommandWS> Reply;
    // One function per service call; each sets dResult and gives the reply.
    Reply getServerMove(const char* url, CHAR cSquare, LONG lGameId, INT& dResult);
    Reply setClientMove(const Reply& command, const char* url, CHAR cSquare, LONG lGameId, INT& dResult);
    Reply startGameSync(const Reply& command, const char* url, CHAR cSquare, INT& dResult);
    Reply getChatMessage(const char* url, CHAR cSquare, INT& dResult);
    Reply setChatMessage(const Reply& command, const char* url, CHAR cSquare, INT& dResult);
    Reply getRequestedClientAnimation(const char* url, CHAR cSquare, LONG lGameId, INT& dResult);
    Reply getServerAnimation(const Reply& command, const char* url, CHAR cSquare, LONG lGameId, INT& dResult);
    Reply setClientAnimation(const Reply& command, const char* url, CHAR cSquare, LONG lGameId, INT& dResult);
    Reply getServerGameEngineInfo(const char* url, CHAR cSquare, LONG lGameId, INT& dResult);
    Reply setClientGameEngineInfo(const Reply& command, const char* url, CHAR cSquare, LONG lGameId, INT& dResult);
    void logCallError(const char* sIdName);
    void prepareContext();

    // The runtime's socket open and close, wrapped so that abort can shut
    // down the socket of the call in flight and nothing else.
    static int openSocket(struct soap* soap, const char* endpoint, const char* host, int port);
    static int closeSocket(struct soap* soap, int socket);

    std::unique_ptr<struct soap> context;
    int (*runtimeOpen)(struct soap*, const char*, const char*, int) = nullptr;
    int (*runtimeClose)(struct soap*, int) = nullptr;
    // Guards activeSocket and aborted between the client thread and a stopper.
    std::mutex socketMutex;
    int activeSocket = -1;
    bool aborted = false;
    char proxyHost[TEXT_FIELD_SIZE];
    char proxyUsername[TEXT_FIELD_SIZE];
    char proxyPassword[TEXT_FIELD_SIZE];
    bool initialized = false;
    // Client thread only.
    LONG peerInstanceId = 0;
};

} // namespace game
