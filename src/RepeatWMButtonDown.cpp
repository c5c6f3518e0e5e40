#include "RepeatWMButtonDown.h"

#include "utils/utils.h"

#include "vorlane.h"
#include <log4cpp/Category.hh>

RepeatWMButtonDown::RepeatWMButtonDown(bool isLeft, long startLimit, long period)
    : RepeatWMAbstract(startLimit, period), isLeft(isLeft)
{}

void RepeatWMButtonDown::checkRepetition()
{
    if (!isDue())
        return;
    getCategory(ROOT_LOGGER_ID).debug("RepeatWMButtonDown().checkRepetition(), eventServiceWMButtonDown repeated");
    if (isLeft)
        eventServiceWMLButtonDownRepetition(lastMouseX, lastMouseY);
    else
        eventServiceWMRButtonDownRepetition(lastMouseX, lastMouseY);
    count++;
}
