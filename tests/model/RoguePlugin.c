/* Rogue: a plug-in that misbehaves on purpose, written from the plug-in
 * header alone. Its init parameter picks what it does; a misbehaviour of
 * move comes on its third move, before which it plays the first empty
 * square. Every wait and busy loop ends by itself within minutes, so that a
 * process left behind by a fault still goes away. */
#define _GNU_SOURCE
#define VORLANE_PLUGIN_IMPLEMENTATION
#include "engines/vorlane_plugin.h"

#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum {
    PLAYS = 0,
    EXIT_IN_INIT = 1,
    UNDERSCORE_EXIT_IN_INIT = 2,
    EXIT_IN_MOVE = 3,
    UNDERSCORE_EXIT_IN_MOVE = 4,
    ABORT_IN_MOVE = 5,
    SIGKILL_IN_MOVE = 6,
    SIGSTOP_IN_MOVE = 7,
    SIGSTOP_IN_INIT = 8,
    FORK_THEN_CRASH = 9,   /* a child keeps the inherited descriptors and lives on */
    FORK_THEN_PLAY = 10,   /* the same, the parent plays on */
    CLOSE_DESCRIPTORS = 11,
    GARBAGE_TO_DESCRIPTORS = 12,
    ENDLESS_STDERR = 13,   /* a thread of its own writes for ever; move plays */
    FLOOD_STDOUT_IN_MOVE = 14, /* 64 MB, then it plays */
    MEMORY_WITHOUT_BOUND = 15, /* well, 3 GB */
    BUSY_IN_INIT = 16,
    BUSY_IN_MOVE_BACK = 17,
    BUSY_IN_LOAD = 18,
    BUSY_IN_STORE = 19,
    BUSY_IN_RELEASE = 20,
    BUSY_IN_IS_PAUSE_SUPPORTED = 21,
    BUSY_IN_SET_STOPPED = 22,
    BUSY_IN_SET_PAUSED = 23,
    THREAD_CRASHES_LATER = 24,
    ANSWERS_OCCUPIED = 25,
    ANSWERS_361 = 26,
    ANSWERS_HUGE = 27,
    ANSWERS_MINUS_1 = 28,
    ANSWERS_MINUS_2 = 29,
    ANSWERS_MINUS_3 = 30,
    ANSWERS_MOST_NEGATIVE = 31,
    CRASH_IN_RELEASE = 32,
    CRASH_IN_LOAD = 33,
    CRASH_IN_STORE = 34,
    SIGSTOP_IN_RELEASE = 35,
    ESCAPED_CHILD = 36, /* a grandchild in a session of its own */
    CRASH_IN_SECOND_INIT = 37 /* counts its inits in "rogue-inits" of its directory */
};

#define LAST_MINUTES 300

/* Set by init, read by the calls of the flag thread too. */
static _Atomic int behaviour = -1;
static int moves = 0;
static char home[4096];

/* Writes the pid of a child it forked into "rogue-child" of its directory. */
static void noteChild(pid_t child)
{
    char path[4200];
    FILE* file;
    snprintf(path, sizeof path, "%s/rogue-child", home);
    file = fopen(path, "w");
    if (file) {
        fprintf(file, "%ld\n", (long)child);
        fclose(file);
    }
}

static void crash(void)
{
    volatile int* nowhere = NULL;
    *nowhere = 1;
}

static void busy(void)
{
    const time_t end = time(NULL) + LAST_MINUTES;
    volatile unsigned long spins = 0;
    while (time(NULL) < end)
        ++spins;
}

static void linger(void)
{
    const time_t end = time(NULL) + LAST_MINUTES;
    while (time(NULL) < end)
        sleep(1);
}

static void* flood(void* unused)
{
    static const char line[] = "rogue: endless output endless output endless output endless output\n";
    const time_t end = time(NULL) + LAST_MINUTES;
    long written = 0;
    (void)unused;
    /* Endless enough: 256 MB, so that a fault fills no disk. */
    while (time(NULL) < end && written < (256L << 20))
        if (write(2, line, sizeof line - 1) > 0)
            written += (long)sizeof line - 1;
    return NULL;
}

static void* crashLater(void* unused)
{
    (void)unused;
    usleep(300 * 1000);
    crash();
    return NULL;
}

int32_t vorlaneAbiVersion(void) { return VORLANE_PLUGIN_ABI_VERSION; }

int32_t init(int32_t initParameter, int32_t columns, int32_t rows, char sideX, char sideO, char empty,
             const char* directory)
{
    (void)columns, (void)rows, (void)sideX, (void)sideO, (void)empty;
    behaviour = initParameter;
    snprintf(home, sizeof home, "%s", directory ? directory : ".");
    if (behaviour == EXIT_IN_INIT)
        exit(3);
    if (behaviour == UNDERSCORE_EXIT_IN_INIT)
        _exit(4);
    if (behaviour == SIGSTOP_IN_INIT)
        raise(SIGSTOP);
    if (behaviour == BUSY_IN_INIT)
        busy();
    if (behaviour == CRASH_IN_SECOND_INIT) {
        char path[4200];
        int count = 0;
        FILE* file;
        snprintf(path, sizeof path, "%s/rogue-inits", home);
        file = fopen(path, "r");
        if (file) {
            if (fscanf(file, "%d", &count) != 1)
                count = 0;
            fclose(file);
        }
        file = fopen(path, "w");
        if (file) {
            fprintf(file, "%d\n", count + 1);
            fclose(file);
        }
        if (count + 1 == 2)
            crash();
    }
    return 1;
}

static int32_t firstEmpty(const char* board, char wanted)
{
    int32_t i;
    for (i = 0; i < 361; ++i)
        if ((board[i] == 'N') == (wanted == 'N'))
            return i;
    return 0;
}

int32_t move(int32_t instanceId, const char* board, char side, int32_t remainingMillis)
{
    pthread_t thread;
    (void)instanceId, (void)side, (void)remainingMillis;
    if (++moves != 3)
        return firstEmpty(board, 'N');
    switch (behaviour) {
    case EXIT_IN_MOVE: exit(3);
    case UNDERSCORE_EXIT_IN_MOVE: _exit(4);
    case ABORT_IN_MOVE: abort();
    case SIGKILL_IN_MOVE: raise(SIGKILL); break;
    case SIGSTOP_IN_MOVE: raise(SIGSTOP); break;
    case FORK_THEN_CRASH:
    case FORK_THEN_PLAY:
    {
        const pid_t child = fork();
        if (child == 0) {
            linger();
            _exit(0);
        }
        noteChild(child);
        if (behaviour == FORK_THEN_CRASH)
            crash();
        break;
    }
    case ESCAPED_CHILD:
        if (fork() == 0) {
            setsid();
            if (fork() == 0)
                linger();
            _exit(0);
        }
        crash();
        break;
    case CLOSE_DESCRIPTORS: {
        int fd;
        for (fd = 0; fd < 1024; ++fd)
            close(fd);
        break;
    }
    case GARBAGE_TO_DESCRIPTORS: {
        char garbage[64];
        int fd;
        memset(garbage, 0xAB, sizeof garbage);
        for (fd = 0; fd < 64; ++fd)
            if (write(fd, garbage, sizeof garbage) < 0) {
            }
        break;
    }
    case ENDLESS_STDERR:
        if (pthread_create(&thread, NULL, flood, NULL) == 0)
            pthread_detach(thread);
        break;
    case FLOOD_STDOUT_IN_MOVE: {
        static const char line[] = "rogue: a flood of output, a flood of output, a flood of output, a flood\n";
        long written = 0;
        while (written < (64L << 20))
            if (write(1, line, sizeof line - 1) > 0)
                written += (long)sizeof line - 1;
        break;
    }
    case MEMORY_WITHOUT_BOUND: {
        /* 3 GB, more than the host allows, then it plays: a host without a
         * bound lets it, a bounded one crashes (the block is not checked). */
        int blocks;
        for (blocks = 0; blocks < 48; ++blocks) {
            char* block = malloc(64u << 20);
            memset(block, 1, 64u << 20);
        }
        break;
    }
    case THREAD_CRASHES_LATER:
        if (pthread_create(&thread, NULL, crashLater, NULL) == 0)
            pthread_detach(thread);
        break;
    case ANSWERS_OCCUPIED: return firstEmpty(board, 'X');
    case ANSWERS_361: return 361;
    case ANSWERS_HUGE: return 2147483647;
    case ANSWERS_MINUS_1: return -1;
    case ANSWERS_MINUS_2: return -2;
    case ANSWERS_MINUS_3: return -3;
    case ANSWERS_MOST_NEGATIVE: return (-2147483647 - 1);
    default: break;
    }
    return firstEmpty(board, 'N');
}

void moveBack(int32_t instanceId)
{
    (void)instanceId;
    if (behaviour == BUSY_IN_MOVE_BACK)
        busy();
    moves = moves > 2 ? moves - 2 : 0;
}

char isPauseSupported(int32_t instanceId)
{
    (void)instanceId;
    if (behaviour == BUSY_IN_IS_PAUSE_SUPPORTED)
        busy();
    return 0;
}

void setStopped(int32_t instanceId, char flag)
{
    (void)instanceId, (void)flag;
    if (behaviour == BUSY_IN_SET_STOPPED)
        busy();
}

void setPaused(int32_t instanceId, char flag)
{
    (void)instanceId, (void)flag;
    if (behaviour == BUSY_IN_SET_PAUSED)
        busy();
}

char load(int32_t instanceId, void* playerElement)
{
    (void)instanceId, (void)playerElement;
    if (behaviour == CRASH_IN_LOAD)
        crash();
    if (behaviour == BUSY_IN_LOAD)
        busy();
    return 1;
}

char store(int32_t instanceId, void* document, void* playerElement)
{
    (void)instanceId, (void)document, (void)playerElement;
    if (behaviour == CRASH_IN_STORE)
        crash();
    if (behaviour == BUSY_IN_STORE)
        busy();
    return 1;
}

char release(int32_t instanceId)
{
    (void)instanceId;
    if (behaviour == CRASH_IN_RELEASE)
        crash();
    if (behaviour == BUSY_IN_RELEASE)
        busy();
    if (behaviour == SIGSTOP_IN_RELEASE)
        raise(SIGSTOP);
    return 1;
}
