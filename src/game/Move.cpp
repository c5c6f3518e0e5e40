/*
 * Builds move records from four values or from another move; a copy starts with a fresh
 * ManagedObject base.
 */
#include "game/Move.h"

namespace game {

Move::Move(int dRow, int dColumn, char cSquare, LONG lDuration)
    : dRow(dRow), dColumn(dColumn), lDuration(lDuration), cSquare(cSquare)
{}

Move::Move(const ot::RefPtr<Move>& other)
    : ot::ManagedObject(), dRow(other->dRow), dColumn(other->dColumn), lDuration(other->lDuration),
      cSquare(other->cSquare)
{}

Move::~Move() = default;

} // namespace game
