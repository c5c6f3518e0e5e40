#pragma once

#include "RepeatWMAbstract.h"

#include <SDL.h>

// Repeats the last key pressed, with the key record it was pressed with,
// through the service it is given (the shell's key service).
class RepeatWMKeyDown : public RepeatWMAbstract {
public:
    typedef int (*Service)(const SDL_KeyboardEvent* key);
    RepeatWMKeyDown(long startLimit, long period, Service service);

    void clear() override;
    void checkRepetition() override;
    // Keeps a copy of the whole key event; its keysym is the key record.
    void setKey(const SDL_KeyboardEvent* keyEvent);
    const SDL_KeyboardEvent& getKey() const { return key; }

private:
    SDL_KeyboardEvent key{};
    Service service;
};
