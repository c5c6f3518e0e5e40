/*
 * Gives engines their default behaviour around two atomic flags, a pause counter and the board
 * that init() stores; an engine can override a method and still call the default.
 */
#include "engines/AbstractEngine.h"

namespace engines {

AbstractEngine::AbstractEngine(int isRemote, int isComputer) : remote(isRemote), computer(isComputer) {}

AbstractEngine::~AbstractEngine() = default;

bool AbstractEngine::equals(const AbstractEngine* engine) const { return engine != nullptr && engine->id == id; }

bool AbstractEngine::isStopped() { return stopped.load(); }

void AbstractEngine::setStopped(bool flag) { stopped.store(flag); }

bool AbstractEngine::isPaused() { return paused.load(); }

void AbstractEngine::setPaused(bool flag)
{
    // Raised before the flag is set, so whoever sees the pause also sees the new count.
    if (flag)
        ++pausesAsked;
    paused.store(flag);
}

void AbstractEngine::init(ot::RefPtr<game::Board> newBoard) { board = newBoard; }

bool AbstractEngine::load(XERCES_CPP_NAMESPACE::DOMElement*) { return true; }

bool AbstractEngine::store(XERCES_CPP_NAMESPACE::DOMDocument*, XERCES_CPP_NAMESPACE::DOMElement*) { return true; }

bool AbstractEngine::isInsideBoard(int column, int row) const
{
    // Before init() has stored a board, every square is outside.
    return !board.isNull() && board->isInside(column, row);
}

} // namespace engines
