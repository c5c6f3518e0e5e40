// Linked into a tool, this sets up its logging before any other static
// set-up runs: those fetch their log categories, which would otherwise read
// log.properties from the working directory.
#include "utils/utils.h"

namespace {
struct ToolLogging {
    ToolLogging() { initToolLogging(); }
};
__attribute__((init_priority(101))) ToolLogging toolLogging;
} // namespace
