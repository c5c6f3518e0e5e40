#pragma once

#include "engines/EngineException.h"

namespace engines {

// Thrown out of a move when the engine has been told to stop.
class CStopException : public EngineException {
public:
    CStopException(const String& method, const String& reason)
    {
        setType("STOP EXCEPTION");
        setMethod(method);
        setReason(reason);
    }
};

} // namespace engines
