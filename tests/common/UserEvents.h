#pragma once

#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

// The user events waiting in SDL's queue, taken out, as (code, data).
inline std::vector<std::pair<int, int>> userEvents()
{
    std::vector<std::pair<int, int>> out;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT) == 1)
        out.emplace_back(e.user.code, static_cast<int>(reinterpret_cast<intptr_t>(e.user.data1)));
    return out;
}
