#pragma once

#include "game/CommandProxy.h"
#include "ot/ManagedObject.h"

namespace game {

// A command queue held by a counted reference.
class CommandProxyManaged : public CommandProxy, public virtual ot::ManagedObject {
public:
    CommandProxyManaged() = default;
    ~CommandProxyManaged() override = default;
};

} // namespace game
