#pragma once

#include "RepeatWMAbstract.h"

// Repeats the press of the left or the right mouse button at the position of
// the last mouse motion.
class RepeatWMButtonDown : public RepeatWMAbstract {
public:
    RepeatWMButtonDown(bool isLeft, long startLimit, long period);

    void checkRepetition() override;
    bool getIsLeft() const { return isLeft; }

private:
    bool isLeft;
};
