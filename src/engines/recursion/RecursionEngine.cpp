/*
 * Chooses a move by a narrow depth-first minimax whose scores are seen from the root side. move()
 * copies the board and calls moveRecursion(), which sets difficulty and time budget, evaluates the
 * position and searches only if that leaves the choice open. StoneGuard places each candidate's
 * stone and evaluateMoveRecursion() judges it, calling itself with the sides swapped. The levels
 * report through one shared GameStateRecursion, which a parent must read right after each child
 * returns. Evaluations are reused two plies deeper, updated in place and restored before a level
 * returns.
 */
#include "engines/recursion/RecursionEngine.h"

#include <algorithm>
#include <vector>

#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "game/Board.h"
#include "utils/utils.h"

#include "win32/win32.h"
#include <log4cpp/Category.hh>

namespace engines {
namespace recursion {

namespace {

log4cpp::Category& logger = getCategory("engines.recursion.RecursionEngine");

// Columns are the difficulties 0..10; index 0 is only reached through the
// engine-type rows.
const int FIRST_ENGINE_TYPE[11] = {3, 3, 3, 3, 1, 1, 1, 1, 0, 0, 0};
const int SECOND_ENGINE_TYPE[11] = {3, 2, 1, 0, 3, 2, 1, 0, 2, 1, 0};
// In these count rows BEST squares are picked by total, then DEFENCE ones by defence. At
// difficulty 10 a first player tries 6 + 2 squares at the root and 4 + 1 deeper, before the extra
// ones.
const int ROOT_BEST_FIRST[11] = {0, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6};
const int ROOT_DEFENCE_FIRST[11] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2};
const int INNER_BEST_FIRST[11] = {0, 2, 2, 2, 2, 2, 3, 3, 4, 4, 4};
const int INNER_DEFENCE_FIRST[11] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int ROOT_BEST_SECOND[11] = {0, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5};
const int ROOT_DEFENCE_SECOND[11] = {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3};
const int INNER_BEST_SECOND[11] = {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3};
const int INNER_DEFENCE_SECOND[11] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
const int EXTRA[11] = {0, 6, 6, 7, 7, 8, 8, 9, 9, 9, 10};
const int FORCING_DEPTH[11] = {0, 8, 8, 8, 9, 9, 9, 10, 10, 10, 10};

// Halved at each level on the way up, so a win found one ply deeper weighs half as much in
// winValue.
const double WIN_VALUE = 10000000000.0;
const double DECAY = 0.85;

// Below this much remaining time the engine plays the evaluated square at
// once, whatever the move number.
const unsigned long INSTANT_SECONDS = 15;
// The share of the remaining time one move may spend.
const unsigned int BUDGET_DIVISOR = 20;

int clampDifficulty(int difficulty) { return std::min(std::max(difficulty, 0), RecursionEngine::MAX_DIFFICULTY); }

// Puts side on a square of the private board and takes it back on every way out.
class StoneGuard {
public:
    // The square must be empty beforehand, since the destructor writes 'N' and not the earlier
    // content.
    StoneGuard(char* board, int square, char side) : board(board), square(square) { board[square] = side; }
    ~StoneGuard() { board[square] = 'N'; }
    StoneGuard(const StoneGuard&) = delete;
    StoneGuard& operator=(const StoneGuard&) = delete;

private:
    char* board;
    int square;
};

// Extremes and sum over one subset of a node's children.
struct Subset {
    double minValue = 0;
    int minMoves = 0;
    double maxValue = 0;
    int maxMoves = 0;
    double sum = 0;

    // The node's first child seeds both extremes even when its score is 0. Later zeros are
    // skipped, because decided leaves carry score 0 without meaning an even position. A subset
    // that lacks the first child starts from 0, so its minimum is 0 or negative and its maximum 0
    // or positive.
    void add(bool first, double v, int x, double y)
    {
        if (first || (v != 0 && v < minValue)) {
            minValue = v;
            minMoves = x;
        }
        if (first || (v != 0 && v > maxValue)) {
            maxValue = v;
            maxMoves = x;
        }
        if (y != 0)
            sum += y;
    }
};

// Overlapping groups of children by outcome for the root side: a drawn child lands in all four, a
// won one in ALL, NOT_LOST and WON_OR_DRAWN.
enum { ALL = 0, NOT_WON = 1, NOT_LOST = 2, WON_OR_DRAWN = 3 };

// Candidate picking shared by the root and the inner levels: first by total,
// then by defence, then extra squares by total while they still attack.
ot::RefPtr<Move> nextCandidate(ResultMove* list, const char* board, int best, int defence, int extra,
                               double attackWeight3, bool& stop)
{
    // The phase follows from the number of squares already handed out. With best 6, defence 2 and
    // extra 10, counts 0 to 5 go by total, 6 and 7 by defence, 8 to 17 by total again. stop marks
    // the planned end; a null without it means the list ran dry.
    stop = false;
    const int handed = list->getCount();
    if (handed < best)
        return list->getNextBestMove(board);
    if (handed < best + defence)
        return list->getNextBestDefenceMove(board);
    if (handed < best + defence + extra) {
        ot::RefPtr<Move> candidate = list->getNextBestMove(board);
        if (candidate.isNull() || candidate->getAttack() < attackWeight3)
            stop = true;
        return candidate;
    }
    stop = true;
    return ot::RefPtr<Move>();
}

} // namespace

RecursionEngine::RecursionEngine(int difficulty)
    : AbstractEngine(0, 1), difficulty(difficulty), currentDifficulty(difficulty), firstEngine(nullptr),
      secondEngine(nullptr), restoreStack(new StackToRestoreOriginalEvaluation()), resultStack(new StackResultMove())
{
    logger.debug("Constructing RecursionEngine");
    const int index = clampDifficulty(difficulty);
    firstEngine = new FastEngine(FIRST_ENGINE_TYPE[index]);
    secondEngine = new FastEngine(SECOND_ENGINE_TYPE[index]);
    // Both engines share one undo stack, so a single depth number describes the pending changes of
    // both.
    firstEngine->setRestoreStack(restoreStack);
    secondEngine->setRestoreStack(restoreStack);
    opponentEngine = firstEngine;
    ownEngine = firstEngine;
}

RecursionEngine::~RecursionEngine()
{
    delete firstEngine;
    delete secondEngine;
}

int RecursionEngine::timeCap(unsigned long seconds)
{
    // An untimed game's -1, cast to unsigned, is huge and lands here. Below 30 s the cap of 0
    // turns the search off.
    if (seconds >= 300)
        return 10;
    if (seconds >= 30)
        return 5;
    return 0;
}

int RecursionEngine::findWinningSquare(const char* board, char side)
{
    for (int direction = 0; direction < 4; ++direction) {
        const int step = game::Board::getDirectionStep(direction);
        for (int line = 0; line < game::boardLineCounts[direction]; ++line) {
            const int first = game::boardLines[direction][line].first;
            for (int w = 0; w < game::boardLines[direction][line].windows; ++w) {
                const int start = first + w * step;
                int own = 0;
                int empty = -1;
                int emptyCount = 0;
                for (int i = 0; i < 5; ++i) {
                    const char c = board[start + i * step];
                    if (c == side) {
                        ++own;
                    } else if (c == 'N') {
                        ++emptyCount;
                        empty = start + i * step;
                    }
                }
                if (own == 4 && emptyCount == 1)
                    return empty;
            }
        }
    }
    return -1;
}

void RecursionEngine::chooseCounts(bool secondPlayer)
{
    const int d = clampDifficulty(currentDifficulty);
    rootBestCount = secondPlayer ? ROOT_BEST_SECOND[d] : ROOT_BEST_FIRST[d];
    rootDefenceCount = secondPlayer ? ROOT_DEFENCE_SECOND[d] : ROOT_DEFENCE_FIRST[d];
    innerBestCount = secondPlayer ? INNER_BEST_SECOND[d] : INNER_BEST_FIRST[d];
    innerDefenceCount = secondPlayer ? INNER_DEFENCE_SECOND[d] : INNER_DEFENCE_FIRST[d];
    extraCount = EXTRA[d];
    ownEngine = secondPlayer ? secondEngine : firstEngine;
    opponentEngine = firstEngine;
}

bool RecursionEngine::outOfTime(const GameStateRecursion& S) const
{
    if (budget == 0)
        return false;
    // Unsigned subtraction stays right when the millisecond clock wraps: start 4294967290 and now
    // 10 give 16 ms.
    const unsigned int elapsed = timeGetTime() - S.startTime;
    return elapsed > budget;
}

int RecursionEngine::move(const char* board, char square, long remainingTime)
{
    if (stopped)
        throw CStopException("RecursionEngine::move()", "RecursionEngine engine has been stopped.");
    // The search plays its lines on a copy: the caller's text stays as it is
    // even when a level fails.
    std::vector<char> copy(board, board + 361);
    copy.push_back('\0');
    ResultMove* result = moveRecursion(copy.data(), square, remainingTime);
    // A stop only breaks the search loops, so a square still comes back here and has to be thrown
    // away.
    if (stopped)
        throw CStopException("RecursionEngine::move()", "RecursionEngine engine has been stopped.");
    return result->getPosition();
}

ResultMove* RecursionEngine::moveRecursion(char* board, char side, long remainingTime)
{
    restoreStack->setDepth(0);
    resultStack->setIndex(0);
    nodes = 0;
    ownSquare = side;
    opponentSquare = getOpponentSquare(side);

    const unsigned long remaining = static_cast<unsigned long>(remainingTime);
    if (logger.isDebugEnabled()) {
        logger.debug(format("Duration of the last move of player %c: %ld [ms]", side,
                            static_cast<long>(lastRemainingTime - remainingTime)));
        logger.debug(format("Remaining time for the game: %ld:%ld.%ld [min:s.ms]", static_cast<long>(remaining / 60000),
                            static_cast<long>(remaining / 1000 % 60), static_cast<long>(remaining % 1000)));
    }

    int own = 0;
    int other = 0;
    for (int i = 0; i < 361; ++i) {
        own += board[i] == ownSquare;
        other += board[i] == opponentSquare;
    }
    const int stones = own + other;
    const bool timed = remainingTime >= 0;
    // The order matters: under 15 s there is no search, then the first three own moves get a fixed
    // 3, and later ones the smaller of the configured and the time-based value. Configured 10 with
    // 120 s left gives 5.
    if (timed && remaining / 1000 < INSTANT_SECONDS)
        currentDifficulty = 0;
    else if (own < 3)
        currentDifficulty = 3;
    else
        currentDifficulty = std::min(difficulty, timeCap(remaining / 1000));
    // The minimum of 1 ms is needed because 0 means untimed. With 300000 ms left a move gets 15000
    // ms.
    budget = timed ? static_cast<unsigned int>(std::max(1UL, remaining / BUDGET_DIVISOR)) : 0;

    ResultMove* resultMove = resultStack->next();
    chooseCounts(own < other);
    logger.debug(format("Difficulty: %d", currentDifficulty));
    const unsigned int t0 = timeGetTime();

    const double* ownWeights = ownEngine->getWeights();
    const double threshold = std::min(ownWeights[4], ownWeights[10]);
    const int empty = 361 - stones;
    int best = rootBestCount;
    int defence = rootDefenceCount;
    int extra = extraCount;
    if (empty < rootBestCount + rootDefenceCount) {
        best = empty;
        defence = 0;
        extra = 0;
    }

    if (stones > 0) {
        ownEngine->evaluateBestMove(resultMove, board, empty, side);
    } else {
        resultMove->reset();
        // Row 9, column 9 counted from 0: 9 * 19 + 9, the centre.
        resultMove->setPosition(180);
        resultMove->setAttack(0);
        resultMove->setDefence(0);
    }
    resultMove->setEngine(ownEngine);
    resultMove->setMaxCount(empty);

    // Completing an own five beats any block, whatever the weights say.
    const int win = findWinningSquare(board, side);
    if (win >= 0) {
        resultMove->setPosition(win);
        resultMove->setAttack(resultMove->evaluationPtr()->getAttack()[win]);
        resultMove->setDefence(resultMove->evaluationPtr()->getDefence()[win]);
        lastRemainingTime = remainingTime;
        return resultMove;
    }

    const bool search =
        resultMove->evaluationPtr()->getState() == 0 && currentDifficulty > 0 && resultMove->getTotal() < threshold;
    if (search)
        logger.debug(format("Move index: %d, max depth recursion: %d, player: %c", stones + 1, maxDepth, side));
    if (!search || maxDepth <= 0 || stones < minStones) {
        lastRemainingTime = remainingTime;
        return resultMove;
    }

    try {
        ot::RefPtr<Move> chosen;
        int status = 2;
        double bestWinValue = 0;
        double bestScore = 0;
        for (int i = 0;; ++i) {
            if (!resultMove->hasMoreMoves())
                break;
            bool stop = false;
            ot::RefPtr<Move> candidate = nextCandidate(resultMove, board, best, defence, extra, ownWeights[3], stop);
            if (stop)
                break;
            if (candidate.isNull()) {
                logger.debug("Null test move in moveRecursion(..) ");
                break;
            }
            if (stopped)
                break;

            GameStateRecursion S(0);
            S.remainingTime = static_cast<unsigned int>(remainingTime);
            S.startTime = t0;
            try {
                StoneGuard stone(board, candidate->getPosition(), side);
                // Depth 1 has no evaluation for this side from two plies earlier, so -1 and a null
                // grandparent request a full one. The root's evaluation goes along as parent and
                // is updated in place at depth 2.
                evaluateMoveRecursion(S, opponentEngine, board, empty - 1, opponentSquare, -1, candidate->getPosition(),
                                      ot::RefPtr<basic::GameStateEvaluation>(), resultMove->getEvaluation(), 1,
                                      maxDepth);
            } catch (...) {
                logger.error("Unknown exception during call evaluateMoveRecursion(...)");
                continue;
            }

            const int G = S.getState();
            const double E = S.winValue;
            // An average per ply lets lines of different length compare; a candidate decided at
            // once has moves 0 and would divide by zero.
            const double A = S.score / (S.moves == 0 ? 1 : S.moves);
            if (logger.isDebugEnabled()) {
                logger.debug(format("max reached depth of recursion: %d", S.maxReachedDepth));
                logger.debug(format("indexMove: %d, %s, %s", i, candidate->toString().c_str(), S.stateValue().c_str()));
            }
            const bool better = E > bestWinValue || (E == bestWinValue && A > bestScore);
            bool take = false;
            // Outcomes rank win, undecided, draw, loss. A higher rank replaces a lower one
            // whatever the values, and better only separates equal ranks, so an undecided line
            // beats a draw even with a lower winValue.
            if (G == 1)
                take = true;
            else if (G == 0)
                take = better || status == 2 || status == 3;
            else if (G == 3)
                take = status == 2 || (status == 3 && better);
            else if (G == 2)
                take = i == 0 || (status == 2 && better);
            if (take) {
                chosen = candidate;
                status = G;
                bestWinValue = E;
                bestScore = A;
            }
            if (G == 1)
                break;
        }

        switch (status) {
        case 1: logger.debug("RecursionEngine found sequence to win!"); break;
        case 2: logger.debug("RecursionEngine found out that lost the game!"); break;
        case 3: logger.debug("RecursionEngine found sequence to draw!"); break;
        default: logger.debug("RecursionEngine did not find the end of the game."); break;
        }
        // Picking candidates does not touch the result's own position, so without a chosen move
        // the evaluated best square is returned.
        if (!chosen.isNull()) {
            resultMove->setPosition(chosen->getPosition());
            resultMove->setAttack(chosen->getAttack());
            resultMove->setDefence(chosen->getDefence());
        } else {
            logger.error("Error in RecursionEngine::moveRecursion(..) Null best move");
        }
        resultMove->setEngine(ownEngine);
        resultMove->setMaxCount(empty);
        if (logger.isDebugEnabled())
            logger.debug(format("result move: %s", resultMove->toString().c_str()));
    } catch (...) {
        logger.debug("EngineException in RecursionEngine.moveRecursion()");
    }
    lastRemainingTime = remainingTime;
    return resultMove;
}

// Judges one node: side is to move, previousSquare holds its own last stone and square the
// opponent's, both already on the board. grandparent is side's evaluation from two plies earlier,
// parent the opponent's from one ply earlier. The outcome goes into S from the root side's view:
// state, winValue, score and moves are overwritten, while the leaf counters keep adding up.
GameStateRecursion& RecursionEngine::evaluateMoveRecursion(GameStateRecursion& S, FastEngine* engine, char* board,
                                                           int empty, char side, int previousSquare, int square,
                                                           const ot::RefPtr<basic::GameStateEvaluation>& grandparent,
                                                           const ot::RefPtr<basic::GameStateEvaluation>& parent,
                                                           int depth, int limit)
{
    ++nodes;
    const int savedDepth = restoreStack->getDepth();
    const int savedIndex = resultStack->getIndex();
    // Undoes this level's stones on the shared evaluation on every way out.
    auto undo = [&]() {
        // The squares go back into grandparent because that is the evaluation engine->move()
        // changes below. Stopping at the depth found on entry leaves the changes of the levels
        // above in place.
        while (restoreStack->getDepth() > savedDepth)
            engine->restoreSquares(grandparent.get());
        resultStack->setIndex(savedIndex);
    };
    try {
        S.maxReachedDepth = std::max(S.maxReachedDepth, depth);

        if (depth < 3 && S.remainingTime < 60000) {
            // Below about 15789 ms this strikes before the budget: with 15500 ms left it acts
            // after 500 ms, the budget after 775.
            const long elapsed = static_cast<long>(timeGetTime() - S.startTime);
            if (elapsed > static_cast<long>(S.remainingTime) - 15000)
                limit = depth;
        }
        // A limit equal to depth turns this node into a leaf; it is still evaluated, so the parent
        // gets a score.
        if (outOfTime(S))
            limit = depth;

        int best = innerBestCount;
        int defence = innerDefenceCount;
        int extra = extraCount;
        if (empty < innerBestCount + innerDefenceCount) {
            best = empty;
            defence = 0;
            extra = 0;
        }

        ResultMove* list = resultStack->next();
        if (previousSquare < 0)
            engine->evaluateBestMove(list, board, empty, side);
        else
            engine->move(list, board, empty, side, previousSquare, square, grandparent);
        const int st = list->evaluationPtr()->getState();
        const bool rootSide = side == ownSquare;
        // Positive favours the root side: attack 30 and defence 10 on the opponent's turn give
        // -20.
        const double base =
            rootSide ? list->getAttack() - list->getDefence() : -(list->getAttack() - list->getDefence());

        if (st != 0 || depth >= limit) {
            // The evaluation's state is relative to the side to move, but S's to the root side, so
            // 1 and 2 swap on the opponent's turn.
            if ((rootSide && st == 1) || (!rootSide && st == 2)) {
                ++S.W;
                S.setState(1);
                S.winValue = WIN_VALUE;
                S.score = 0;
                S.moves = 0;
            } else if ((rootSide && st == 2) || (!rootSide && st == 1)) {
                ++S.L;
                S.setState(2);
                S.winValue = -WIN_VALUE;
                S.score = 0;
                S.moves = 0;
            } else if (st == 3) {
                ++S.D;
                S.setState(3);
                S.winValue = 0;
                S.score = 0;
                S.moves = 0;
            } else {
                ++S.LD;
                S.setState(0);
                S.winValue = 0;
                S.moves = 1;
                S.score = base;
            }
            undo();
            return S;
        }

        const double* w = engine->getWeights();
        const char nextSide = getOpponentSquare(side);
        FastEngine* nextEngine = nextSide == opponentSquare ? opponentEngine : ownEngine;
        // Grandchildren update this evaluation in place and undo it before they return, which lets
        // nextCandidate() go on reading it for the next pick.
        const ot::RefPtr<basic::GameStateEvaluation> listEvaluation = list->getEvaluation();
        Subset sets[4];
        bool decided = false;
        int chosenSet = ALL;
        int taken = 0;
        int wins = 0;
        int losses = 0;
        int draws = 0;
        bool last = false;
        while (!decided && !last) {
            if (!list->hasMoreMoves())
                break;
            bool stop = false;
            ot::RefPtr<Move> candidate = nextCandidate(list, board, best, defence, extra, w[3], stop);
            if (stop)
                break;
            if (candidate.isNull()) {
                logger.debug("Null test move in evaluateMoveRecursion(..) ");
                break;
            }
            if (stopped)
                break;
            ++taken;
            if (candidate->getDefence() >= w[10])
                last = true;

            const int c = candidate->getPosition();
            // Forcing moves deepen their own branch by a ply, up to a ceiling. At difficulty 5,
            // with limit 6, three of them reach 9 and a fourth adds nothing.
            const bool forcing = candidate->getAttack() >= w[3] || candidate->getDefence() >= w[10];
            const int childLimit =
                forcing ? std::min(limit + 1, FORCING_DEPTH[clampDifficulty(currentDifficulty)]) : limit;
            {
                StoneGuard stone(board, c, side);
                // The roles shift by one ply: square is the last stone of the side that moves
                // next, and parent, made for that side, becomes the child's grandparent.
                evaluateMoveRecursion(S, nextEngine, board, empty - 1, nextSide, square, c, parent, listEvaluation,
                                      depth + 1, childLimit);
            }
            // Copied now because the next child overwrites S.
            const int U = S.getState();
            const double V = S.score;
            const int X = S.moves;
            const double Y = S.winValue;
            const bool first = taken == 1;
            sets[ALL].add(first, V, X, Y);
            if (U != 1)
                sets[NOT_WON].add(first, V, X, Y);
            if (U != 2)
                sets[NOT_LOST].add(first, V, X, Y);
            if (U == 1 || U == 3)
                sets[WON_OR_DRAWN].add(first, V, X, Y);

            // One winning reply settles the node for whoever moves, so the remaining candidates
            // are skipped and S keeps the child's state.
            if (rootSide && U == 1) {
                chosenSet = WON_OR_DRAWN;
                decided = true;
            } else if (!rootSide && U == 2) {
                chosenSet = NOT_WON;
                decided = true;
            } else if (U == 1) {
                ++wins;
            } else if (U == 2) {
                ++losses;
            } else if (U == 3) {
                ++draws;
            }
        }

        if (!decided) {
            // A loss or draw is passed up only when all tried children agree; S then still holds
            // the last child's state, which is the common one. With no child tried, the node ends
            // undecided with score base.
            const bool allSame =
                taken > 0 && ((rootSide && losses == taken) || (!rootSide && wins == taken) || draws == taken);
            if (allSame) {
                chosenSet = ALL;
            } else {
                // The root side ignores lost replies when others exist. The opponent leaves out
                // replies that win for the root side only if the rest holds a negative score;
                // otherwise its minimum runs over all children.
                if (rootSide)
                    chosenSet = NOT_LOST;
                else
                    chosenSet = sets[NOT_WON].minValue < 0 ? NOT_WON : ALL;
                S.setState(0);
            }
        }
        const Subset& set = sets[chosenSet];
        const double extreme = rootSide ? set.maxValue : set.minValue;
        S.moves = 1 + (rootSide ? set.maxMoves : set.minMoves);
        // A child's score counts 0.85 per ply: best child 100 and base 20 give 105. winValue
        // halves the sum, so a lone won child of 10000000000 passes up 5000000000.
        S.score = DECAY * extreme + base;
        S.winValue = 0.5 * set.sum;
        undo();
        return S;
    } catch (...) {
        logger.error("Unknown exception in RecursionEngine::evaluateMoveRecursion(...)");
        undo();
        // Undoing before the rethrow leaves each level above with its evaluation as it was, so the
        // root can go on with the next candidate.
        throw;
    }
}

} // namespace recursion
} // namespace engines
