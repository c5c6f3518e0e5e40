/*
 * Calls the service at the last mouse position whenever the base class's isDue() allows it, then
 * counts the repetition.
 */
#include "RepeatWMButtonDown.h"

#include "graphics/toolkit/ShellState.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

RepeatWMButtonDown::RepeatWMButtonDown(bool isLeft, long startLimit, long period, Service service)
    : RepeatWMAbstract(startLimit, period), isLeft(isLeft), service(service)
{}

void RepeatWMButtonDown::checkRepetition()
{
    if (!isDue())
        return;
    getCategory(ROOT_LOGGER_ID).debug("RepeatWMButtonDown().checkRepetition(), eventServiceWMButtonDown repeated");
    if (service)
        service(lastMouseX, lastMouseY);
    // From 1 on, isDue() waits for the period instead of startLimit.
    count++;
}
