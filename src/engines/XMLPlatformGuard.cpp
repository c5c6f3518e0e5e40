/*
 * Starts the Xerces platform with the first guard and counts live guards; one mutex covers both
 * the count and the flag.
 */
#include "engines/XMLPlatformGuard.h"

#include <mutex>

#include <xercesc/util/PlatformUtils.hpp>

namespace engines {

namespace {
std::mutex platformMutex;
int guards = 0;
bool started = false;
} // namespace

XMLPlatformGuard::XMLPlatformGuard()
{
    std::lock_guard<std::mutex> lock(platformMutex);
    // Started before counting: if Initialize throws, no destructor runs, so the count must not
    // have risen.
    start();
    ++guards;
}

XMLPlatformGuard::~XMLPlatformGuard()
{
    std::lock_guard<std::mutex> lock(platformMutex);
    --guards;
}

// The caller must hold platformMutex, which is not recursive.
void XMLPlatformGuard::start()
{
    if (!started) {
        xercesc::XMLPlatformUtils::Initialize("en_US");
        started = true;
    }
}

void XMLPlatformGuard::shutdown()
{
    std::lock_guard<std::mutex> lock(platformMutex);
    if (started && guards == 0) {
        xercesc::XMLPlatformUtils::Terminate();
        started = false;
    }
}

bool XMLPlatformGuard::isStarted()
{
    std::lock_guard<std::mutex> lock(platformMutex);
    return started;
}

} // namespace engines
