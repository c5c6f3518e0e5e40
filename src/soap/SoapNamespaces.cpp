// The namespace table of every SOAP context of the program.
#include "soap/soapH.h"
#include "soap/vorlane.nsmap"
