#include "Modules.h"
namespace art { void addScreenJobs(Output&, Jobs&) {} }
