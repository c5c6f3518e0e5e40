#pragma once

// The graphics layer: the one SDL window with its renderer, the fixed table of
// textures every screen is drawn from, blits onto the 800 x 600 logical
// screen (at once or deferred to the end of the frame), clearing and the paced
// presentation, and the switches of screen mode. Main thread only.

#include <SDL.h>

#include <vector>

#include "utils/utils.h"
#include "win32/win32.h"

// One row of the texture table.
struct TextureInfo {
    SDL_Texture* texture;
    int width; // registered size; a loaded picture must match it
    int height;
    const char* name; // for log texts only
    const char* fileName;
    int colorKeyFlag;
    int colorKey; // 0xRRGGBB
    Uint32 mappedColorKey;
};

// A blit queued by SignBltObject, drawn by drawSignedBltObjects.
struct SignedBltObjectToDraw {
    int srcX, srcY, width, height;
    int dstX, dstY;
    SDL_Texture* texture;
};

const int TEXTURE_COUNT = 36;
const int LOGICAL_SCREEN_WIDTH = 800;
const int LOGICAL_SCREEN_HEIGHT = 600;
const long DEFAULT_FLIP_PERIOD = 50;
const long MIN_FLIP_PERIOD = 1;
const long MAX_FLIP_PERIOD = 1000;

extern SDL_Window* g_window;
extern SDL_Renderer* g_renderer;
extern HWND g_h_window;
extern bool g_b_sdlvideo_init;
extern bool g_b_graphics_ready;
extern DWORD g_last_flip_time;
extern DWORD g_next_flip_time;
extern SDL_RendererInfo g_renderer_info;
// Counts window set-ups and releases. Textures made by others (animation
// frames) remember it: a texture of an older renderer has gone with it.
extern unsigned g_renderer_generation;

// 36 rows and a terminating row whose texture is null.
extern TextureInfo textureInfoTable[TEXTURE_COUNT + 1];
extern std::vector<SignedBltObjectToDraw*> signedBltObjectToDrawVector;

HRESULT InitGraphics();
// Whether the video driver SDL picked shows a window to a person: the
// off-screen and dummy drivers do only when asked for by name (tests).
bool isVisibleVideoDriver(const char* driver, const char* requested);
HRESULT InitVideo(int width, int height, int bitsPerPixel, bool fullscreen);
HRESULT RestoreTextures();
HRESULT CheckTexturesSize();
void CleanupGraphics();

HRESULT BltObject(INT x, INT y, RECT* prc, INT nTextureIndex);
HRESULT BltObject(INT x, INT y, RECT* prc, SDL_Texture* pdds);
int BltObjectDirect(INT x, INT y, SDL_Texture* pdds, RECT* prc);
void SignBltObject(INT x, INT y, RECT* prc, INT nTextureIndex);
void drawSignedBltObjects();
void clearSignedBltObjects();
// Adds the screen offset and clips the rectangle (in place) so that a blit
// never reaches the last column or row of the window; fills the source and
// destination rectangles of the copy.
// A failure is logged once until the same caller (with the same subject, such
// as the texture) passes the check again or fails another way; caller is a
// string literal.
HRESULT checkBltRects(const char* caller, INT x, INT y, RECT* prc, SDL_Rect* src, SDL_Rect* dst,
                      const void* subject = nullptr);
// The row of a texture index; an index outside 0 to 35 gets the terminating
// row (no texture, size 0) and an error log.
TextureInfo* getTextureInfo(INT nTextureIndex);

void RenderClear();
HRESULT Flip();
// Paces like Flip; presents only when asked (a frame that drew nothing).
HRESULT Flip(bool present);
HRESULT Repaint();
// Sleeps until the next present is due, so that the frame's update and
// drawing take in what came during the period and the present follows them
// at once (Flip then finds the present due).
void waitForFrameStart();

void toggleFullScreen();
void switchScreenMode(INT dResolution);
void setFullScreenResolution(INT dResolution);
void goFullScreen();
void setWindowTitleAndIcon(const String& sTitle);
void logRendererInfo(const SDL_RendererInfo& info);

namespace gfx {

// What the layers above do at the window's turns, registered by the shell at
// start-up (the graphics layer calls nothing above it). Each member may be null.
// A user of renderer textures (animations, effects):
struct TextureUser {
    void (*release)(); // CleanupGraphics, before the table's textures go
    void (*restore)(); // RestoreTextures, before the table is loaded
    void (*setUp)(int width, int height, int offsetX, int offsetY, int bitsPerPixel); // InitGraphics, at its end
    void (*modeSwitched)(); // a switch of screen mode, once its window stands
};
// Users are called in the order they were added; one added twice is kept once.
void addTextureUser(const TextureUser& user);

enum class WindowTurn {
    OPENED, // InitVideo: the window and renderer exist, no texture yet
    READY,  // InitVideo: textures restored, the scaling set
    FAILED, // InitVideo failed
    LOST    // a switch of screen mode could make no window at all
};
typedef void (*WindowHook)(WindowTurn turn);
void setWindowHook(WindowHook hook);

// Receives what failed while the window was made (a picture that did not load).
typedef void (*FailureSink)(const String& sText);
void setFailureSink(FailureSink sink);

// The screen mode, kept by the shell (in the settings): the window is made in
// it, and a switch of mode or a fall-back records the mode made. Until one is
// set the mode is the 800 x 600 window.
struct ScreenGeometry {
    int width, height;    // the screen in this mode
    int offsetX, offsetY; // where the 800 x 600 picture stands in it
};
struct ScreenModeStore {
    bool (*isFullscreen)();
    void (*setFullscreen)(bool bFullscreen);
    int (*getResolution)(); // the full-screen resolution's index
    void (*setResolution)(int dResolution);
    ScreenGeometry (*getGeometry)(); // of the mode as it stands now
};
void setScreenModeStore(const ScreenModeStore& store);
ScreenGeometry getScreenGeometry();

// The sleep of Flip's pacing; tests put one here that moves a fake clock.
typedef void (*FlipSleeper)(DWORD milliseconds);
void setFlipSleeper(FlipSleeper sleeper);

// The times of a Flip, by the millisecond clock: when its frame was due by
// the pacing, when the wait ended, when it returned, and whether it
// presented.
struct FlipTiming {
    DWORD due = 0;
    DWORD start = 0;
    DWORD end = 0;
    bool presented = false;
};
// Called at the end of every Flip with its times; nullptr for none.
typedef void (*FlipObserver)(const FlipTiming& timing);
void setFlipObserver(FlipObserver observer);

// Blits that go to a recorder instead of the renderer, for tests of drawing
// code: BltObject (either form) and SignBltObject append here and succeed
// when a recorder is set. drawSignedBltObjects then only empties the queue.
struct BltRecord {
    int x, y;
    RECT rect;
    SDL_Texture* texture;
    int textureIndex; // -1 for a blit of a texture outside the table
    bool deferred;
};
void setBltRecorder(std::vector<BltRecord>* recorder);

// Scaling of the logical screen into a window of another size (letterboxed,
// the aspect kept). letterbox gives the centred box of the inner size scaled
// into the outer; mapThroughBox takes a window position to the logical pixel
// drawn under its centre (outside the box: outside 0..size-1).
SDL_Rect letterbox(int outerW, int outerH, int innerW, int innerH);
void mapThroughBox(const SDL_Rect& box, int logicalWidth, int logicalHeight, int wx, int wy, int* lx, int* ly);
// Fits the drawing to the window's current size; after the set-up and after
// every change of the window's size.
void updateScaling();
bool isScaled();
// Window pixels per logical pixel (1 while not scaled).
double getWindowScale();
// The box the picture fills in the renderer's output.
SDL_Rect getScaledBox();
// A mouse position of the window in logical screen pixels.
void windowToLogical(int wx, int wy, int* lx, int* ly);
// Presents the frame (copied into its box when scaled).
void presentScaled();
void releaseScaling();
// Whether a switch of screen mode failed since the last call (the message
// strip tells the player).
bool takeScreenModeFailure();
void noteScreenModeFailure();

} // namespace gfx
