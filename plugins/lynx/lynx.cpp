// Lynx: the sample plug-in engine that ships with Vorlane.
//
// It scores every line window of five squares with its own weights, keeps the
// best-scoring candidates near the stones and looks a few plies ahead with a
// small alpha-beta search. The init parameter is the search depth (1 to 4,
// 2 when out of range); a side with less than three seconds left looks one
// move ahead only. Stop and pause requests arrive on another thread and are
// polled at every node of the search.
#define VORLANE_PLUGIN_IMPLEMENTATION
#include "engines/vorlane_plugin.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Instance {
    int depth = 2;
    int columns = 19;
    int rows = 19;
    char own[2] = {'X', 'O'};
    char empty = 'N';
    std::atomic<bool> stopped{false};
    std::atomic<bool> paused{false};
};

std::mutex instancesLock;
std::map<int32_t, std::shared_ptr<Instance> > instances;
int32_t nextId = 0;

std::shared_ptr<Instance> find(int32_t id) {
    std::lock_guard<std::mutex> lock(instancesLock);
    auto it = instances.find(id);
    return it == instances.end() ? nullptr : it->second;
}

// Window weights by the number of one side's stones in a window free of the
// other side's stones. Defence is weighted a little below attack so that a
// side completes its own four before it blocks one.
const long kAttack[6] = {0, 4, 40, 600, 20000, 1000000};
const long kDefence[6] = {0, 3, 30, 450, 12000, 1000000};
const int kCandidates = 10;
const long kWin = 100000000;
const int32_t kHurryMillis = 3000;

struct Abort {
    int code;
};

class Search {
public:
    Search(Instance& instance, const char* board, char side, int searchDepth)
        : in(instance), depth(searchDepth), n(instance.rows * instance.columns), squares(board, board + n), me(side),
          other(side == instance.own[0] ? instance.own[1] : instance.own[0]) {}

    int32_t best() {
        std::vector<int> moves = candidates(me);
        if (moves.empty()) return -1;
        // Play an immediate five, or block the opponent's, without searching.
        for (int square : moves)
            if (makesFive(square, me)) return square;
        for (int square : moves)
            if (makesFive(square, other)) return square;
        int bestSquare = moves.front();
        long alpha = -2 * kWin;
        for (int square : moves) {
            squares[square] = me;
            long value = -negamax(other, depth - 1, -2 * kWin, -alpha);
            squares[square] = in.empty;
            if (value > alpha) {
                alpha = value;
                bestSquare = square;
            }
        }
        return bestSquare;
    }

private:
    void poll() const {
        if (in.stopped.load()) throw Abort{VORLANE_MOVE_STOPPED};
        if (in.paused.load()) throw Abort{VORLANE_MOVE_PAUSED};
    }

    bool inside(int row, int column) const {
        return row >= 0 && row < in.rows && column >= 0 && column < in.columns;
    }

    bool makesFive(int square, char side) const {
        static const int dr[4] = {0, 1, 1, 1};
        static const int dc[4] = {1, 0, 1, -1};
        const int row = square / in.columns, column = square % in.columns;
        for (int d = 0; d < 4; ++d) {
            int run = 1;
            for (int sign = -1; sign <= 1; sign += 2) {
                int r = row + sign * dr[d], c = column + sign * dc[d];
                while (inside(r, c) && squares[r * in.columns + c] == side) {
                    ++run;
                    r += sign * dr[d];
                    c += sign * dc[d];
                }
            }
            if (run >= 5) return true;
        }
        return false;
    }

    // Value of the windows through square for side, as if side played there.
    long squareScore(int square, char side) const {
        static const int dr[4] = {0, 1, 1, 1};
        static const int dc[4] = {1, 0, 1, -1};
        const char opponent = side == me ? other : me;
        const int row = square / in.columns, column = square % in.columns;
        long score = 0;
        for (int d = 0; d < 4; ++d) {
            for (int start = -4; start <= 0; ++start) {
                int ownCount = 0, oppCount = 0;
                bool fits = true;
                for (int k = 0; k < 5 && fits; ++k) {
                    const int r = row + (start + k) * dr[d], c = column + (start + k) * dc[d];
                    if (!inside(r, c)) {
                        fits = false;
                        break;
                    }
                    const char s = squares[r * in.columns + c];
                    if (s == side) ++ownCount;
                    else if (s == opponent) ++oppCount;
                }
                if (!fits) continue;
                if (oppCount == 0) score += kAttack[std::min(ownCount + 1, 5)] - kAttack[ownCount];
                if (ownCount == 0) score += kDefence[std::min(oppCount + 1, 5)] - kDefence[oppCount];
            }
        }
        return score;
    }

    bool nearStone(int square) const {
        const int row = square / in.columns, column = square % in.columns;
        for (int r = row - 2; r <= row + 2; ++r)
            for (int c = column - 2; c <= column + 2; ++c)
                if (inside(r, c) && squares[r * in.columns + c] != in.empty) return true;
        return false;
    }

    // Empty squares within two of a stone, best first; the centre on an empty board.
    std::vector<int> candidates(char side) const {
        std::vector<std::pair<long, int> > scored;
        bool anyStone = false;
        for (int square = 0; square < n; ++square) {
            if (squares[square] != in.empty) {
                anyStone = true;
                continue;
            }
            if (nearStone(square)) scored.emplace_back(squareScore(square, side), square);
        }
        std::vector<int> moves;
        if (!anyStone) {
            const int centre = (in.rows / 2) * in.columns + in.columns / 2;
            if (centre < n && squares[centre] == in.empty) moves.push_back(centre);
            return moves;
        }
        if (scored.empty()) {
            for (int square = 0; square < n; ++square)
                if (squares[square] == in.empty) moves.push_back(square);
            return moves;
        }
        std::stable_sort(scored.begin(), scored.end(),
                         [](const std::pair<long, int>& a, const std::pair<long, int>& b) {
                             return a.first > b.first;
                         });
        for (size_t i = 0; i < scored.size() && static_cast<int>(i) < kCandidates; ++i)
            moves.push_back(scored[i].second);
        return moves;
    }

    // Static value of the position for side, which is to move: every window
    // of five that only one side occupies counts for that side, the more
    // stones the more; a four of the side to move wins, two fours of the
    // other side on different squares cannot both be blocked.
    long evaluate(char side) const {
        static const long kWindow[5] = {0, 1, 12, 150, 2500};
        static const int dr[4] = {0, 1, 1, 1};
        static const int dc[4] = {1, 0, 1, -1};
        const char opponent = side == me ? other : me;
        long sum = 0;
        int fourSquare = -1;
        bool twoFours = false;
        for (int d = 0; d < 4; ++d) {
            for (int row = 0; row < in.rows; ++row) {
                for (int column = 0; column < in.columns; ++column) {
                    if (!inside(row + 4 * dr[d], column + 4 * dc[d])) continue;
                    int own = 0, opp = 0, empty = -1;
                    for (int k = 0; k < 5; ++k) {
                        const int square = (row + k * dr[d]) * in.columns + column + k * dc[d];
                        const char s = squares[square];
                        if (s == side) ++own;
                        else if (s == opponent) ++opp;
                        else empty = square;
                    }
                    if (opp == 0 && own > 0) {
                        if (own >= 4) return kWin / 2;
                        sum += kWindow[own];
                    } else if (own == 0 && opp > 0) {
                        if (opp >= 4) {
                            if (fourSquare >= 0 && fourSquare != empty) twoFours = true;
                            fourSquare = empty;
                        }
                        sum -= kWindow[std::min(opp, 4)] * 6 / 5;
                    }
                }
            }
        }
        return twoFours ? -kWin / 2 : sum;
    }

    long negamax(char side, int plies, long alpha, long beta) {
        poll();
        const char opponent = side == me ? other : me;
        std::vector<int> moves = candidates(side);
        if (moves.empty()) return 0;
        for (int square : moves)
            if (makesFive(square, side)) return kWin + plies;
        if (plies <= 0) return evaluate(side);
        for (int square : moves) {
            squares[square] = side;
            const long value = -negamax(opponent, plies - 1, -beta, -alpha);
            squares[square] = in.empty;
            if (value > alpha) alpha = value;
            if (alpha >= beta) break;
        }
        return alpha;
    }

    Instance& in;
    const int depth;
    const int n;
    std::vector<char> squares;
    const char me;
    const char other;
};

} // namespace

extern "C" {

int32_t init(int32_t initParameter, int32_t columns, int32_t rows, char sideX, char sideO,
             char empty, const char* /*directory*/) {
    if (columns < 5 || rows < 5 || columns > 64 || rows > 64) return -1;
    auto instance = std::make_shared<Instance>();
    instance->depth = initParameter >= 1 && initParameter <= 4 ? initParameter : 2;
    instance->columns = columns;
    instance->rows = rows;
    instance->own[0] = sideX;
    instance->own[1] = sideO;
    instance->empty = empty;
    std::lock_guard<std::mutex> lock(instancesLock);
    const int32_t id = nextId++;
    instances[id] = instance;
    return id;
}

int32_t move(int32_t instanceId, const char* board, char side, int32_t remainingMillis) {
    std::shared_ptr<Instance> instance = find(instanceId);
    if (!instance || !board) return VORLANE_MOVE_STOPPED;
    try {
        // Short of time, look one move ahead only.
        const int depth = remainingMillis >= 0 && remainingMillis < kHurryMillis ? 1 : instance->depth;
        Search search(*instance, board, side, depth);
        return search.best();
    } catch (const Abort& abort) {
        return abort.code;
    }
}

void moveBack(int32_t /*instanceId*/) {}

char isPauseSupported(int32_t /*instanceId*/) { return 1; }

void setPaused(int32_t instanceId, char flag) {
    if (auto instance = find(instanceId)) instance->paused.store(flag != 0);
}

void setStopped(int32_t instanceId, char flag) {
    if (auto instance = find(instanceId)) instance->stopped.store(flag != 0);
}

// Lynx keeps no state beyond the board, so a saved game holds nothing of it.
char load(int32_t instanceId, void* /*playerElement*/) { return find(instanceId) ? 1 : 0; }

char store(int32_t instanceId, void* /*document*/, void* /*playerElement*/) {
    return find(instanceId) ? 1 : 0;
}

char release(int32_t instanceId) {
    std::lock_guard<std::mutex> lock(instancesLock);
    return instances.erase(instanceId) ? 1 : 0;
}

int32_t vorlaneAbiVersion(void) { return VORLANE_PLUGIN_ABI_VERSION; }

} // extern "C"
