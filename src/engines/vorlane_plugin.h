/*
 * Vorlane plug-in engine interface.
 *
 * A plug-in is a shared library that plays one side of a game. It lives in a
 * directory of its own under "plugins/", next to an "engines.xml" whose
 * "engine" elements of type 2 name the library ("dll_name", relative to that
 * directory) and the integer handed to init ("dll_init_parameter"). The
 * entry's "rating" holds only with a "hash" sealed by the game's tool
 * (vorlane_catalogue --seal, see the README); otherwise it starts at 800.
 *
 * Exports. The game looks each function up by its undecorated name when it
 * needs it. All use the C calling convention.
 *   required  init, move, release: without init the game does not start,
 *             without move it ends cancelled, without release an error is
 *             logged when the game is over.
 *   optional  each absence is logged once per load as a warning:
 *             isPauseSupported  absent: no pause; on PAUSE the game waits for
 *                               the running move, then holds before the next.
 *             setStopped        absent: a pause waits for the running move to
 *             setPaused         return; a stop waits for it up to the grace
 *                               (1 s), then ends the plug-in's process (see
 *                               Lifetime); after a stop that move is not played.
 *             moveBack          absent: nothing is told; move always gets the
 *                               whole board.
 *             load, store       absent: nothing of the plug-in is saved.
 *   version   vorlaneAbiVersion, asked once when the library is loaded;
 *             absent means version 1, which every library so far speaks.
 *
 * Lifetime. Every engine object, that is each side of each game (a new game,
 * a loaded game), runs the plug-in in a process of its own, the game's
 * vorlane-engine-host: it loads the library when the game starts, just
 * before init, which is called once, and the library is unloaded and the
 * process ends when that game is over or replaced. Static state therefore lives for one side of one
 * game: nothing survives from one game to the next, and the two sides never
 * share it, even when both name the same library. Keep state per instance id
 * all the same (the id init returned, passed on every later call). A crash,
 * an abort or a hang in the plug-in ends its process only: the game is lost
 * or cancelled for that side with a message naming the player and what
 * happened ("LYNX stopped working: crashed in move"), and the program plays
 * on. A plug-in that does not return from move within the grace (1 s) after
 * setStopped(1), or from a move of a timed game well past its time, has its
 * process killed.
 *
 * Board. move gets rows * columns characters (19 * 19 = 361), row after row,
 * not NUL-terminated: square index = row * columns + column, row 0 at the
 * top, column 0 at the left. The characters are the ones init received
 * (sideX, sideO, empty; the game passes 'X', 'O', 'N'). A new game starts
 * with X; a loaded or replayed game goes on with the side to move, and the
 * plug-in may play either side: side tells whom to play for. The answer
 * must be the index of an empty square: an occupied or out-of-range square
 * ends the game as a wrong move, and writing into the board text is taken
 * as cheating and ends the game too.
 *
 * Time. remainingMillis is what is left on the side's game clock when the
 * move begins, -1 in a game without a time limit. The clock runs during
 * move; when it runs out the game is lost on time and setStopped(1) arrives.
 *
 * Threads. init, move, moveBack, load, store and release run on the
 * process's main thread, one at a time. setStopped, setPaused and
 * isPauseSupported come from a second thread, possibly while move runs; a
 * running move must then return VORLANE_MOVE_STOPPED or VORLANE_MOVE_PAUSED
 * soon; either answer when no stop or pause was asked for is a wrong move.
 * After a pause, once the game goes on, move is called again from scratch
 * with the same board.
 *
 * load and store pass objects of the XML library (Xerces-C 3.2:
 * xercesc::DOMElement*, xercesc::DOMDocument*): a copy of the saved game's
 * side element in a document of its own; what store writes into that element
 * is copied back into the saved game. A plug-in in C cannot use them and
 * should leave both out.
 *
 * Symbols. The export names are generic and may also exist in the game or in
 * other libraries. Build with hidden visibility, export only these functions
 * (VORLANE_PLUGIN_EXPORT) and link with -Wl,-Bsymbolic, so the library's own
 * calls reach its own functions.
 */
#ifndef VORLANE_PLUGIN_H
#define VORLANE_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VORLANE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define VORLANE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

/* Results of move besides a square index 0 .. rows * columns - 1. */
#define VORLANE_MOVE_STOPPED (-1)
#define VORLANE_MOVE_PAUSED (-2)

/* init: a new engine instance. The three characters are the two sides and
 * the empty square as they appear in the board text; columns and rows are
 * always 19. directory is the library's own directory as the game names it,
 * relative to the game folder, the working directory of the plug-in's
 * process ("./plugins/NAME"; no trailing separator, "" when unknown).
 * Returns the instance id, 0 or more; a negative value means failure. */
typedef int32_t (*vorlane_init_fn)(int32_t initParameter, int32_t columns, int32_t rows, char sideX, char sideO,
                                   char empty, const char* directory);

/* move: the square to play for side on board (rows * columns characters,
 * row after row, not NUL-terminated by contract), with remainingMillis left
 * on the side's clock (-1: no time limit). The square must be empty. */
typedef int32_t (*vorlane_move_fn)(int32_t instanceId, const char* board, char side, int32_t remainingMillis);

/* moveBack: the last two moves, one of each side, were taken back (one
 * call per TAKE BACK; the first move alone, when only one was played). */
typedef void (*vorlane_move_back_fn)(int32_t instanceId);

/* isPauseSupported: nonzero when move answers VORLANE_MOVE_PAUSED. */
typedef char (*vorlane_is_pause_supported_fn)(int32_t instanceId);

/* setPaused / setStopped: flag 1 sets, 0 clears. */
typedef void (*vorlane_set_flag_fn)(int32_t instanceId, char flag);

/* load / store: the saved game's side element ("playerX" or "playerO") and
 * document, as opaque pointers of the game's XML library. Nonzero: success. */
typedef char (*vorlane_load_fn)(int32_t instanceId, void* playerElement);
typedef char (*vorlane_store_fn)(int32_t instanceId, void* document, void* playerElement);

/* release: the instance is no longer used. Zero means failure. */
typedef char (*vorlane_release_fn)(int32_t instanceId);

/* vorlaneAbiVersion: the version of this interface the library was built
 * against; return VORLANE_PLUGIN_ABI_VERSION. The game refuses to load a
 * library that answers a version it does not know. */
#define VORLANE_PLUGIN_ABI_VERSION 1
typedef int32_t (*vorlane_abi_version_fn)(void);

#define VORLANE_PLUGIN_INIT "init"
#define VORLANE_PLUGIN_MOVE "move"
#define VORLANE_PLUGIN_MOVE_BACK "moveBack"
#define VORLANE_PLUGIN_IS_PAUSE_SUPPORTED "isPauseSupported"
#define VORLANE_PLUGIN_SET_PAUSED "setPaused"
#define VORLANE_PLUGIN_SET_STOPPED "setStopped"
#define VORLANE_PLUGIN_LOAD "load"
#define VORLANE_PLUGIN_STORE "store"
#define VORLANE_PLUGIN_RELEASE "release"
#define VORLANE_PLUGIN_ABI_VERSION_QUERY "vorlaneAbiVersion"

/* A plug-in defines VORLANE_PLUGIN_IMPLEMENTATION before including this
 * header to get the prototypes of the functions it exports. */
#ifdef VORLANE_PLUGIN_IMPLEMENTATION
VORLANE_PLUGIN_EXPORT int32_t init(int32_t initParameter, int32_t columns, int32_t rows, char sideX, char sideO,
                                   char empty, const char* directory);
VORLANE_PLUGIN_EXPORT int32_t move(int32_t instanceId, const char* board, char side, int32_t remainingMillis);
VORLANE_PLUGIN_EXPORT void moveBack(int32_t instanceId);
VORLANE_PLUGIN_EXPORT char isPauseSupported(int32_t instanceId);
VORLANE_PLUGIN_EXPORT void setPaused(int32_t instanceId, char flag);
VORLANE_PLUGIN_EXPORT void setStopped(int32_t instanceId, char flag);
VORLANE_PLUGIN_EXPORT char load(int32_t instanceId, void* playerElement);
VORLANE_PLUGIN_EXPORT char store(int32_t instanceId, void* document, void* playerElement);
VORLANE_PLUGIN_EXPORT char release(int32_t instanceId);
VORLANE_PLUGIN_EXPORT int32_t vorlaneAbiVersion(void);
#endif

#ifdef __cplusplus
}
#endif

#endif /* VORLANE_PLUGIN_H */
