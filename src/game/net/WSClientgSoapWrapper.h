#pragma once

#include <atomic>
#include <memory>

#include "game/AbstractProtocolWrapper.h"
#include "ot/SynchronizedObject.h"

struct soap;

namespace game {

// The program-wide lock of SOAP context set-up and tear-down.
ot::RefPtr<ot::SynchronizedObject> getGSoapSync();
// Each runs one runtime step on the context under that lock. syncSoapInit
// also sets the accept time-out (2 s), the requests per kept-alive connection
// (5), no xsi:type on output and a bound on the size of a received message.
void syncSoapInit(struct soap* soap);
void syncSoapDestroy(struct soap* soap);
void syncSoapEnd(struct soap* soap);
void syncSoapDone(struct soap* soap);

// The only protocol wrapper: one SOAP context, used by one client thread.
class WSClientgSoapWrapper : public AbstractProtocolWrapper {
public:
    static constexpr size_t TEXT_FIELD_SIZE = 1000;
    // A call to a peer that stops answering ends after this long, so a
    // stopped client thread always finishes.
    static constexpr int CALL_TIMEOUT_SECONDS = 3;

    WSClientgSoapWrapper();
    ~WSClientgSoapWrapper() override;

    void initialize() override;
    void release() override;
    ot::RefPtr<InternetSenderCommandWS> executeCommand(const ot::RefPtr<InternetSenderCommandWS>& command,
                                                       const String& sEndpoint, CHAR cSquare, LONG lGameId,
                                                       INT& dResult, BOOL& bSuccess, BOOL& bEndOfStream) override;

    // Whether a proxy is set on the context (for tests).
    bool isProxySet() const;

private:
    ot::RefPtr<InternetSenderCommandWS> call(INT dCommandId, const ot::RefPtr<InternetSenderCommandWS>& command,
                                             const char* endpoint, CHAR cSquare, LONG lGameId, INT& dResult);

    std::unique_ptr<struct soap> context;
    char proxyHost[TEXT_FIELD_SIZE];
    char proxyUsername[TEXT_FIELD_SIZE];
    char proxyPassword[TEXT_FIELD_SIZE];
    bool initialized = false;
};

} // namespace game
