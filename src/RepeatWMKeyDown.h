#pragma once

#include "RepeatWMAbstract.h"

#include <SDL.h>

// Repeats the last key pressed, with the key record it was pressed with.
class RepeatWMKeyDown : public RepeatWMAbstract {
public:
    RepeatWMKeyDown(long startLimit, long period);

    void clear() override;
    void checkRepetition() override;
    // Keeps a copy of the whole key event; its keysym is the key record.
    void setKey(const SDL_KeyboardEvent* keyEvent);
    const SDL_KeyboardEvent& getKey() const { return key; }

private:
    SDL_KeyboardEvent key{};
};
