/*
 * Draws one 23 by 23 cell of a spinning arrow, picked by a kind and a phase. setKind selects one
 * of four static tables and restarts at phase 0, setPhase moves within it, and draw looks the cell
 * up and blits it, or draws nothing for kind 0, a hidden rotor or a negative cell.
 */
#include "graphics/toolkit/GraphicSelectorRotor.h"

#include "gfx.h"

namespace graphics {

namespace {

// Entries are groups of three numbers, the first two being the cell's column and row; a negative
// column draws nothing. Kind 2 runs through the columns from 7 down to 0, kind 3 from 0 up to 7.
const int kind0[] = {-4, 0, 0, 0, 0, 100, -1, 0, 0};
const int kind1[] = {0, 0, 100, -1, 0, 0};
const int kind2[] = {7, 0, 100, 6, 0, 100, 5, 0, 100, 4, 0, 100, 3, 0, 100, 2, 0, 100, 1, 0, 100, 0, 0, 100, -1, 0, 0};
const int kind3[] = {0, 0, 100, 1, 0, 100, 2, 0, 100, 3, 0, 100, 4, 0, 100, 5, 0, 100, 6, 0, 100, 7, 0, 100, -1, 0, 0};

struct RotorKind {
    const int* table;
    int entries;
};
const RotorKind kinds[4] = {{kind0, 3}, {kind1, 2}, {kind2, 9}, {kind3, 9}};

} // namespace

GraphicSelectorRotor::GraphicSelectorRotor() = default;
GraphicSelectorRotor::~GraphicSelectorRotor() = default;

void GraphicSelectorRotor::setKind(int k)
{
    if (k == dKind || k < 0 || k > 3)
        return;
    dKind = k;
    frameTable = kinds[k].table;
    frameCount = kinds[k].entries;
    cPhase = 0;
}

void GraphicSelectorRotor::setPhase(int n)
{
    // The remainder of a negative number is negative in C++, so it is shifted back into 0 to 7: -3
    // becomes 5.
    const int m = n % 8;
    cPhase = static_cast<char>(m < 0 ? m + 8 : m);
}

void GraphicSelectorRotor::draw()
{
    if (dKind == 0 || !bVisible || frameTable == nullptr)
        return;
    // Kind 1 has fewer entries than phases: never read past its table.
    if (cPhase >= frameCount)
        return;
    // For kind 2 at phase 2 this is the group starting at index 6, column 5, so the cell's left
    // edge is 115 and its top 114.
    const int* entry = frameTable + 3 * cPhase;
    if (entry[0] < 0)
        return;
    RECT r;
    r.left = entry[0] * 23;
    r.top = 114 + entry[1] * 23;
    r.right = r.left + 23;
    r.bottom = r.top + 23;
    BltObject(x, y, &r, 20);
}

} // namespace graphics
