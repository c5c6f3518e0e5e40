/*
 * Turns the callbacks of an XML parse into log lines and a result to read afterwards. error() and
 * fatalError() go through note(), which keeps the first problem, and then report(), which logs
 * each one.
 */
#include "engines/DOMTreeErrorReporter.h"

#include <log4cpp/Category.hh>
#include <xercesc/sax/SAXParseException.hpp>

#include "engines/XMLHelper.h"
#include "utils/utils.h"

namespace engines {

namespace {
log4cpp::Category& logger = getCategory("engines.DOMTreeErrorReporter");

void report(const char* fmt, const xercesc::SAXParseException& e)
{
    // The converted strings live until the whole statement ends, so the c_str() pointers hold
    // during format(); the casts match %ld.
    logger.error(format(fmt, XMLHelper::toString(e.getSystemId()).c_str(), static_cast<long>(e.getLineNumber()),
                        static_cast<long>(e.getColumnNumber()), XMLHelper::toString(e.getMessage()).c_str()));
}
} // namespace

DOMTreeErrorReporter::~DOMTreeErrorReporter() = default;

void DOMTreeErrorReporter::warning(const xercesc::SAXParseException&) {}

void DOMTreeErrorReporter::note(const xercesc::SAXParseException& e)
{
    // A later error is logged too, but must not replace the first one's line and message.
    if (!sawErrors) {
        firstLine = static_cast<long>(e.getLineNumber());
        firstMessage = XMLHelper::toString(e.getMessage());
    }
    sawErrors = true;
}

void DOMTreeErrorReporter::error(const xercesc::SAXParseException& e)
{
    note(e);
    report("Error at file: %s, line:%ld, column: %ld, Message: %s", e);
}

void DOMTreeErrorReporter::fatalError(const xercesc::SAXParseException& e)
{
    note(e);
    report("Fatal Error at file: %s, line:%ld, column: %ld, Message: %s", e);
}

void DOMTreeErrorReporter::resetErrors()
{
    sawErrors = false;
    firstLine = 0;
    firstMessage.clear();
}

} // namespace engines
