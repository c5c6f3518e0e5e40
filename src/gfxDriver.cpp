/*
 * Keeps SDL off a GL renderer that would run on the CPU, in two steps around the renderer's
 * creation. chooseRenderDriver guesses beforehand from the environment, the video driver and the
 * display, and sets hints that SDL reads when it makes the renderer. replaceSoftwareGL then asks
 * the live GL context for its name and swaps the renderer if the guess missed. Probes that can't
 * tell count as hardware, leaving the decision to that second step.
 */
#include "gfxDriver.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <log4cpp/Category.hh>

#include "utils/utils.h"

namespace gfx {

namespace {

log4cpp::Category& logger() { return getCategory(ROOT_LOGGER_ID); }

std::string lower(const char* text)
{
    std::string s = text ? text : "";
    // tolower is undefined for negative values, so bytes above 127 must pass through unsigned
    // char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool envSet(const char* name)
{
    const char* v = std::getenv(name);
    // Unset, empty and "0" all count as off; "1" or "false" count as on.
    return v && *v && std::strcmp(v, "0") != 0;
}

bool hasRenderNode()
{
    // With the error code, a missing /dev/dri gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

// Whether GL on this video driver would run on a GPU.
bool hardwareGLLikely()
{
    if (envSet("LIBGL_ALWAYS_SOFTWARE") || isSoftwareRasteriser(std::getenv("GALLIUM_DRIVER")))
        return false;
    const std::string driver = lower(SDL_GetCurrentVideoDriver());
    if (driver == "x11")
        return x11HasHardwareGL(nullptr);
    if (driver == "wayland" || driver == "kmsdrm")
        return hasRenderNode();
    // Also reached when no video driver is current: the null name becomes an empty string.
    return true;
}

// The software renderer draws into the window's surface; SDL would back
// that surface by a GL texture of its own unless told not to.
void useSoftware()
{
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

} // namespace

bool isSoftwareRasteriser(const char* glRenderer)
{
    const std::string s = lower(glRenderer);
    return s.find("llvmpipe") != std::string::npos || s.find("softpipe") != std::string::npos ||
           s.find("swrast") != std::string::npos || s.find("software rasterizer") != std::string::npos;
}

bool x11HasHardwareGL(const char* displayName)
{
    // Through the library SDL itself loads, so the program needs no link
    // to it.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11)
        return true;
    typedef void* (*OpenDisplay)(const char*);
    typedef int (*CloseDisplay)(void*);
    typedef int (*QueryExtension)(void*, const char*, int*, int*, int*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
    // Stays true if a symbol is missing or the display doesn't open; only a server that answered
    // no to all three queries gives false.
    bool hardware = true;
    if (open && close && query) {
        if (void* display = open(displayName)) {
            int opcode = 0, event = 0, error = 0;
            hardware = query(display, "DRI3", &opcode, &event, &error) ||
                       query(display, "DRI2", &opcode, &event, &error) ||
                       query(display, "NV-GLX", &opcode, &event, &error);
            close(display);
        }
    }
    dlclose(x11);
    return hardware;
}

void chooseRenderDriver()
{
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (chosen && *chosen) {
        logger().debug(format("render driver as asked: %s", chosen));
        return;
    }
    if (!hardwareGLLikely()) {
        logger().debug("no hardware GL on this display, the software renderer draws");
        useSoftware();
    }
}

void replaceSoftwareGL(SDL_Window* window, SDL_Renderer** renderer)
{
    if (!window || !renderer || !*renderer)
        return;
    SDL_RendererInfo info;
    // Six characters also match "opengles" and "opengles2".
    if (SDL_GetRendererInfo(*renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return;
    typedef const unsigned char* (*GetString)(unsigned int);
    // glGetString answers for the context current on this thread, so this must run while the new
    // renderer's context is still current.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int GL_RENDERER_NAME = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)) : nullptr;
    if (!isSoftwareRasteriser(name))
        return;
    logger().debug(format("GL renderer %s is a software rasteriser, the software renderer draws", name));
    // A window holds one renderer at a time, so the old one goes first, and its textures with it.
    // If the creation below fails, the caller's pointer becomes null.
    SDL_DestroyRenderer(*renderer);
    useSoftware();
    *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

} // namespace gfx
