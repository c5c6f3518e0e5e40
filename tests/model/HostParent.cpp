// A process that plays one plug-in engine until the test kills it:
// host_parent LIBRARY PARAMETER starts the engine's host (init) and asks for
// moves, one of which may hang; between moves it waits to be killed.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engines/DllEngine.h"
#include "game/Board.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    engines::DllEngine engine(argv[1], std::atoi(argv[2]));
    try {
        engine.init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
        const std::string board(361, 'N');
        engine.move(board.c_str(), 'X', -1);
    } catch (...) {
        return 1;
    }
    for (;;)
        ::pause();
}
