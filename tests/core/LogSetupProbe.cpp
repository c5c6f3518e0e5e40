// Logs one line per level, for the logging set-up tests that run it in a
// folder of their choice.
#include <log4cpp/Category.hh>

#include "utils/utils.h"

int main()
{
    log4cpp::Category& logger = getCategory("game.Probe");
    logger.debug("probe debug line");
    logger.info("probe info line");
    getCategory(ROOT_LOGGER_ID).error("probe error line");
    return 0;
}
