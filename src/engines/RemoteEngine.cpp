/*
 * Supplies the defaults that a concrete remote engine inherits, refusing a direct move by
 * throwing, and the check that a received move must pass before its position is used.
 */
#include "engines/RemoteEngine.h"

#include <vector>

#include "engines/EngineException.h"
#include "game/Board.h"

namespace engines {

RemoteEngine::RemoteEngine(BOOL client, BOOL bComputer) : AbstractEngine(1, bComputer), bClient(client) {}

RemoteEngine::~RemoteEngine() = default;

int RemoteEngine::move(const char*, char, long)
{
    throw EngineException("RemoteEngine move() method not supported.", getType());
}

void RemoteEngine::moveBack() {}

bool RemoteEngine::isPauseSupported() { return false; }

void RemoteEngine::endRemote(const char*, CHAR, INT) {}

BOOL RemoteEngine::hasPeerLeft() { return 0; }

// Goes through the virtual hasPeerLeft(), so a subclass overriding only that one already reports
// PEER_LEFT here; the duration is left unwritten.
INT RemoteEngine::takePeerEnd(CHAR, LONG*) { return hasPeerLeft() ? PEER_LEFT : 0; }

INT RemoteEngine::checkMove(const ot::RefPtr<game::Board>& board, INT dPosition, const String& sPeerBoard)
{
    // Ends pass before the range check, which would turn -4 into -2; PEER_LEFT (-6) is not among
    // them and does become -2.
    if (isPeerEnd(dPosition))
        return dPosition;
    if (!board || dPosition < 0 || dPosition >= board->getSize())
        return -2;
    if (static_cast<INT>(sPeerBoard.size()) != board->getSize() || sPeerBoard.find_first_not_of("XON") != String::npos)
        return -2;
    std::vector<int> differences;
    board->getDifferences(sPeerBoard, differences);
    if (differences.size() != 1 || differences[0] != dPosition)
        return -2;
    return dPosition;
}

} // namespace engines
