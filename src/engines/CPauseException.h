#pragma once

#include "engines/EngineException.h"

namespace engines {

// Thrown out of a move when the game has been paused under the engine.
class CPauseException : public EngineException {
public:
    CPauseException(const String& method, const String& reason)
    {
        setType("PAUSE EXCEPTION");
        setMethod(method);
        setReason(reason);
    }
};

} // namespace engines
