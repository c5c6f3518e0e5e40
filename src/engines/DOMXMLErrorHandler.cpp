/*
 * Logs each problem met while XML is written as two lines, the severity and then the place and
 * message, and sets a flag for the caller to read.
 */
#include "engines/DOMXMLErrorHandler.h"

#include <log4cpp/Category.hh>
#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMLocator.hpp>

#include "engines/XMLHelper.h"
#include "utils/utils.h"

namespace engines {

namespace {
log4cpp::Category& logger = getCategory("engines.DOMXMLErrorHandler");
}

DOMXMLErrorHandler::~DOMXMLErrorHandler() = default;

bool DOMXMLErrorHandler::handleError(const xercesc::DOMError& domError)
{
    // Warnings set the flag too, unlike in DOMTreeErrorReporter.
    sawErrors = true;
    switch (domError.getSeverity()) {
    case xercesc::DOMError::DOM_SEVERITY_WARNING: logger.error("Warning at file"); break;
    case xercesc::DOMError::DOM_SEVERITY_ERROR: logger.error("Error at file"); break;
    default: logger.error("Fatal Error at file"); break;
    }
    const xercesc::DOMLocator* location = domError.getLocation();
    String uri;
    long line = 0;
    long column = 0;
    // Without a location the line is still logged, with an empty name and zeros.
    if (location) {
        uri = XMLHelper::toString(location->getURI());
        line = static_cast<long>(location->getLineNumber());
        column = static_cast<long>(location->getColumnNumber());
    }
    logger.error(format("%s, line %ld, char %ld, Message: %s", uri.c_str(), line, column,
                        XMLHelper::toString(domError.getMessage()).c_str()));
    // True tells the serializer to go on, so only getSawErrors() shows the caller that something
    // went wrong.
    return true;
}

} // namespace engines
