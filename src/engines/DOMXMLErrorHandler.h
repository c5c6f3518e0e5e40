#pragma once

#include <xercesc/dom/DOMErrorHandler.hpp>

namespace engines {

// Error handler of the XML serializer: logs what the library reports, of any
// severity, remembers it, and lets the library go on. Belongs to one write.
class DOMXMLErrorHandler : public xercesc::DOMErrorHandler {
public:
    DOMXMLErrorHandler() = default;
    ~DOMXMLErrorHandler() override;

    bool handleError(const xercesc::DOMError& domError) override;

    bool getSawErrors() const { return sawErrors; }
    void resetErrors() { sawErrors = false; }

private:
    bool sawErrors = false;
};

} // namespace engines
