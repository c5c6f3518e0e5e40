#include "Modules.h"
namespace art { void addWidgetJobs(Output&, Jobs&) {} }
