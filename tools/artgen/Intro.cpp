#include "Modules.h"
namespace art { void addIntroJobs(Output&, Jobs&) {} }
