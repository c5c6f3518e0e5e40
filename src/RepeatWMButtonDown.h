#pragma once

#include "RepeatWMAbstract.h"

// Repeats the press of the left or the right mouse button at the position of
// the last mouse motion, through the service it is given (the shell's
// repetition service of that button).
class RepeatWMButtonDown : public RepeatWMAbstract {
public:
    typedef int (*Service)(int x, int y);
    RepeatWMButtonDown(bool isLeft, long startLimit, long period, Service service);

    void checkRepetition() override;
    bool getIsLeft() const { return isLeft; }

private:
    bool isLeft;
    Service service;
};
