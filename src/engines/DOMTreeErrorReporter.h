#pragma once

#include <string>

#include <xercesc/sax/ErrorHandler.hpp>

namespace engines {

// Error handler of the XML parsers: logs errors and fatal errors and remembers
// that one happened, so the reader can treat the document as damaged.
// Warnings are neither logged nor counted. Belongs to one parse.
class DOMTreeErrorReporter : public xercesc::ErrorHandler {
public:
    DOMTreeErrorReporter() = default;
    ~DOMTreeErrorReporter() override;

    void warning(const xercesc::SAXParseException& e) override;
    void error(const xercesc::SAXParseException& e) override;
    void fatalError(const xercesc::SAXParseException& e) override;
    void resetErrors() override;

    bool getSawErrors() const { return sawErrors; }
    // The first error's line (0 when it named none) and message.
    long getFirstLine() const { return firstLine; }
    const std::string& getFirstMessage() const { return firstMessage; }

private:
    void note(const xercesc::SAXParseException& e);

    bool sawErrors = false;
    long firstLine = 0;
    std::string firstMessage;
};

} // namespace engines
