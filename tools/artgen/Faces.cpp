#include "Modules.h"
namespace art { void addFaceJobs(Output&, Jobs&, const std::vector<std::string>&) {} }
