#include "RepeatWMKeyDown.h"

#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <cstring>

RepeatWMKeyDown::RepeatWMKeyDown(long startLimit, long period, Service service)
    : RepeatWMAbstract(startLimit, period), service(service)
{
    RepeatWMKeyDown::clear();
}

void RepeatWMKeyDown::clear()
{
    std::memset(&key, 0, sizeof(key));
    key.type = SDL_KEYDOWN;
    key.keysym.scancode = static_cast<SDL_Scancode>(43);
    RepeatWMAbstract::clear();
}

void RepeatWMKeyDown::setKey(const SDL_KeyboardEvent* keyEvent)
{
    if (keyEvent && keyEvent != &key)
        std::memcpy(&key, keyEvent, sizeof(key));
}

void RepeatWMKeyDown::checkRepetition()
{
    if (!isDue())
        return;
    getCategory(ROOT_LOGGER_ID).debug("RepeatWMKeyDown().checkRepetition(), eventServiceWMKeyDown repeated");
    // The service stores the key again and restarts this repeater; pass a
    // copy so it never copies the record onto itself.
    // A repetition is marked as one, like SDL's own, so keys that must act
    // once per press can tell.
    SDL_KeyboardEvent stored = key;
    stored.repeat = 1;
    if (service)
        service(&stored);
    count++;
}
