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

// ---- start and stop of a game --------------------------------------------------
void startGomokuGame(std::string sFileName, bool bLoad);
void startDefaultGame();
// Reads and checks a saved game; null, with the reason on the strip, when it cannot be played.
ot::RefPtr<game::Game> loadSavedGame(const std::string& sFileName);
// Starts the game read by loadSavedGame unless a game still runs.
void startSavedGame(ot::RefPtr<game::Game> loaded);
void stopGomokuGame();
void onGameStartFailed(bool bMarkSenders, ot::RefPtr<game::Referee> referee);
// How long stopGomokuGame waits for the game's thread (default 10 s).
void setGameStopTimeout(uint32_t dMillis);

// ---- the frame ------------------------------------------------------------------
int frameTick();
void updateGameAndScreens();
bool DrawScreen();
void updateBoardSquares();
void drawFPS();
