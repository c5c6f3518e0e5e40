/*
 * Creates the window and renderer, loads a table of pictures, copies rectangles of them to the
 * screen, paces the frames and switches between window and full screen. InitGraphics drives
 * InitVideo, which makes the window and fills the table through RestoreTextures; CleanupGraphics
 * takes this down and has to run before another set-up. BltObject draws at once, SignBltObject
 * queues for drawSignedBltObjects, and Flip waits for the due time and presents. Window, renderer,
 * table and flip times are globals shared by these functions, while the screen mode and geometry
 * come from callbacks set from outside.
 */
#include "gfx.h"

#include <SDL_image.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include <log4cpp/Category.hh>

#include "game/Properties.h"
#include "gfxDriver.h"
#include "gfxFrame.h"
#include "utils/FailureOnce.h"

namespace {

// Empty until setScreenModeStore is called; the accessors of Mode test each callback before using
// it.
gfx::ScreenModeStore modeStore{};

// The shell's screen mode, read and written as it stands at each use.
struct Mode {
    // Without a store the mode reads as windowed with resolution 0, and the two setters do
    // nothing.
    static bool isFullscreen() { return modeStore.isFullscreen && modeStore.isFullscreen(); }
    static void setFullscreen(bool bFullscreen)
    {
        if (modeStore.setFullscreen)
            modeStore.setFullscreen(bFullscreen);
    }
    static int getFullscreenResolution() { return modeStore.getResolution ? modeStore.getResolution() : 0; }
    static void setFullscreenResolution(int dResolution)
    {
        if (modeStore.setResolution)
            modeStore.setResolution(dResolution);
    }
    // The geometry is asked for at each use and not cached here, so a change of mode or resolution
    // shows in the next call if the store's geometry follows it.
    static int getScreenWidth() { return gfx::getScreenGeometry().width; }
    static int getScreenHeight() { return gfx::getScreenGeometry().height; }
    static int getScreenOffsetX() { return gfx::getScreenGeometry().offsetX; }
    static int getScreenOffsetY() { return gfx::getScreenGeometry().offsetY; }
};

log4cpp::Category& logger = getCategory(ROOT_LOGGER_ID);

void realSleep(DWORD ms) { Sleep(ms); }
// setFlipSleeper can replace the wait, for instance with one that returns at once; passing null
// brings realSleep back.
gfx::FlipSleeper flipSleeper = realSleep;
gfx::FlipObserver flipObserver = nullptr;
// While set, BltObject and SignBltObject append a record here instead of drawing or queueing. The
// vector belongs to whoever set it and must outlive the recording. BltObjectDirect does not look
// at it.
std::vector<gfx::BltRecord>* bltRecorder = nullptr;
gfx::WindowHook windowHook = nullptr;
gfx::FailureSink failureSink = nullptr;

// Built on first use: users may be added by static initialisation elsewhere.
std::vector<gfx::TextureUser>& textureUsers()
{
    static std::vector<gfx::TextureUser> users;
    return users;
}

void windowTurn(gfx::WindowTurn turn)
{
    if (windowHook)
        windowHook(turn);
}

const Uint32 WINDOW_FLAGS_FULLSCREEN = SDL_WINDOW_FULLSCREEN;
const Uint32 WINDOW_FLAGS_WINDOWED = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;

void destroyNativeWindow()
{
    // SDL_DestroyWindow in CleanupGraphics has already taken the native
    // window with it; only the stale handle is left to forget.
    g_h_window = nullptr;
}

long flipPeriod()
{
    // Read again for each frame, so a changed property takes effect at the next Flip without a
    // restart.
    long period = game::Properties::getGlobalLong("graphics.screen.flipperiod", DEFAULT_FLIP_PERIOD);
    if (period < MIN_FLIP_PERIOD)
        return MIN_FLIP_PERIOD;
    if (period > MAX_FLIP_PERIOD)
        return MAX_FLIP_PERIOD;
    return period;
}

// A switch of screen mode failed; the message strip tells it.
bool screenModeFailed = false;

bool hasDisplayMode(int width, int height)
{
    // Looks at display 0 only. SDL reports a failure as a negative count, which skips the loop and
    // answers false, so the caller turns to the desktop's mode.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height)
            return true;
    }
    return false;
}

// Unsigned clock values compared through their difference, so that the wrap
// of the 32-bit clock after 49.7 days does not stall the pacing.
bool isBefore(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) < 0; }

} // namespace

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
HWND g_h_window = nullptr;
bool g_b_sdlvideo_init = false;
bool g_b_graphics_ready = false;
DWORD g_last_flip_time = 0;
// When the next present is due, in timeGetTime milliseconds; 0 means that no Flip has run yet and
// there is no schedule.
DWORD g_next_flip_time = 0;
SDL_RendererInfo g_renderer_info;
// Goes up both when a renderer is created and when it is destroyed. Code that keeps its own
// textures can save the value and compare it later: a difference means that the renderer they were
// made with is gone.
unsigned g_renderer_generation = 0;
// Owns its entries: SignBltObject allocates them and clearSignedBltObjects deletes them.
std::vector<SignedBltObjectToDraw*> signedBltObjectToDrawVector;

// The position of a row is its texture index, and loadsOnFirstUse names rows by the same numbers,
// so inserting or moving a row means changing that list and the callers' indices too. Width and
// height must equal the picture file's real size, or CheckTexturesSize fails the set-up. Colour
// keys are written 0xRRGGBB. The empty last row lies outside TEXTURE_COUNT; getTextureInfo hands
// it out for a bad index.
TextureInfo textureInfoTable[TEXTURE_COUNT + 1] = {
    {nullptr, 286, 176, "BOARD SQUARES 22X22", "gfx/fonts/22X22.png", 0, 0, 0},
    {nullptr, 640, 400, "MAIN_MENU_ITEMS_100X22", "gfx/menu_items/buttons.png", 0, 0, 0},
    {nullptr, 112, 466, "MAIN_MENU", "gfx/menus/mainmenu.png", 0, 0, 0},
    {nullptr, 216, 466, "EXTENSION_MENU_MOVES_HISTORY", "gfx/menus/extmenumoves.png", 0, 0, 0},
    {nullptr, 60, 24, "NUMBERS_6X8", "gfx/fonts/font6X8.png", 0, 0, 0},
    {nullptr, 227, 192, "FONT_01", "gfx/fonts/font1.png", 1, 0x404040, 0},
    {nullptr, 303, 344, "FONT_02", "gfx/fonts/font2.png", 0, 0, 0},
    {nullptr, 240, 132, "BOARD_NUMBERS_12X22", "gfx/fonts/12X22.png", 0, 0, 0},
    {nullptr, 220, 144, "BOARD_NUMBERS_22X12", "gfx/fonts/22X12.png", 0, 0, 0},
    {nullptr, 320, 200, "BOARD_SIGNS_12X12", "gfx/fonts/12X12.png", 0, 0, 0},
    {nullptr, 438, 438, "BOARD", "gfx/board/board.png", 0, 0, 0},
    {nullptr, 438, 438, "BOARD", "gfx/board/boardloadsave.png", 0, 0, 0},
    {nullptr, 184, 138, "CURSOR", "gfx/cursors/Cursor.png", 1, 0x404040, 0},
    {nullptr, 466, 466, "OPTIONS_MENU", "gfx/menus/optionsmenu.png", 0, 0, 0},
    {nullptr, 438, 298, "OPTIONS_MENU_COMPUTER", "gfx/menus/optionsmenucomputer.png", 0, 0, 0},
    {nullptr, 438, 298, "OPTIONS_MENU_HUMAN", "gfx/menus/optionsmenuhuman.png", 0, 0, 0},
    {nullptr, 438, 298, "OPTIONS_MENU_INTERNET", "gfx/menus/optionsmenuinternet.png", 0, 0, 0},
    {nullptr, 438, 298, "OPTIONS_MENU_INTERNET_SERVER", "gfx/menus/optionsmenuinternetserver.png", 0, 0, 0},
    {nullptr, 466, 466, "OPTIONS_MENU_GAME", "gfx/menus/optionsmenugame.png", 0, 0, 0},
    {nullptr, 466, 466, "SETUP_MENU", "gfx/menus/setupmenu.png", 0, 0, 0},
    {nullptr, 320, 200, "SCROLLBAR", "gfx/menu_items/scrollbar.png", 0, 0, 0},
    {nullptr, 216, 466, "EXTENSION_MENU_ENGINES", "gfx/menus/extmenuengines.png", 0, 0, 0},
    {nullptr, 216, 466, "EXTENSION_MENU_SCORE", "gfx/menus/extmenuscore.png", 0, 0, 0},
    {nullptr, 216, 466, "EXTENSION_MENU_STATUS", "gfx/menus/extmenustatus.png", 0, 0, 0},
    {nullptr, 412, 270, "EXTENSION_MENU_STATUS_LABELS", "gfx/menus/extmenustatus_labels.png", 0, 0, 0},
    {nullptr, 216, 466, "EXTENSION_MENU_LOAD", "gfx/menus/extmenuload.png", 0, 0, 0},
    {nullptr, 216, 466, "EXTENSION_MENU_SAVE", "gfx/menus/extmenusave.png", 0, 0, 0},
    {nullptr, 216, 466, "EXTENSION_MENU_GAME", "gfx/menus/extmenugame.png", 0, 0, 0},
    {nullptr, 216, 466, "EXTENSION_MENU_INFO", "gfx/menus/extmenuinfo.png", 0, 0, 0},
    {nullptr, 216, 466, "EXTENSION_MENU_INFO", "gfx/menus/extmenusetup.png", 0, 0, 0},
    {nullptr, 206, 176, "FONT_CHAT", "gfx/fonts/chatfont.png", 0, 0, 0},
    {nullptr, 796, 90, "CHAT BOARD", "gfx/chat/chatboard.png", 0, 0, 0},
    {nullptr, 388, 44, "CHAT_BUTTONS", "gfx/chat/chatbutt.png", 0, 0, 0},
    {nullptr, 796, 38, "SYS_COM", "gfx/syscom/syscom.png", 0, 0, 0},
    {nullptr, 466, 466, "HALL_OF_FAME", "gfx/menus/hof.png", 0, 0, 0},
    {nullptr, 158, 96, "ON_OFF", "gfx/menu_items/onoff.png", 0, 0, 0},
    {nullptr, 0, 0, "", "", 0, 0, 0},
};

// ---- set-up and release ------------------------------------------------------

bool isVisibleVideoDriver(const char* driver, const char* requested)
{
    if (!driver)
        return false;
    const bool headless = SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
    // A driver without a display counts as visible only if it was asked for by name: "dummy" with
    // "dummy" requested gives true, "offscreen" with nothing requested gives false.
    return !headless || (requested && SDL_strcasecmp(requested, driver) == 0);
}

HRESULT InitGraphics()
{
    HRESULT hr = InitVideo(Mode::getScreenWidth(), Mode::getScreenHeight(), 16, Mode::isFullscreen());
    if (hr == E_FAIL) {
        // InitVideo has stored the mode it was given, so this still tells which mode failed. A
        // failed window has nothing simpler to fall back to here.
        if (!Mode::isFullscreen())
            return E_FAIL;
        logger.error(
            "InitGraphics, initialization of fullscreen graphics has failed, try again with default resolution");
        Mode::setFullscreenResolution(0);
        // A failed InitVideo leaves behind what it had created, and g_b_sdlvideo_init may already
        // be true, which the assert at its start forbids. Cleaning up therefore comes before each
        // new try.
        CleanupGraphics();
        destroyNativeWindow();
        hr = InitVideo(Mode::getScreenWidth(), Mode::getScreenHeight(), 16, true);
        if (hr == E_FAIL) {
            // No full screen at all: the window, and the player is told.
            CleanupGraphics();
            destroyNativeWindow();
            hr = InitVideo(Mode::getScreenWidth(), Mode::getScreenHeight(), 16, false);
            if (hr == E_FAIL)
                return E_FAIL;
        }
        // Reached when either the second full-screen try or the window succeeded: in both cases
        // the player did not get the mode that was asked for.
        gfx::noteScreenModeFailure();
    }
    // Runs only once a window stands. The users' restore callbacks have already been called by
    // then, from RestoreTextures inside InitVideo, so setUp comes after restore.
    for (const gfx::TextureUser& user : textureUsers())
        if (user.setUp)
            user.setUp(Mode::getScreenWidth(), Mode::getScreenHeight(), Mode::getScreenOffsetX(),
                       Mode::getScreenOffsetY(), 16);
    return 0;
}

HRESULT InitVideo(int width, int height, int /*bitsPerPixel*/, bool fullscreen)
{
    // An SDL failure thrown below becomes E_FAIL in the handler. Nothing is released there:
    // window, renderer and subsystem stay in the globals until the caller runs CleanupGraphics.
    try {
        logger.debug(format("InitVideo fullscreen: %d", fullscreen ? 1 : 0));
        // A second set-up on top of a live one would overwrite g_window and g_renderer and leak
        // both.
        assert(g_b_sdlvideo_init == false);
        Mode::setFullscreen(fullscreen);

        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw utils::CSdlException("CVideo::init", SDL_GetError());
        SDL_ShowCursor(SDL_DISABLE);

        // Without the exact mode the full screen takes the desktop's own and
        // the picture is scaled into it.
        const bool exactMode = !fullscreen || hasDisplayMode(width, height);
        Uint32 flags = !fullscreen ? WINDOW_FLAGS_WINDOWED
                       : exactMode ? WINDOW_FLAGS_FULLSCREEN
                                   : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP);
        // The desktop's mode: a borderless window of the desktop's size at its
        // corner as well, which covers the screen where no window manager
        // carries the full-screen state out.
        int windowW = width, windowH = height;
        SDL_DisplayMode desktop;
        if (!exactMode && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            windowW = desktop.w;
            windowH = desktop.h;
            flags |= SDL_WINDOW_BORDERLESS;
        }
        // SDL settles on a render driver while it creates the renderer, so the choice has to be
        // made before the next call.
        gfx::chooseRenderDriver();
        if (SDL_CreateWindowAndRenderer(windowW, windowH, flags, &g_window, &g_renderer) != 0)
            throw utils::CSdlException("CVideo::init", SDL_GetError());
        // Takes the address of g_renderer because it may put another renderer there. Renderer
        // queries and texture creation therefore have to stay below this line.
        gfx::replaceSoftwareGL(g_window, &g_renderer);
        if (!exactMode)
            SDL_SetWindowPosition(g_window, 0, 0);
        ++g_renderer_generation;
        if (!fullscreen)
            setWindowTitleAndIcon("Vorlane");

        SDL_GetRendererInfo(g_renderer, &g_renderer_info);
        SDL_SetRenderTarget(g_renderer, nullptr);
        if (fullscreen) {
            logger.debug(format("sdl renderer info, SDL_RENDERER_ACCELERATED %d",
                                (g_renderer_info.flags & SDL_RENDERER_ACCELERATED) ? 1 : 0));
            logger.debug(format("sdl renderer info, SDL_RENDERER_TARGETTEXTURE %d",
                                (g_renderer_info.flags & SDL_RENDERER_TARGETTEXTURE) ? 1 : 0));
            logger.debug(format("sdl renderer info, SDL_RENDERER_PRESENTVSYNC) %d",
                                (g_renderer_info.flags & SDL_RENDERER_PRESENTVSYNC) ? 1 : 0));
            logger.debug(format("sdl renderer info, SDL_RENDERER_SOFTWARE %d",
                                (g_renderer_info.flags & SDL_RENDERER_SOFTWARE) ? 1 : 0));
        }
        if (!(g_renderer_info.flags & SDL_RENDERER_ACCELERATED) ||
            !(g_renderer_info.flags & SDL_RENDERER_TARGETTEXTURE))
            logger.error("sdl renderer is not HW accelerated and there is not the target texture for the renderer");

        // SDL may end up in a mode other than the one asked for. If 800 x 600 was requested and
        // the display now reports 1024 x 768, the window is moved to desktop full screen; a
        // refusal of that fails the set-up.
        if (fullscreen && exactMode) {
            SDL_DisplayMode mode;
            if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
                logger.debug(format("Current Display info, screen width: %d, screen height: %d", mode.w, mode.h));
                if (mode.w != width || mode.h != height) {
                    logger.info(
                        "InitGraphics(..), set fullscreen size differs from required; the desktop's mode is used");
                    if (SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                        throw utils::CSdlException("CVideo::init", SDL_GetError());
                }
            }
        }
        logRendererInfo(g_renderer_info);

        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo compares this version with its own and fails if the field has not
        // been filled in first.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(g_window, &info)) {
#if defined(SDL_VIDEO_DRIVER_X11)
            // Under X11 the handle carries the numeric window id, not a pointer; on the other path
            // it is the SDL_Window itself. Code that uses g_h_window must not dereference it
            // without knowing which of the two it holds.
            if (info.subsystem == SDL_SYSWM_X11)
                g_h_window = reinterpret_cast<HWND>(static_cast<uintptr_t>(info.info.x11.window));
            else
#endif
                g_h_window = g_window;
        } else {
            logger.error("InitGraphics(..), hwnd of window could not been got");
        }

        // Set before the pictures are loaded, since getTextureInfo makes a deferred row only while
        // this flag is true. The hook sees OPENED once the window exists and READY only after
        // textures and scaling are done.
        g_b_sdlvideo_init = true;
        windowTurn(gfx::WindowTurn::OPENED);

        if (RestoreTextures() < 0) {
            logger.fatal("RestoreTextures() failed.");
            return E_FAIL;
        }
        gfx::updateScaling();
        g_b_graphics_ready = true;
        windowTurn(gfx::WindowTurn::READY);
        return 0;
    } catch (const utils::CSdlException& e) {
        windowTurn(gfx::WindowTurn::FAILED);
        e.log();
        return E_FAIL;
    }
}

void setWindowTitleAndIcon(const String& sTitle)
{
    SDL_SetWindowTitle(g_window, sTitle.c_str());
    SDL_Surface* icon = IMG_Load("gfx/others/vorlane.png");
    if (!icon) {
        // A missing icon is logged and otherwise ignored; the window keeps its title and the
        // set-up goes on.
        logger.fatal("Error vorlane icon was not loaded.");
        return;
    }
    SDL_SetWindowIcon(g_window, icon);
    // SDL keeps its own copy of the icon, so the surface can be freed right away.
    SDL_FreeSurface(icon);
}

void logRendererInfo(const SDL_RendererInfo& info)
{
    logger.debug("video info start");
    // Prints the masked flag and not a yes or no: an accelerated renderer shows as 2, any other as
    // 0.
    logger.debug(
        format("Is it used hardware acceleration? %d", static_cast<int>(info.flags & SDL_RENDERER_ACCELERATED)));
    logger.debug("video info end");
}

namespace {

// Rows that only screens opened later draw from (moves, options, setup, the
// other right panels, the load and save board, hall of fame): a game does
// not need them at its start, so they are made on first use.
bool loadsOnFirstUse(int i)
{
    // The numbers are row positions in textureInfoTable, for example 3 for the moves history panel
    // and 34 for the hall of fame.
    switch (i) {
    case 3:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 21:
    case 22:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 34: return true;
    default: return false;
    }
}

// The size a row's picture will have, read from the file's PNG header for a
// row that is made on first use.
int headerWidth[TEXTURE_COUNT];
// A headerWidth above 0 on a row without a texture means "not made yet, may be loaded"; 0 means
// that there is nothing to load on demand. getTextureInfo and CheckTexturesSize both depend on
// this.
int headerHeight[TEXTURE_COUNT];

bool pngHeaderSize(const char* fileName, int* w, int* h)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Just enough of a PNG file for its size: 8 bytes of signature, 4 of chunk length, 4 of chunk
    // type, then width at offset 16 and height at offset 20. A shorter file is refused below.
    unsigned char head[24];
    SDL_RWops* rw = SDL_RWFromFile(fileName, "rb");
    if (!rw)
        return false;
    const size_t got = SDL_RWread(rw, head, 1, sizeof head);
    SDL_RWclose(rw);
    if (got != sizeof head || std::memcmp(head, signature, sizeof signature) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    // PNG stores numbers with the highest byte first: the bytes 0, 0, 1, 0xD2 give 256 + 210 =
    // 466.
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    *w = be32(16);
    *h = be32(20);
    return *w > 0 && *h > 0;
}

void logLoadFailure(const TextureInfo* ddsi)
{
    logger.error(format("Error in RestoreTextures(), IMG_Load(ddsi->fileName) for Texture %s has failed.", ddsi->name));
    // The log entry names the row; the sink, when set, also gets the file name and the image
    // library's reason.
    if (failureSink)
        failureSink(format("the picture %s could not be loaded (%s)", ddsi->fileName, IMG_GetError()));
}

// Loads a row's picture into a texture of the current renderer.
HRESULT loadRow(TextureInfo* ddsi)
{
    SDL_Surface* picture = IMG_Load(ddsi->fileName);
    if (!picture) {
        logLoadFailure(ddsi);
        return E_FAIL;
    }
    // The key has to be set on the surface before the texture is made from it, because the
    // conversion turns the keyed colour transparent. 0x404040 is split into red, green and blue of
    // 0x40 each. If setting it fails, the row is still loaded, only without that transparency.
    if (ddsi->colorKeyFlag) {
        ddsi->mappedColorKey = SDL_MapRGB(picture->format, (ddsi->colorKey >> 16) & 0xFF, (ddsi->colorKey >> 8) & 0xFF,
                                          ddsi->colorKey & 0xFF);
        if (SDL_SetColorKey(picture, SDL_TRUE, ddsi->mappedColorKey) != 0)
            logger.error(
                format("Error in RestoreTextures(), source color key setting for Texture %s has failed.", ddsi->name));
    }
    // The old texture goes only after the new picture has been read, so a missing file leaves the
    // row as it was.
    if (ddsi->texture)
        SDL_DestroyTexture(ddsi->texture);
    ddsi->texture = SDL_CreateTextureFromSurface(g_renderer, picture);
    SDL_FreeSurface(picture);
    if (!ddsi->texture) {
        // Every screen draws from this table: a row that cannot be made
        // fails the set-up like a missing file.
        logger.error(format("Error in RestoreTextures(), SDL_CreateTextureFromSurface() returned NULL for Texture %s.",
                            ddsi->name));
        return E_FAIL;
    }
    gfx::noteTextureChanged(ddsi->texture);
    return 0;
}

} // namespace

HRESULT RestoreTextures()
{
    // The registered users come before the table; a failure in the table later on does not take
    // their restore back.
    for (const gfx::TextureUser& user : textureUsers())
        if (user.restore)
            user.restore();
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        TextureInfo* ddsi = &textureInfoTable[i];
        // Clears what an earlier set-up left, including the 0 that getTextureInfo stores after a
        // failed load, so each set-up gives a deferred row a new chance.
        headerWidth[i] = headerHeight[i] = 0;
        // A deferred row is skipped only if its header could be read. Otherwise it is loaded now,
        // so a missing or unreadable file fails the set-up instead of appearing when its screen is
        // opened.
        if (loadsOnFirstUse(i) && pngHeaderSize(ddsi->fileName, &headerWidth[i], &headerHeight[i])) {
            if (ddsi->texture) {
                SDL_DestroyTexture(ddsi->texture);
                ddsi->texture = nullptr;
            }
            continue;
        }
        if (loadRow(ddsi) != 0)
            return E_FAIL;
    }
    // Covers the deferred rows too, through their header sizes.
    return CheckTexturesSize();
}

HRESULT CheckTexturesSize()
{
    // The loop does not stop at the first mismatch: each wrong width or height is logged, and a
    // single one is enough for E_FAIL.
    HRESULT result = 0;
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        TextureInfo& row = textureInfoTable[i];
        // Starts from the header size; a texture that exists overrides it with its real size. A
        // row with neither is passed over.
        int w = headerWidth[i], h = headerHeight[i];
        if (row.texture)
            SDL_QueryTexture(row.texture, nullptr, nullptr, &w, &h);
        else if (w == 0)
            continue;
        if (w != row.width) {
            logger.fatal(format(
                "Error in CheckTexturesSize(), texture width: %d differs from registered width: %d for Texture %s, texture index: %d",
                w, row.width, row.name, i));
            result = E_FAIL;
        }
        if (h != row.height) {
            logger.fatal(format(
                "Error in CheckTexturesSize(), texture height: %d differs from registered height: %d for Texture %s, texture index: %d",
                h, row.height, row.name, i));
            result = E_FAIL;
        }
    }
    return result;
}

void CleanupGraphics()
{
    logger.debug("CleanupGraphics(), start");
    // The order matters: textures belong to the renderer and the renderer to the window, so users
    // and table let go of their textures first, then renderer, window and video subsystem follow.
    // Each step tests what exists, so this also works after a set-up that failed halfway and when
    // called twice.
    for (const gfx::TextureUser& user : textureUsers())
        if (user.release)
            user.release();
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        if (textureInfoTable[i].texture) {
            SDL_DestroyTexture(textureInfoTable[i].texture);
            textureInfoTable[i].texture = nullptr;
        }
    }
    gfx::releaseScaling();
    if (g_renderer) {
        SDL_DestroyRenderer(g_renderer);
        g_renderer = nullptr;
        ++g_renderer_generation;
    }
    if (g_window) {
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_b_sdlvideo_init = false;
    // Queued blits point to textures that have just been destroyed; drawing them later would use
    // freed memory.
    clearSignedBltObjects();
    logger.debug("CleanupGraphics(), end");
}

// ---- blits ---------------------------------------------------------------------

TextureInfo* getTextureInfo(INT nTextureIndex)
{
    if (nTextureIndex < 0 || nTextureIndex >= TEXTURE_COUNT) {
        logger.error(format("Error in getTextureInfo(), texture index %d is out of the table", nTextureIndex));
        // Callers get a row, never null: for a bad index it is the empty last one, whose null
        // texture makes the blits give up.
        return &textureInfoTable[TEXTURE_COUNT];
    }
    TextureInfo* row = &textureInfoTable[nTextureIndex];
    // First use of a deferred row reads the file and creates the texture here, so a mere lookup
    // can take time and has to happen where SDL rendering is allowed. The header size must be
    // known and a renderer must stand.
    if (!row->texture && headerWidth[nTextureIndex] > 0 && g_renderer && g_b_sdlvideo_init && loadRow(row) != 0)
        headerWidth[nTextureIndex] = 0; // told once, not tried on every frame
    return row;
}

namespace {
// Off-screen rectangles and failed blits repeat on every frame: told once.
utils::FailureOnce& failures()
{
    static utils::FailureOnce f;
    return f;
}
} // namespace

HRESULT checkBltRects(const char* caller, INT x, INT y, RECT* prc, SDL_Rect* src, SDL_Rect* dst, const void* subject)
{
    const int screenWidth = Mode::getScreenWidth();
    const int screenHeight = Mode::getScreenHeight();
    // Callers count from the logical screen's corner; the offset moves the position to the real
    // one before anything is compared with the screen's edges.
    x += Mode::getScreenOffsetX();
    y += Mode::getScreenOffsetY();

    int excess = x + (prc->right - prc->left) - (screenWidth - 1);
    if (excess > 0)
        prc->right -= excess;
    excess = y + (prc->bottom - prc->top) - (screenHeight - 1);
    if (excess > 0)
        prc->bottom -= excess;
    // Cutting at the left edge moves the source along with the target: x = -5 with left = 10 gives
    // x = 0 and left = 15, so the visible part keeps its place. The caller's rectangle is changed
    // in place and has to be set again before another blit.
    if (x < 0) {
        prc->left -= x;
        x = 0;
    }
    if (y < 0) {
        prc->top -= y;
        y = 0;
    }

    // Wholly left of the screen: x = -50 with a width of 20 becomes x = 0 with a width of -30, so
    // the sum is negative.
    if (x + (prc->right - prc->left) < 0) {
        if (failures().isNew(caller, subject, 0))
            logger.error(format("Error in %s, right limit<0 - outside of the screen.", caller));
        return E_FAIL;
    }
    if (y + (prc->bottom - prc->top) < 0) {
        if (failures().isNew(caller, subject, 1))
            logger.error(format("Error in %s, bottom limit<0 - outside of the screen.", caller));
        return E_FAIL;
    }
    // A picture wholly beyond the lower or right edge gets a negative size from the trimming while
    // its position stays positive. The two limits above miss that case, and this test and the next
    // one catch it.
    if (prc->bottom < prc->top) {
        if (failures().isNew(caller, subject, 2))
            logger.error(format("Error in %s, bottom limit<top limit.", caller));
        return E_FAIL;
    }
    if (prc->right < prc->left) {
        if (failures().isNew(caller, subject, 3))
            logger.error(format("Error in %s, right limit<left limit.", caller));
        return E_FAIL;
    }
    failures().succeeded(caller, subject);
    *src = SDL_Rect{prc->left, prc->top, prc->right - prc->left, prc->bottom - prc->top};
    *dst = SDL_Rect{x, y, prc->right - prc->left, prc->bottom - prc->top};
    return 0;
}

HRESULT BltObject(INT x, INT y, RECT* prc, INT nTextureIndex)
{
    TextureInfo* row = getTextureInfo(nTextureIndex);
    // Recorded before any trimming, so a record holds the position and rectangle exactly as the
    // caller gave them, and it counts as drawn even if the row has no texture.
    if (bltRecorder && prc) {
        bltRecorder->push_back({x, y, *prc, row->texture, nTextureIndex, false});
        return 0;
    }
    // A bad index or a failed load has already been logged by getTextureInfo.
    if (!row->texture)
        return E_FAIL;
    HRESULT hr = BltObject(x, y, prc, row->texture);
    static const char site[] = "BltObject(INT nTextureIndex)";
    if (hr == 0)
        failures().succeeded(site, row);
    else if (failures().isNew(site, row, 0))
        logger.fatal(format(
            "Error in BltObject(INT x, INT y, RECT* prc, INT nTextureIndex) from BltObject(INT x, INT y, RECT* prc, SDL_Texture *pdds), Texture: %s, textureIndex: %d, texture width: %d, texture height: %d",
            row->name, nTextureIndex, row->width, row->height));
    return hr;
}

HRESULT BltObject(INT x, INT y, RECT* prc, SDL_Texture* pdds)
{
    try {
        if (!pdds)
            return E_FAIL;
        if (!prc) {
            logger.error("Error in BltObject(INT x, INT y, RECT* prc, SDL_Texture *pdds), null prc");
            return E_FAIL;
        }
        if (bltRecorder) {
            bltRecorder->push_back({x, y, *prc, pdds, -1, false});
            return 0;
        }
        SDL_Rect src, dst;
        HRESULT hr = checkBltRects("BltObject()", x, y, prc, &src, &dst, pdds);
        if (hr != 0)
            return hr;
        int checkW = 0, checkH = 0;
        // Compared with the texture's real size and not with the table, because textures from
        // outside the table come this way too. A source at 380 with a width of 100 ends at 480 and
        // is refused on a texture 438 wide.
        SDL_QueryTexture(pdds, nullptr, nullptr, &checkW, &checkH);
        if (src.x + src.w > checkW) {
            logger.fatal(format(
                "Error in BltObject(INT x, INT y, RECT* prc, SDL_Texture *pdds), srcRect is out of range X, srcrect.x: %d, srcrect.w: %d, checkW: %d",
                src.x, src.w, checkW));
            return E_FAIL;
        }
        if (src.y + src.h > checkH) {
            logger.fatal(format(
                "Error in BltObject(INT x, INT y, RECT* prc, SDL_Texture *pdds), , srcRect is out of range Y, srcrect.y: %d, srcrect.h: %d, checkH: %d",
                src.y, src.h, checkH));
            return E_FAIL;
        }
        if (gfx::submitCopy(pdds, &src, &dst) != 0) {
            logger.error(format(
                "Error in BltObject(INT x, INT y, RECT* prc, SDL_Texture *pdds), SDL_RenderCopy() failed with error: %s.",
                SDL_GetError()));
            return E_FAIL;
        }
        return 0;
    } catch (...) {
        logger.fatal("Caught unknown exception in BltObject(INT x, INT y, RECT* prc, SDL_Texture *pdds)");
        // Logged here and passed on, so callers still have to expect the exception.
        throw;
    }
}

int BltObjectDirect(INT x, INT y, SDL_Texture* pdds, RECT* prc)
{
    if (!pdds || !prc)
        return E_FAIL;
    // Unlike BltObject, this does not compare the source with the texture's size; the caller has
    // to pass a rectangle that lies inside it.
    SDL_Rect src, dst;
    HRESULT hr = checkBltRects("BltObjectDirect()", x, y, prc, &src, &dst, pdds);
    if (hr != 0)
        return hr;
    int result = gfx::submitCopy(pdds, &src, &dst);
    if (result < 0)
        logger.error(format(
            "Error in BltObjectDirect(INT x, INT y, SDL_Texture* pdds, RECT* prc), SDL_RenderCopy() failed with error: %s.",
            SDL_GetError()));
    return result;
}

void SignBltObject(INT x, INT y, RECT* prc, INT nTextureIndex)
{
    if (!prc) {
        logger.error("Error in SignBltObject(), null prc");
        return;
    }
    TextureInfo* row = getTextureInfo(nTextureIndex);
    if (bltRecorder) {
        bltRecorder->push_back({x, y, *prc, row->texture, nTextureIndex, true});
        return;
    }
    if (!row->texture)
        return;
    // The rectangle is copied, so the caller may reuse it at once. The texture is kept by pointer
    // only and must live until the queue is drawn or cleared.
    signedBltObjectToDrawVector.push_back(new SignedBltObjectToDraw{prc->left, prc->top, prc->right - prc->left,
                                                                    prc->bottom - prc->top, x, y, row->texture});
}

void drawSignedBltObjects()
{
    for (SignedBltObjectToDraw* s : signedBltObjectToDrawVector) {
        // Rebuilt as a local RECT because checkBltRects trims what it is given. Entries are
        // submitted in the order they were signed.
        RECT rect{s->srcX, s->srcY, s->srcX + s->width, s->srcY + s->height};
        SDL_Rect src, dst;
        // One entry outside the screen is skipped; those after it are still drawn.
        if (checkBltRects("drawSignedBltObjects()", s->dstX, s->dstY, &rect, &src, &dst, s->texture) != 0)
            continue;
        if (gfx::submitCopy(s->texture, &src, &dst) != 0)
            logger.error(
                format("Error in drawSignedBltObjects(), SDL_RenderCopy() failed with error: %s.", SDL_GetError()));
    }
    // A signed blit is drawn once; to stay on the screen it has to be signed again for the next
    // frame.
    clearSignedBltObjects();
}

void clearSignedBltObjects()
{
    for (SignedBltObjectToDraw* s : signedBltObjectToDrawVector)
        delete s;
    // Without emptying the vector, a second call would delete the same entries again.
    signedBltObjectToDrawVector.clear();
}

// ---- frame ---------------------------------------------------------------------

void RenderClear()
{
    assert(g_b_sdlvideo_init);
    if (!g_renderer)
        return;
    // The draw colour is renderer state: it stays opaque black for later SDL drawing that does not
    // set its own.
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    gfx::invalidateFrame();
}

HRESULT Flip() { return Flip(true); }

HRESULT Flip(bool present)
{
    DWORD now = timeGetTime();
    gfx::FlipTiming timing;
    timing.due = g_next_flip_time != 0 ? g_next_flip_time : now;
    // Early: sleep until the due time. First or late flip: the schedule starts again from now. The
    // comparison survives the clock's wrap, for example 0xFFFFFFF0 counts as before 0x10 because
    // the signed difference is -32.
    if (g_next_flip_time != 0 && isBefore(now, g_next_flip_time)) {
        // The clock is read again because it may have moved on. If the due time is 1000 and it is
        // already 1001, the unsigned difference would be 4294967295 ms, a sleep of 49.7 days; the
        // test below prevents that.
        DWORD again = timeGetTime();
        if (!isBefore(g_next_flip_time, again))
            flipSleeper(g_next_flip_time - again);
    } else {
        g_next_flip_time = now;
    }
    g_last_flip_time = timeGetTime();
    assert(g_b_sdlvideo_init);
    // With present false the frame is still paced and the schedule moves on, but nothing is shown.
    if (g_renderer && present)
        gfx::presentScaled();
    timing.start = g_last_flip_time;
    timing.presented = g_renderer && present;
    timing.end = timeGetTime();
    long period = flipPeriod();
    // Counted from the due time and not from the end of the present, so the cost of presenting
    // does not add up. With a period of 20 ms, a frame due at 1000 and finished at 1007 is
    // followed by one due at 1020, not 1027.
    g_next_flip_time += static_cast<DWORD>(period);
    DWORD clock = timeGetTime();
    // A present that overran the next due time starts a new schedule instead of letting several
    // flips follow without a wait: due 1020, clock 1050, period 20 gives 1070.
    if (isBefore(g_next_flip_time, clock))
        g_next_flip_time = clock + static_cast<DWORD>(period);
    if (flipObserver)
        flipObserver(timing);
    return 0;
}

HRESULT Repaint() { return Flip(); }

namespace {

// The milliseconds left until the next present is due, 0 when due.
DWORD millisUntilFrameStart()
{
    if (g_next_flip_time == 0)
        return 0;
    // Only reads the schedule. Flip alone moves it on, so asking here any number of times changes
    // nothing.
    const DWORD start = g_next_flip_time;
    const DWORD now = timeGetTime();
    if (!isBefore(now, start))
        return 0;
    // Never more than a period, whatever the clock did.
    return std::min<DWORD>(start - now, static_cast<DWORD>(flipPeriod()));
}

} // namespace

void waitForFrameStart()
{
    // Takes the wait before the frame's work instead of after it; the Flip that follows sleeps
    // only for what is then left.
    if (const DWORD rest = millisUntilFrameStart())
        flipSleeper(rest);
}

// ---- screen modes ------------------------------------------------------------

namespace {

bool setUp() { return InitGraphics() == 0 && g_b_sdlvideo_init; }

// Tears the window down and builds it in the given mode. When that fails the
// previous mode is tried, then the plain 800 x 600 window, so the program is
// not left without a window while one can be had.
void rebuild(bool fullscreen, int resolution)
{
    // Remembered first, because the set-up below overwrites the stored mode and may also reset the
    // resolution to 0.
    const bool oldFullscreen = Mode::isFullscreen();
    const int oldResolution = Mode::getFullscreenResolution();

    CleanupGraphics();
    destroyNativeWindow();
    Mode::setFullscreen(fullscreen);
    Mode::setFullscreenResolution(resolution);
    // InitGraphics has fallbacks of its own and can succeed with resolution 0 or with the window.
    // That counts as success here, so after a switch to full screen the stored mode may still say
    // windowed.
    bool ok = setUp();
    if (!ok) {
        gfx::noteScreenModeFailure();
        logger.error(format(
            "Error in the switch of screen mode, fullscreen: %d, resolution: %d; going back to the previous mode",
            fullscreen ? 1 : 0, resolution));
        CleanupGraphics();
        // Both values are put back, since the failed try has changed them.
        Mode::setFullscreen(oldFullscreen);
        Mode::setFullscreenResolution(oldResolution);
        ok = setUp();
    }
    // Left out if both modes tried were the window already, as it would only repeat the same
    // attempt.
    if (!ok && (oldFullscreen || fullscreen)) {
        logger.error("Error in the switch of screen mode, going back to the 800 x 600 window");
        CleanupGraphics();
        Mode::setFullscreen(false);
        ok = setUp();
    }
    if (!ok) {
        logger.fatal("Error in the switch of screen mode, no window could be made");
        // Leaves g_window and g_renderer null. The hook learns of the loss, and the users'
        // modeSwitched callbacks are not run.
        CleanupGraphics();
        windowTurn(gfx::WindowTurn::LOST);
        return;
    }
    // Also runs when the switch ended in the previous mode or the plain window, since textures and
    // window are new in that case too.
    for (const gfx::TextureUser& user : textureUsers())
        if (user.modeSwitched)
            user.modeSwitched();
}

} // namespace

void toggleFullScreen() { switchScreenMode(Mode::getFullscreenResolution()); }

// Goes to the other of window and full screen whatever the resolution is; setFullScreenResolution
// is the call that changes the resolution alone.
void switchScreenMode(INT dResolution) { rebuild(!Mode::isFullscreen(), dResolution); }

void setFullScreenResolution(INT dResolution)
{
    // An unchanged resolution must not cost a rebuild of window and textures.
    if (dResolution == Mode::getFullscreenResolution())
        return;
    // In a window the value is only stored and serves the next switch to full screen.
    if (Mode::isFullscreen())
        rebuild(true, dResolution);
    else
        Mode::setFullscreenResolution(dResolution);
}

void goFullScreen()
{
    if (Mode::isFullscreen())
        return;
    rebuild(true, Mode::getFullscreenResolution());
}

namespace gfx {

void noteScreenModeFailure() { screenModeFailed = true; }

bool takeScreenModeFailure()
{
    const bool failed = screenModeFailed;
    // Reading clears the flag, so one failure is told once.
    screenModeFailed = false;
    return failed;
}

void setFlipSleeper(FlipSleeper sleeper) { flipSleeper = sleeper ? sleeper : realSleep; }

void setFlipObserver(FlipObserver observer) { flipObserver = observer; }

void setBltRecorder(std::vector<BltRecord>* recorder) { bltRecorder = recorder; }

void addTextureUser(const TextureUser& user)
{
    // A user is the same when all its four callbacks are equal; adding it twice keeps one entry,
    // so its callbacks do not run double. This must not be called from within such a callback, as
    // push_back may move the vector while a loop is walking it.
    for (const TextureUser& known : textureUsers())
        if (known.release == user.release && known.restore == user.restore && known.setUp == user.setUp &&
            known.modeSwitched == user.modeSwitched)
            return;
    textureUsers().push_back(user);
}

void setWindowHook(WindowHook hook) { windowHook = hook; }

void setFailureSink(FailureSink sink) { failureSink = sink; }

void setScreenModeStore(const ScreenModeStore& store) { modeStore = store; }

ScreenGeometry getScreenGeometry()
{
    // Without a store the screen is the logical size with no offset, so the blits work before any
    // shell is connected.
    if (modeStore.getGeometry)
        return modeStore.getGeometry();
    return ScreenGeometry{LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT, 0, 0};
}

} // namespace gfx
