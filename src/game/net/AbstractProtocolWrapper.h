#pragma once

#include "game/net/InternetSenderCommandWS.h"
#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

namespace game {

// Performs the service calls of one client thread.
class AbstractProtocolWrapper : public virtual ot::ManagedObject {
public:
    ~AbstractProtocolWrapper() override = default;

    virtual void initialize() = 0;
    virtual void release() = 0;
    // One call for the command; the reply command, empty when there is none.
    virtual ot::RefPtr<InternetSenderCommandWS> executeCommand(const ot::RefPtr<InternetSenderCommandWS>& command,
                                                               const String& sEndpoint, CHAR cSquare, LONG lGameId,
                                                               INT& dResult, BOOL& bSuccess, BOOL& bEndOfStream) = 0;
    // Called from another thread: ends the call in flight at once and refuses
    // further ones until the next initialize.
    virtual void abort() {}
    // The instance id of the serving copy that the last call's answer named;
    // 0 when it named none.
    virtual LONG getPeerInstanceId() { return 0; }
};

} // namespace game
