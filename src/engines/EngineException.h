#pragma once

#include "utils/utils.h"

namespace engines {

// Any failure of an engine's move; the stop and pause signals are its kinds.
class EngineException : public utils::CException {
public:
    EngineException(const String& method, const String& reason)
    {
        setType("ENGINE EXCEPTION");
        setMethod(method);
        setReason(reason);
    }

protected:
    EngineException() = default;
};

} // namespace engines
