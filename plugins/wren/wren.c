/*
 * Wren, the smallest plug-in that plays correctly, in plain C: a starting
 * point for an engine of your own. It exports only the three required
 * functions and the interface version (see engines/vorlane_plugin.h for what
 * the game does without the others). Each move it weighs every empty square
 * by the lines of stones it would extend or cut, and plays the heaviest.
 */
#define VORLANE_PLUGIN_IMPLEMENTATION
#include "engines/vorlane_plugin.h"

#include <stdatomic.h>

#define MAX_INSTANCES 16
#define MAX_SIDE 64

/* One slot per engine the game created; the id init returns is the index. */
typedef struct {
    atomic_int used;
    int columns;
    int rows;
    char sides[2]; /* X, O */
    char empty;
} Instance;

static Instance instances[MAX_INSTANCES];

static Instance* find(int32_t id)
{
    if (id < 0 || id >= MAX_INSTANCES || !atomic_load(&instances[id].used))
        return 0;
    return &instances[id];
}

int32_t init(int32_t initParameter, int32_t columns, int32_t rows, char sideX, char sideO, char empty,
             const char* directory)
{
    (void)initParameter;
    (void)directory;
    if (columns < 5 || rows < 5 || columns > MAX_SIDE || rows > MAX_SIDE)
        return -1;
    for (int32_t id = 0; id < MAX_INSTANCES; ++id) {
        int expected = 0;
        if (atomic_compare_exchange_strong(&instances[id].used, &expected, 1)) {
            instances[id].columns = columns;
            instances[id].rows = rows;
            instances[id].sides[0] = sideX;
            instances[id].sides[1] = sideO;
            instances[id].empty = empty;
            return id;
        }
    }
    return -1;
}

/* The stones of who in a row through (row, column) along (dr, dc), the
 * square itself excluded, and how many of the line's two ends are empty. */
static int run(const Instance* in, const char* board, int row, int column, int dr, int dc, char who, int* open)
{
    int count = 0;
    *open = 0;
    for (int sign = -1; sign <= 1; sign += 2) {
        int r = row + sign * dr, c = column + sign * dc;
        while (r >= 0 && r < in->rows && c >= 0 && c < in->columns && board[r * in->columns + c] == who) {
            ++count;
            r += sign * dr;
            c += sign * dc;
        }
        if (r >= 0 && r < in->rows && c >= 0 && c < in->columns && board[r * in->columns + c] == in->empty)
            ++*open;
    }
    return count;
}

/* Weights by the stones a square joins (0..4) and open ends (0..2): joining
 * four makes five and wins at once; stopping the opponent's five comes next,
 * then an open four of one's own, then blocking the opponent's open three. */
static const long OWN[5][3] = {{0, 0, 0}, {0, 20, 100}, {0, 200, 2000}, {0, 5000, 100000}, {10000000, 10000000, 10000000}};
static const long THEIRS[5][3] = {{0, 0, 0}, {0, 10, 50}, {0, 100, 1000}, {0, 2500, 50000}, {1000000, 1000000, 1000000}};

int32_t move(int32_t instanceId, const char* board, char side, int32_t remainingMillis)
{
    static const int directions[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};
    const Instance* in = find(instanceId);
    (void)remainingMillis;
    if (!in || !board)
        return VORLANE_MOVE_STOPPED;
    const char other = side == in->sides[0] ? in->sides[1] : in->sides[0];
    int32_t best = -1;
    long bestWeight = -1;
    for (int row = 0; row < in->rows; ++row) {
        for (int column = 0; column < in->columns; ++column) {
            const int32_t square = row * in->columns + column;
            if (board[square] != in->empty)
                continue;
            /* Closer to the centre is a little better: the first move. */
            long weight = MAX_SIDE - (row > in->rows / 2 ? row - in->rows / 2 : in->rows / 2 - row) -
                          (column > in->columns / 2 ? column - in->columns / 2 : in->columns / 2 - column);
            for (int d = 0; d < 4; ++d) {
                int open = 0;
                const int own = run(in, board, row, column, directions[d][0], directions[d][1], side, &open);
                weight += OWN[own > 4 ? 4 : own][open];
                const int theirs = run(in, board, row, column, directions[d][0], directions[d][1], other, &open);
                weight += THEIRS[theirs > 4 ? 4 : theirs][open];
            }
            if (weight > bestWeight) {
                bestWeight = weight;
                best = square;
            }
        }
    }
    /* A full board never reaches move: the game ends in a draw first. */
    return best;
}

char release(int32_t instanceId)
{
    Instance* in = find(instanceId);
    if (!in)
        return 0;
    atomic_store(&in->used, 0);
    return 1;
}

int32_t vorlaneAbiVersion(void)
{
    return VORLANE_PLUGIN_ABI_VERSION;
}
