#pragma once

#include "ot/ManagedObject.h"

namespace game {

// A reference-counted unit of work with a type code (-1 when not given).
class Command : public virtual ot::ManagedObject {
public:
    Command() : type(-1) {}
    explicit Command(int dType) : type(dType) {}
    ~Command() override = default;

    virtual void execute() = 0;
    virtual int getType() { return type; }

private:
    int type;
};

} // namespace game
