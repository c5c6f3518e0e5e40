#pragma once

// The main file: program entry, start-up and shutdown, the event loop with its
// services and user events, the start and stop of games and the per-frame
// update. Everything here runs on the main thread unless a comment says other.

#include <SDL.h>

#include <cstdint>
#include <string>

#include "ot/RefPtr.h"
#include "vorlaneState.h"

class RepeatWMButtonDown;
class RepeatWMKeyDown;

namespace engines {
class EngineException;
}

namespace game {
class Properties;
class ResourceBundle;
class Game;
class Referee;
} // namespace game

// ---- globals of the main file only ----------------------------------------
extern SDL_TimerID stateTimerId;
extern ot::RefPtr<RepeatWMButtonDown> lButtonRepeater;
extern ot::RefPtr<RepeatWMButtonDown> rButtonRepeater;
extern ot::RefPtr<RepeatWMKeyDown> keyRepeater;
extern bool showFPS;
extern unsigned fpsFrameCount;
extern uint32_t fpsPeriodStart;
extern unsigned fpsValue;

void pushQuitEvent();
void enableEvents();

// ---- entry, start-up and shutdown ------------------------------------------
// Returns 0 after a normal run and 1 after a fatal failure (start-up or loop).
int WinMain(void* hInstance, void* hPrevInstance, char* lpCmdLine, int nCmdShow);
int InitApplication(void* hInstance);
void CleanupApplication();
// Start-up failures: see vorlaneState.h.
void HideAllMenus();
// True once the configuration (settings, game types, catalogue) was loaded
// completely; only then does shutdown write it back.
bool isConfigurationLoaded();
// True from the start of the network server at start-up to its release.
bool isInternetServerCreated();

// ---- event loop and services -----------------------------------------------
void runEventLoop();
// True only for UM_QUIT.
bool dispatchEvent(const SDL_Event* event);
int eventServicePaint();
int eventServiceWMActivate(bool active);
int eventServiceQuit();
int eventServiceWMLButtonDown(int x, int y);
int eventServiceWMLButtonDownRepetition(int x, int y);
int eventServiceWMLButtonUp(int x, int y);
int eventServiceWMMouseMove(int x, int y);
int eventServiceWMRButtonDown(int x, int y);
int eventServiceWMRButtonDownRepetition(int x, int y);
int eventServiceWMRButtonUp(int x, int y);
int eventServiceWMWheelUp(int x, int y);
int eventServiceWMWheelDown(int x, int y);
int eventServiceWMKeyDown(const SDL_KeyboardEvent* key);
int eventServiceWMKeyUp(const SDL_KeyboardEvent* key);
int eventServiceTextInput(const char* text);
int eventServiceUMCheckState();
int eventServiceUMIntroFinished();
int eventServiceUMQuit();
int eventServiceUMNewGame(int type);
int eventServiceUMStopGame();
int eventServiceUMOutro();
int eventServiceUMToggleFullscreen();
int eventServiceUMSwitchScreenMode(int dResolution);
int eventServiceUMSetResolution(int dResolution);
int eventServiceUMFullscreen();
void onIntroFinished();

// ---- the ends that do not come through the window -----------------------------
// SIGTERM, SIGINT and SIGHUP ask the event loop to end, with exit status 0.
void installEndSignals();
// The signal that asked for the end, or 0.
int takeEndSignal();
// Around the message box of a failed start: while it is shown, a signal's
// request ends the process at once with status 1 (the box's own process with
// it). False, and no box is to be shown, when a signal asked for the end
// already.
bool beginFailureBox();
void endFailureBox();
// Notices the loss of the X display (see endWithoutDisplay).
void watchDisplay();
// The display is gone: stops the game and the network, writes the catalogue
// and the settings as a quit does, and ends the process with status 1 (0 when
// a signal asked for the end before).
[[noreturn]] void endWithoutDisplay();
// Waits (bounded) for the threads of abandoned games and engines; false when
// some still run, and the process must then end without exit handlers.
bool waitForWorkerThreads();

// ---- start and stop of a game --------------------------------------------------
void startGomokuGame(std::string sFileName, bool bLoad);
void startDefaultGame();
// Reads and checks a saved game; null, with the reason on the strip, when it cannot be played.
ot::RefPtr<game::Game> loadSavedGame(const std::string& sFileName);
// Starts the game read by loadSavedGame unless a game still runs.
void startSavedGame(ot::RefPtr<game::Game> loaded);
void stopGomokuGame();
void onGameStartFailed(bool bMarkSenders, ot::RefPtr<game::Referee> referee,
                       const engines::EngineException* cause = nullptr);
// How long stopGomokuGame waits for the game's thread (default 300 ms); a
// thread still running then ends by itself.
void setGameStopTimeout(uint32_t dMillis);

// ---- the frame ------------------------------------------------------------------
int frameTick();
void updateGameAndScreens();
// The frame's clock check: a side to move whose time ran out loses now.
void checkGameTime(const ot::RefPtr<game::Referee>& referee);
bool DrawScreen();
void updateBoardSquares();
void drawFPS();
