/*
 * Splits a URL text in one pass inside the constructor: scheme, then authority, then the rest,
 * with the authority split again into host and port. A text that breaks a rule throws, so a
 * constructed object has its parts set. Nothing is percent-decoded.
 */
#include "ot/net/URL.h"

#include <cctype>

#include "ot/net/MalformedURLException.h"

namespace ot {
namespace net {

URL::URL(const std::string& text) : spec(text)
{
    const size_t colon = text.find("://");
    if (colon == std::string::npos || colon == 0)
        throw MalformedURLException("no protocol: " + text);
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool ok = i == 0 ? std::isalpha(c) : (std::isalnum(c) || c == '+' || c == '-' || c == '.');
        if (!ok)
            throw MalformedURLException("no protocol: " + text);
    }
    protocol = text.substr(0, colon);
    // Schemes ignore case, so "HTTP" and "http" compare equal afterwards.
    for (char& c : protocol)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    const size_t authorityStart = colon + 3;
    size_t authorityEnd = text.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = text.size();
    // Runs to the end of the text, so a fragment stays part of it.
    file = text.substr(authorityEnd);
    std::string authority = text.substr(authorityStart, authorityEnd - authorityStart);
    // User information is dropped up to the last '@'; only spec still holds it.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);

    std::string portText;
    // An IPv6 address has colons of its own, so the port is sought only after the ']'. The host
    // keeps its brackets.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            throw MalformedURLException("invalid host: " + text);
        host = authority.substr(0, close + 1);
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':')
                throw MalformedURLException("invalid host: " + text);
            portText = rest.substr(1);
        }
    } else {
        const size_t portColon = authority.rfind(':');
        if (portColon == std::string::npos) {
            host = authority;
        } else {
            host = authority.substr(0, portColon);
            portText = authority.substr(portColon + 1);
        }
    }
    // "host:" with nothing after the colon leaves the port at -1.
    if (!portText.empty()) {
        // Five digits keep value below 100000, so it cannot overflow before the range test.
        if (portText.size() > 5)
            throw MalformedURLException("invalid port: " + text);
        int value = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                throw MalformedURLException("invalid port: " + text);
            value = value * 10 + (c - '0');
        }
        if (value > 65535)
            throw MalformedURLException("invalid port: " + text);
        port = value;
    }
}

} // namespace net
} // namespace ot
