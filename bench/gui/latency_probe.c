/* Times what a person sees of the game's window under X, from outside the
 * program: the pointer, a click's stone and the quit.
 *
 *   latency_probe WINDOW pointer X1 Y1 X2 Y2 RUNS
 *       moves the pointer between two window points RUNS times and prints the
 *       milliseconds until the pointer shows at the new point: either the
 *       window's pixels around the point change (a pointer drawn into the
 *       picture) or the server's own cursor sprite stands there with the
 *       window's cursor image (a pointer shown through the system).
 *   latency_probe WINDOW click X Y
 *       moves to X, Y, waits, clicks, and prints the milliseconds until the
 *       pixels of the square above and left of the point change.
 *   latency_probe WINDOW quit X Y PID
 *       clicks X, Y and prints the milliseconds until the window first goes
 *       black-and-still, until it is no longer shown (-1: not before the
 *       end), and until process PID has ended.
 *
 * Every wait is bounded (5 s for a picture, 30 s for the quit). Clicks go
 * through XTest, loaded at run time so the probe builds without its headers.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static Window win;
typedef int (*FakeButton)(Display*, unsigned, Bool, unsigned long);
static FakeButton fakeButton;

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void pauseMs(int ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

/* The pixels of a w x h box of the window, or NULL when it cannot be read. */
static XImage* grab(int x, int y, int w, int h)
{
    return XGetImage(dpy, win, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
}

static int differs(XImage* a, XImage* b)
{
    int changed = 0;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            if (XGetPixel(a, x, y) != XGetPixel(b, x, y))
                ++changed;
    return changed >= 4;
}

static void toWindow(int x, int y, int* rx, int* ry)
{
    Window child;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, rx, ry, &child);
}

/* Whether the server's sprite is at root point (rx, ry) with a cursor other
 * than the one it had at the start (the root's plain arrow) and not a blank
 * one (the system pointer hidden). */
static int spriteAt(int rx, int ry, unsigned long plainSerial)
{
    XFixesCursorImage* c = XFixesGetCursorImage(dpy);
    if (!c)
        return 0;
    int drawn = 0;
    for (int i = 0; i < c->width * c->height && !drawn; ++i)
        drawn = (c->pixels[i] >> 24) != 0;
    int at = drawn && c->x == rx && c->y == ry && c->cursor_serial != plainSerial;
    XFree(c);
    return at;
}

/* Milliseconds from start until the w x h box at (x, y) differs from before,
 * or the sprite stands at root point (rx, ry) when spriteSerial is not 0;
 * -1 after 5 s. */
static double untilShown(XImage* before, int x, int y, double start, int rx, int ry, unsigned long spriteSerial)
{
    while (nowMs() - start < 5000) {
        if (spriteSerial && spriteAt(rx, ry, spriteSerial))
            return nowMs() - start;
        XImage* now = grab(x, y, before->width, before->height);
        if (now) {
            int changed = differs(before, now);
            XDestroyImage(now);
            if (changed)
                return nowMs() - start;
        }
    }
    return -1;
}

static double pointerRun(int x, int y, unsigned long plainSerial)
{
    XImage* before = grab(x - 2, y - 2, 20, 20);
    if (!before)
        return -1;
    int rx, ry;
    toWindow(x, y, &rx, &ry);
    double start = nowMs();
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, rx, ry);
    XFlush(dpy);
    double result = untilShown(before, x - 2, y - 2, start, rx, ry, plainSerial);
    XDestroyImage(before);
    return result;
}

static void click(void)
{
    fakeButton(dpy, 1, True, 0);
    fakeButton(dpy, 1, False, 0);
    XFlush(dpy);
}

static void moveTo(int x, int y)
{
    int rx, ry;
    toWindow(x, y, &rx, &ry);
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, rx, ry);
    XFlush(dpy);
}

static int blackStill(void)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, win, &a))
        return 1;
    XImage* img = grab(0, 0, a.width, a.height);
    if (!img)
        return 1;
    int dark = 1;
    for (int y = 0; y < img->height && dark; y += 7)
        for (int x = 0; x < img->width && dark; x += 7)
            if ((XGetPixel(img, x, y) & 0xFFFFFF) > 0x101010)
                dark = 0;
    XDestroyImage(img);
    return dark;
}

/* Ended, or a zombie its parent has not reaped yet. */
static int ended(pid_t pid)
{
    char path[64], buf[256];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return 1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char* close = strrchr(buf, ')');
    return !close || close[1] == 0 || close[2] == 'Z' || close[2] == 'X';
}

static int ignoreErrors(Display* d, XErrorEvent* e)
{
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: latency_probe WINDOW pointer|click|quit ...\n");
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "latency_probe: no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    win = (Window)strtoul(argv[1], NULL, 0);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    fakeButton = xtst ? (FakeButton)dlsym(xtst, "XTestFakeButtonEvent") : NULL;
    int evBase, errBase;
    if (!XFixesQueryExtension(dpy, &evBase, &errBase)) {
        fprintf(stderr, "latency_probe: no XFixes\n");
        return 2;
    }
    const char* mode = argv[2];
    if (strcmp(mode, "pointer") == 0 && argc == 8) {
        int x1 = atoi(argv[3]), y1 = atoi(argv[4]), x2 = atoi(argv[5]), y2 = atoi(argv[6]);
        int runs = atoi(argv[7]);
        /* The serial of the cursor outside the window: the root's. */
        int rx, ry;
        toWindow(-5, -5, &rx, &ry);
        XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, rx < 0 ? 0 : rx, ry < 0 ? 0 : ry);
        XSync(dpy, False);
        pauseMs(300);
        XFixesCursorImage* c = XFixesGetCursorImage(dpy);
        unsigned long plain = c ? c->cursor_serial : 0;
        if (c)
            XFree(c);
        moveTo(x1, y1);
        pauseMs(400);
        for (int i = 0; i < runs; ++i) {
            int odd = i % 2 == 0;
            double ms = pointerRun(odd ? x2 : x1, odd ? y2 : y1, plain);
            printf("pointer %.1f\n", ms);
            fflush(stdout);
            pauseMs(250);
        }
        return 0;
    }
    if (!fakeButton) {
        fprintf(stderr, "latency_probe: no XTest\n");
        return 2;
    }
    if (strcmp(mode, "click") == 0 && argc == 5) {
        int x = atoi(argv[3]), y = atoi(argv[4]);
        moveTo(x, y);
        pauseMs(500);
        /* The square's part above and left of the point: the pointer's
         * picture hangs below and right of its hot spot. */
        XImage* before = grab(x - 16, y - 16, 12, 12);
        if (!before)
            return 1;
        double start = nowMs();
        click();
        double result = untilShown(before, x - 16, y - 16, start, 0, 0, 0);
        XDestroyImage(before);
        printf("click %.1f\n", result);
        return result < 0;
    }
    if (strcmp(mode, "quit") == 0 && argc == 6) {
        int x = atoi(argv[3]), y = atoi(argv[4]);
        pid_t pid = (pid_t)atoi(argv[5]);
        moveTo(x, y);
        pauseMs(300);
        double start = nowMs();
        click();
        double black = -1, gone = -1, hidden = -1;
        while (nowMs() - start < 30000) {
            if (ended(pid)) {
                gone = nowMs() - start;
                break;
            }
            XWindowAttributes a;
            if (hidden < 0 && (!XGetWindowAttributes(dpy, win, &a) || a.map_state != IsViewable))
                hidden = nowMs() - start;
            if (hidden >= 0) {
                pauseMs(5);
                continue;
            }
            if (black < 0 && nowMs() - start > 200 && blackStill())
                black = nowMs() - start;
            else if (black >= 0 && !blackStill())
                black = -1;
            pauseMs(5);
        }
        printf("quit black-from %.1f exit %.1f hidden %.1f\n", black, gone, hidden);
        return gone < 0;
    }
    fprintf(stderr, "latency_probe: bad arguments\n");
    return 2;
}
