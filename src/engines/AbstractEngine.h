#pragma once

#include <atomic>

#include <xercesc/util/XercesDefs.hpp>

#include "game/Board.h"
#include "ot/RefPtr.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace engines {

// Every producer of moves. Not reference-counted: the game owns its two
// engines and deletes them through the virtual destructor.
//
// move() runs on the referee thread; setStopped() and setPaused() arrive
// from other threads, so the two flags are atomic and a polling engine
// sees a change at its next check.
class AbstractEngine {
public:
    AbstractEngine(int isRemote, int isComputer);

    // Engines built for the same player description are equal.
    virtual bool equals(const AbstractEngine* engine) const;
    // Returns the index (0..360) of an empty square of the board text.
    virtual int move(const char* board, char square, long remainingTime) = 0;
    virtual void moveBack() = 0;
    virtual const char* getType() = 0;
    virtual bool isStopped();
    virtual void setStopped(bool stopped);
    virtual bool isPaused();
    virtual void setPaused(bool paused);
    // Grows with every pause asked for: a move can tell whether one was asked
    // while it ran, though the game may have gone on since.
    unsigned getPausesAsked() const { return pausesAsked.load(); }
    virtual ~AbstractEngine();
    virtual void init(ot::RefPtr<game::Board> board);
    virtual bool isPauseSupported() = 0;
    virtual bool load(XERCES_CPP_NAMESPACE::DOMElement* playerElement);
    virtual bool store(XERCES_CPP_NAMESPACE::DOMDocument* document, XERCES_CPP_NAMESPACE::DOMElement* playerElement);

    int getId() const { return id; }
    void setId(int newId) { id = newId; }
    int isRemote() const { return remote; }
    int isComputer() const { return computer; }
    ot::RefPtr<game::Board> getBoard() const { return board; }
    bool isInsideBoard(int column, int row) const;

    AbstractEngine(const AbstractEngine&) = delete;
    AbstractEngine& operator=(const AbstractEngine&) = delete;

protected:
    std::atomic<bool> stopped{false};
    std::atomic<bool> paused{false};

private:
    std::atomic<unsigned> pausesAsked{0};
    int id = -1;
    const int remote;
    const int computer;
    ot::RefPtr<game::Board> board;
};

} // namespace engines
