#pragma once

#include "utils/utils.h"

namespace engines {

// Any failure of an engine's move; the stop and pause signals are its kinds.
//
// The failure text says in a few words, for the player, what went wrong with
// an engine that can no longer play or could not start ("crashed in move",
// "stopped answering in init", "failed in init"); it is empty for the stop
// and pause signals and for failures that the method and reason describe.
class EngineException : public utils::CException {
public:
    EngineException(const String& method, const String& reason, const String& failure = String()) : failureText(failure)
    {
        setType("ENGINE EXCEPTION");
        setMethod(method);
        setReason(reason);
    }

    const String& getFailure() const { return failureText; }
    void setFailure(const String& failure) { failureText = failure; }

protected:
    EngineException() = default;

private:
    String failureText;
};

} // namespace engines
