// The tests' plug-in engines run in the build's host program.
#include "engines/HostProcess.h"

namespace {

const bool hostSet = [] {
    engines::HostProcess::setProgram(VORLANE_ENGINE_HOST_PROGRAM);
    return true;
}();

} // namespace
