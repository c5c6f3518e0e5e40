/*
 * Signals a text that URL's constructor rejects; it derives from Exception directly, so
 * IOException handlers miss it.
 */
#pragma once

#include "ot/Exception.h"

namespace ot {
namespace net {

class MalformedURLException : public Exception {
public:
    explicit MalformedURLException(const String& sDescription) : Exception(sDescription) {}
    const char* getClassName() const override { return "ot::net::MalformedURLException"; }
};

} // namespace net
} // namespace ot
