#pragma once

#include <string>

#include "ot/ManagedObject.h"

namespace engines {
namespace recursion {

// A candidate square with its attack and defence value.
class Move : public ot::ManagedObject {
public:
    Move(int position = -1, double attack = 0, double defence = 0)
        : position(position), attack(attack), defence(defence)
    {}

    virtual int getPosition() const { return position; }
    virtual void setPosition(int newPosition) { position = newPosition; }
    virtual double getAttack() const { return attack; }
    virtual void setAttack(double value) { attack = value; }
    // "position: p, [column+1,row letter]", row 0 being 'S'.
    virtual std::string toString() const;
    virtual double getDefence() const { return defence; }
    virtual void setDefence(double value) { defence = value; }
    virtual double getTotal() const { return attack + defence; }

protected:
    int position;
    double attack;
    double defence;
};

} // namespace recursion
} // namespace engines
