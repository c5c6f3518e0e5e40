#pragma once

#include <string>

namespace ot {
namespace net {

// A URL of the form scheme://[user@]host[:port][/path]. A text without a
// scheme, or with a port that is not a number from 0 to 65535, throws
// MalformedURLException.
class URL {
public:
    explicit URL(const std::string& spec);

    std::string getProtocol() const { return protocol; }
    std::string getHost() const { return host; }
    // -1 when the URL names none.
    int getPort() const { return port; }
    // Path and query, "" when none.
    std::string getFile() const { return file; }
    std::string toString() const { return spec; }

private:
    std::string spec;
    std::string protocol;
    std::string host;
    int port = -1;
    std::string file;
};

} // namespace net
} // namespace ot
