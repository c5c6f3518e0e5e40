/*
 * Turns engine descriptions into ready engines, reads or makes opening positions, and plays single
 * games between two engines. parseEngine fills an EngineSpec from text and makeEngine builds the
 * engine from it, either built in by code or loaded from a library. playGame then alternates the
 * two sides on a 361-character board, where 'N' is an empty square, while a MoveWatch thread tells
 * the engine on turn to stop at its deadline. Each game ends with a GameRecord, in which winner 1
 * is X and 2 is O.
 */
#include "MatchPlay.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include "engines/DllEngine.h"
#include "engines/EngineException.h"
#include "engines/HostProcess.h"
#include "engines/XMLHelper.h"
#include "engines/XMLPlatformGuard.h"
#include "engines/basic/BasicEngine.h"
#include "engines/recursion/RecursionEngine.h"
#include "engines/sha/ShaEngine.h"
#include "game/Board.h"

namespace match {

// Has to cover the same codes as makeEngine below, which returns a null pointer for the others.
bool isKnownCode(int code) { return (code >= 40 && code <= 44) || (code >= 50 && code <= 59); }

std::unique_ptr<engines::AbstractEngine> makeEngine(int code)
{
    // Indexed by code - 40, so 40 gives type 1, 41 gives 2, 42 gives 3 and 43 gives 0. The
    // recursion engines count on from 1: code 50 passes 1 and code 59 passes 10.
    static const int basicTypes[4] = {1, 2, 3, 0};
    std::unique_ptr<engines::AbstractEngine> engine;
    if (code >= 40 && code <= 43)
        engine = std::make_unique<engines::basic::BasicEngine>(basicTypes[code - 40]);
    else if (code == 44)
        engine = std::make_unique<engines::sha::ShaEngine>();
    else if (code >= 50 && code <= 59)
        engine = std::make_unique<engines::recursion::RecursionEngine>(code - 49);
    if (engine)
        engine->init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
    return engine;
}

namespace {

bool parseNumber(const std::string& text, int& value)
{
    // stoi stops at the first character that doesn't fit, so the count of used characters must
    // equal the length: "40x" uses 2 of 3 and is refused. value is already 40 by then, so callers
    // have to reset it after a false. Empty and overflowing texts throw and leave value alone.
    size_t used = 0;
    try {
        value = std::stoi(text, &used);
    } catch (...) {
        return false;
    }
    return used == text.size() && !text.empty();
}

std::string attribute(xercesc::DOMElement* element, const char* name)
{
    // The converted name is a temporary that lives until the end of this statement, long enough
    // for the lookup. The DOM gives an empty string for an attribute that is missing.
    return engines::XMLHelper::toString(element->getAttribute(engines::XMLHelper::toXML(name).c_str()));
}

// The plug-in player NAME of an engines file; its library lies beside the file.
bool readEntry(const std::string& file, const std::string& name, EngineSpec& spec, std::string& error)
{
    engines::XMLPlatformGuard platform;
    xercesc::XercesDOMParser parser;
    engines::XMLHelper::secureParser(parser);
    xercesc::HandlerBase errors;
    parser.setErrorHandler(&errors);
    try {
        parser.parse(file.c_str());
    } catch (...) {
        error = file + " does not parse";
        return false;
    }
    xercesc::DOMDocument* document = parser.getDocument();
    xercesc::DOMNodeList* entries =
        document ? document->getElementsByTagName(engines::XMLHelper::toXML("engine").c_str()) : nullptr;
    for (XMLSize_t i = 0; entries && i < entries->getLength(); ++i) {
        auto* element = static_cast<xercesc::DOMElement*>(entries->item(i));
        // The first entry with the name decides: if it isn't a plug-in player, the search ends
        // with an error and doesn't go on to a later entry of the same name.
        if (attribute(element, "name") != name)
            continue;
        const std::string library = attribute(element, "dll_name");
        if (attribute(element, "type") != "2" || library.empty()) {
            error = name + " in " + file + " is not a plug-in player";
            return false;
        }
        // "plugins/a/engines.xml" with the library "b.so" gives "plugins/a/b.so". A bare
        // "engines.xml" has no parent, and without the check the path would become "/b.so" at the
        // root of the file system.
        const std::string directory = std::filesystem::path(file).parent_path().string();
        spec.library = directory.empty() ? library : directory + "/" + library;
        // A missing or malformed parameter becomes -1, also when parseNumber has already stored
        // the leading digits.
        if (!parseNumber(attribute(element, "dll_init_parameter"), spec.parameter))
            spec.parameter = -1;
        return true;
    }
    error = "no player " + name + " in " + file;
    return false;
}

} // namespace

bool parseEngine(const std::string& text, EngineSpec& spec, std::string& error)
{
    // The forms are tried in a fixed order: engine code, FILE.xml:NAME, library with an optional
    // @parameter, and last a player's name. A name that contains '/' or ".so" is taken for a
    // library, so such a player has to be given as FILE.xml:NAME.
    spec = EngineSpec();
    spec.label = text;
    if (parseNumber(text, spec.code)) {
        if (isKnownCode(spec.code))
            return true;
        error = "unknown engine code " + text;
        return false;
    }
    // parseNumber may have left leading digits here, and makeEngine takes a code of 0 or more for
    // a built-in engine.
    spec.code = -1;
    const size_t entry = text.find(".xml:");
    if (entry != std::string::npos)
        return readEntry(text.substr(0, entry + 4), text.substr(entry + 5), spec, error);
    // "./a.so@3" gives the library "./a.so" and the parameter 3. Without an '@', at is npos, the
    // whole text is the library and the parameter keeps its default.
    const size_t at = text.rfind('@');
    const std::string library = text.substr(0, at);
    if (library.size() > 3 && (library.find(".so") != std::string::npos || library.find('/') != std::string::npos)) {
        spec.library = library;
        if (at != std::string::npos && !parseNumber(text.substr(at + 1), spec.parameter)) {
            error = "bad init parameter in " + text;
            return false;
        }
        return true;
    }
    std::error_code failure;
    std::vector<std::string> files;
    for (const auto& directory : std::filesystem::directory_iterator("plugins", failure))
        if (std::filesystem::exists(directory.path() / "engines.xml"))
            files.push_back((directory.path() / "engines.xml").string());
    // Directory order is unspecified; sorting makes the same file win on each run when two
    // plug-ins have a player of this name.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        // The reason a single file fails is dropped, as a later file may still have the player.
        std::string ignored;
        if (readEntry(file, text, spec, ignored))
            return true;
    }
    error = "no engine code, library or plug-in player " + text +
            " (plug-in names are looked up in "
            "plugins/*/engines.xml of the working directory)";
    return false;
}

std::unique_ptr<engines::AbstractEngine> makeEngine(const EngineSpec& spec)
{
    if (spec.code >= 0)
        return makeEngine(spec.code);
#ifdef VORLANE_ENGINE_HOST_PROGRAM
    // A static initializer runs once, even with several threads, so the host program is set before
    // the first DllEngine is created here and not set again.
    static const bool hostSet = [] {
        engines::HostProcess::setProgram(VORLANE_ENGINE_HOST_PROGRAM);
        return true;
    }();
    (void)hostSet;
#endif
    std::unique_ptr<engines::AbstractEngine> engine(new engines::DllEngine(spec.library, spec.parameter));
    engine->init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
    return engine;
}

bool readOpenings(const std::string& path, std::vector<Opening>& openings, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from '#' on is a comment. A line left without fields is skipped but still
        // counted, so the numbers in the messages match the file.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream fields(line);
        Opening opening;
        std::set<int> seen;
        std::string field;
        while (fields >> field) {
            size_t used = 0;
            int square = -1;
            try {
                square = std::stoi(field, &used);
            } catch (...) {
                used = 0;
            }
            // A square is row * 19 + column, from 0 to 360. Trailing characters, a failed
            // conversion and a square repeated within the opening are refused alike; insert
            // reports the repetition.
            if (used != field.size() || square < 0 || square > 360 || !seen.insert(square).second) {
                error = path + ":" + std::to_string(number) + ": bad square \"" + field + "\"";
                return false;
            }
            opening.push_back(square);
        }
        if (opening.empty())
            continue;
        if (opening.size() < 2 || opening.size() > 4) {
            error = path + ":" + std::to_string(number) + ": an opening has 2 to 4 stones";
            return false;
        }
        openings.push_back(opening);
    }
    if (openings.empty()) {
        error = path + ": no openings";
        return false;
    }
    return true;
}

std::vector<Opening> makeOpenings(int count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(-3, 3);
    std::uniform_int_distribution<int> size(2, 4);
    // Openings are compared as ordered lists, so the same squares in another order make a
    // different opening: the order decides which stones are X's.
    std::set<Opening> made;
    std::vector<Opening> openings;
    while (static_cast<int>(openings.size()) < count) {
        Opening opening;
        const int stones = size(random);
        std::set<int> used;
        while (static_cast<int>(opening.size()) < stones) {
            const int square = (9 + offset(random)) * 19 + 9 + offset(random);
            if (used.insert(square).second)
                opening.push_back(square);
        }
        if (made.insert(opening).second)
            openings.push_back(opening);
    }
    return openings;
}

bool hasFive(const std::string& board, char side)
{
    game::Board b(board.c_str(), 19, 19);
    std::vector<int> indices;
    return b.findFives(side, indices) > 0;
}

namespace {

typedef std::chrono::steady_clock Clock;

// Tells the engine on turn to stop when its move's time is up, as the game's
// clock check does.
class MoveWatch {
public:
    // One thread serves all moves of a game: begin arms it, end disarms it, and the shared fields
    // are touched only under lock. The destructor sets quit, wakes the thread and joins it, since
    // destroying a joinable std::thread ends the program.
    MoveWatch() : thread([this] { run(); }) {}
    ~MoveWatch()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            quit = true;
        }
        changed.notify_all();
        thread.join();
    }
    void begin(engines::AbstractEngine& engine, Clock::time_point deadline)
    {
        std::lock_guard<std::mutex> guard(lock);
        watched = &engine;
        due = deadline;
        fired = false;
        changed.notify_all();
    }
    // True when the engine was told to stop.
    bool end()
    {
        // setStopped is called with the lock held, so once end has returned the watch can't stop
        // this engine any more, and the engine need not outlive that point. No wake-up is needed:
        // a thread still waiting for the old deadline finds watched null.
        std::lock_guard<std::mutex> guard(lock);
        watched = nullptr;
        return fired;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> guard(lock);
        // The state is checked anew after each wake-up, so spurious ones do no harm. Clearing
        // watched after the stop makes it fire once per begin.
        while (!quit) {
            if (!watched) {
                changed.wait(guard);
            } else if (Clock::now() >= due) {
                watched->setStopped(true);
                watched = nullptr;
                fired = true;
            } else {
                changed.wait_until(guard, due);
            }
        }
    }

    std::mutex lock;
    std::condition_variable changed;
    engines::AbstractEngine* watched = nullptr;
    Clock::time_point due;
    bool fired = false;
    bool quit = false;
    // Has to stay the last member: members are constructed in this order, and the thread uses the
    // others as soon as it starts.
    std::thread thread;
};

// The failure a plug-in engine keeps after its host ended.
std::string failureOf(engines::AbstractEngine& engine)
{
    // Built-in engines aren't DllEngines, so the cast gives null and the failure is empty.
    auto* plugin = dynamic_cast<engines::DllEngine*>(&engine);
    return plugin ? plugin->getFailure() : std::string();
}

} // namespace

GameRecord playGame(engines::AbstractEngine& x, engines::AbstractEngine& o, const Opening& opening, long gameMs,
                    int maxMoves, long moveCapMs)
{
    GameRecord record;
    MoveWatch watch;
    std::string board(361, 'N');
    // The opening's squares must be distinct and within 0 to 360, as they are used as indices
    // unchecked. X has the even turns, so after three stones O moves first.
    for (size_t i = 0; i < opening.size(); ++i) {
        board[opening[i]] = i % 2 ? 'O' : 'X';
        record.moves.push_back(opening[i]);
    }
    // A negative gameMs means a game without clocks: the engine is passed -1 and moveCapMs limits
    // the single move instead.
    long clock[2] = {gameMs, gameMs};
    for (int turn = static_cast<int>(opening.size());; ++turn) {
        const int s = turn % 2;
        const char side = s ? 'O' : 'X';
        // maxMoves counts the opening stones too. The game ends here without a winner being set.
        if (turn >= maxMoves || board.find('N') == std::string::npos)
            return record;
        engines::AbstractEngine& engine = s ? o : x;
        const auto start = std::chrono::steady_clock::now();
        // The engine gets a copy, so a change to it shows.
        const std::string given = board;
        int square = -1;
        std::string failure;
        watch.begin(engine, start + std::chrono::milliseconds(gameMs < 0 ? moveCapMs : clock[s]));
        try {
            square = engine.move(given.c_str(), side, gameMs < 0 ? -1 : clock[s]);
        } catch (const engines::EngineException& e) {
            failure = e.getFailure();
            square = -1;
        } catch (const utils::CException&) {
            square = -1;
        }
        // Reached after a normal return and after both catches, so the watch is disarmed before
        // the result is judged.
        const bool stopped = watch.end();
        if (failure.empty())
            failure = failureOf(engine);
        // An engine that wrote into its copy gets -1, which the check of the square below turns
        // into a loss.
        if (given != board)
            square = -1;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        record.longestMoveMs[s] = std::max(record.longestMoveMs[s], ms);
        if (gameMs >= 0) {
            // Rounds to the nearest millisecond: 12.6 ms takes 13 from the clock. Time is judged
            // before the move, so even a winning stone loses if it comes too late. The side on
            // turn is the loser here, so s = 0, X, makes O the winner with 2.
            clock[s] -= static_cast<long>(ms + 0.5);
            if (clock[s] < 0 || stopped) {
                record.winner = s ? 1 : 2;
                record.onTime = true;
                record.failure = failure;
                return record;
            }
        } else if (stopped) {
            record.winner = s ? 1 : 2;
            record.failure = failure.empty() ? "took longer than the move cap" : failure;
            return record;
        }
        if (square < 0 || square > 360 || board[square] != 'N') {
            record.winner = s ? 1 : 2;
            // A move counts as illegal only if the engine reported no failure; otherwise the loss
            // is put down to that failure.
            record.illegal = failure.empty();
            record.failure = failure;
            return record;
        }
        board[square] = side;
        record.moves.push_back(square);
        // Checking the mover's side is enough, since a new stone can't complete a five for the
        // opponent.
        if (hasFive(board, side)) {
            record.winner = s + 1;
            return record;
        }
    }
}

} // namespace match
