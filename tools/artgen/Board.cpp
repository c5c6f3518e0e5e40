#include "Modules.h"
namespace art { void addBoardJobs(Output&, Jobs&) {} }
