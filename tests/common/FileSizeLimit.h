#pragma once

#include <signal.h>
#include <sys/resource.h>

// Writes past limit bytes fail as on a full disk (EFBIG) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        previous = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = {limit, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previous);
    }

private:
    struct rlimit old;
    sighandler_t previous;
};
