/*
 * Vorlane plug-in engine interface.
 *
 * A plug-in is a shared library that plays one side of a game. It lives in a
 * directory of its own under "plugins/", next to an "engines.xml" whose
 * "engine" elements of type 2 name the library ("dll_name", relative to that
 * directory) and the integer handed to init ("dll_init_parameter").
 *
 * The game looks the functions up by these undecorated names, each time it
 * needs one; a library only has to export what the game will call, but init,
 * move and release are called in every game. All functions use the C calling
 * convention. One library may serve several engines at once (both sides may
 * name it): every call after init carries the instance id that init returned.
 *
 * setStopped and setPaused arrive on another thread while move may still be
 * running; a running move must then return VORLANE_MOVE_STOPPED or
 * VORLANE_MOVE_PAUSED soon.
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
 * the empty square as they appear in the board text; directory is the
 * library's own directory (no trailing separator, "" when unknown).
 * Returns the instance id, 0 or more; a negative value means failure. */
typedef int32_t (*vorlane_init_fn)(int32_t initParameter, int32_t columns, int32_t rows,
                                   char sideX, char sideO, char empty, const char* directory);

/* move: the square to play for side on board (rows * columns characters,
 * row after row, not NUL-terminated by contract), with remainingMillis left
 * on the side's clock (-1: no time limit). The square must be empty. */
typedef int32_t (*vorlane_move_fn)(int32_t instanceId, const char* board, char side,
                                   int32_t remainingMillis);

/* moveBack: the last move of the game was taken back. */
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

#define VORLANE_PLUGIN_INIT "init"
#define VORLANE_PLUGIN_MOVE "move"
#define VORLANE_PLUGIN_MOVE_BACK "moveBack"
#define VORLANE_PLUGIN_IS_PAUSE_SUPPORTED "isPauseSupported"
#define VORLANE_PLUGIN_SET_PAUSED "setPaused"
#define VORLANE_PLUGIN_SET_STOPPED "setStopped"
#define VORLANE_PLUGIN_LOAD "load"
#define VORLANE_PLUGIN_STORE "store"
#define VORLANE_PLUGIN_RELEASE "release"

/* A plug-in defines VORLANE_PLUGIN_IMPLEMENTATION before including this
 * header to get the prototypes of the functions it exports. */
#ifdef VORLANE_PLUGIN_IMPLEMENTATION
VORLANE_PLUGIN_EXPORT int32_t init(int32_t initParameter, int32_t columns, int32_t rows,
                                   char sideX, char sideO, char empty, const char* directory);
VORLANE_PLUGIN_EXPORT int32_t move(int32_t instanceId, const char* board, char side,
                                   int32_t remainingMillis);
VORLANE_PLUGIN_EXPORT void moveBack(int32_t instanceId);
VORLANE_PLUGIN_EXPORT char isPauseSupported(int32_t instanceId);
VORLANE_PLUGIN_EXPORT void setPaused(int32_t instanceId, char flag);
VORLANE_PLUGIN_EXPORT void setStopped(int32_t instanceId, char flag);
VORLANE_PLUGIN_EXPORT char load(int32_t instanceId, void* playerElement);
VORLANE_PLUGIN_EXPORT char store(int32_t instanceId, void* document, void* playerElement);
VORLANE_PLUGIN_EXPORT char release(int32_t instanceId);
#endif

#ifdef __cplusplus
}
#endif

#endif /* VORLANE_PLUGIN_H */
