#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

// The wire between DllEngine and its plug-in host (vorlane-engine-host): frames
// of a fixed header and a payload over two stream sockets. The call channel
// carries init, move, moveBack, load, store and release, one answered request
// at a time; the flag channel carries setStopped and setPaused (no answer) and
// isPauseSupported, which the host serves on a thread of its own while a call
// runs. The host opens with a HELLO frame on the call channel.
namespace engines {
namespace host {

enum Op : std::uint32_t {
    HELLO = 1,               // a: HELLO_LOADED or HELLO_NOT_LOADED, b: interface version, c: EXPORT_ bits;
                             // payload: the loader's error text when not loaded
    INIT = 2,                // a: init parameter, b: columns, c: rows; payload: sideX, sideO, empty, directory
    MOVE = 3,                // a: id, b: side, c: remaining ms; payload: the board; answer payload: the board
                             // as the plug-in left it, only when it changed it
    MOVE_BACK = 4,           // a: id
    LOAD = 5,                // a: id; payload: the player element as XML
    STORE = 6,               // a: id; payload: the player element as XML; answer payload: the element after
    RELEASE = 7,             // a: id
    SET_STOPPED = 8,         // a: id, b: flag; flag channel, no answer
    SET_PAUSED = 9,          // a: id, b: flag; flag channel, no answer
    IS_PAUSE_SUPPORTED = 10, // a: id; flag channel
};

// An answer's op is the request's; its a is one of these, b the export's result.
enum Status : std::int32_t { ANSWERED = 0, NO_EXPORT = 1, BAD_REQUEST = 2 };
enum HelloStatus : std::int32_t { HELLO_LOADED = 0, HELLO_NOT_LOADED = 1 };

// The exports the library has, as found when it was loaded.
enum ExportBit : std::int32_t {
    EXPORT_INIT = 1 << 0,
    EXPORT_MOVE = 1 << 1,
    EXPORT_RELEASE = 1 << 2,
    EXPORT_MOVE_BACK = 1 << 3,
    EXPORT_IS_PAUSE_SUPPORTED = 1 << 4,
    EXPORT_SET_PAUSED = 1 << 5,
    EXPORT_SET_STOPPED = 1 << 6,
    EXPORT_LOAD = 1 << 7,
    EXPORT_STORE = 1 << 8,
};

struct Header {
    std::uint32_t op = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::uint32_t size = 0; // bytes of payload after the header
};

// The host's descriptors of the two channels.
constexpr int CALL_FD = 3;
constexpr int FLAG_FD = 4;
// A larger payload is a broken peer.
constexpr std::uint32_t MAX_PAYLOAD = 64u << 20;

// Blocking whole frames, for the host; false when the peer is gone or the
// frame is malformed.
bool writeFrame(int fd, const Header& header, const std::string& payload);
bool readFrame(int fd, Header& header, std::string& payload);

// A player element crosses as XML text. The XML platform must be started.
std::string elementToXml(XERCES_CPP_NAMESPACE::DOMElement* element);

// The element of an XML text, in a document of its own.
class XmlElement {
public:
    XmlElement();
    ~XmlElement();
    // False when the text is no well-formed document.
    bool parse(const std::string& text);
    XERCES_CPP_NAMESPACE::DOMDocument* document() const;
    XERCES_CPP_NAMESPACE::DOMElement* element() const;
    // Makes target a copy of this element: its attributes and children.
    void copyInto(XERCES_CPP_NAMESPACE::DOMDocument* targetDocument, XERCES_CPP_NAMESPACE::DOMElement* target) const;

private:
    struct Parser;
    std::unique_ptr<Parser> parser;
};

} // namespace host
} // namespace engines
