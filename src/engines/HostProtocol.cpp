/*
 * Moves frames over a socket, each a Header followed by header.size payload bytes, and turns DOM
 * elements into text and back. writeFrame and readFrame block until the whole frame has moved or
 * the peer has gone, with no time limit of their own. elementToXml makes the text; XmlElement
 * parses such text, keeps the document and can copy its root into an element of another document,
 * for which parse must have succeeded first.
 */
#include "engines/HostProtocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>

#include "engines/XMLHelper.h"

namespace engines {
namespace host {

namespace {

// Moves all size bytes with send or recv, again after a signal; false when
// the peer has gone or the call failed.
template <typename Data, typename Transfer>
bool transferAll(Data* data, size_t size, Transfer transfer)
{
    while (size > 0) {
        const ssize_t n = transfer(data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A recv of 0 is the peer's orderly end, so a frame cut short fails here. A size of 0
        // never gets this far and succeeds.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const char* data, size_t size)
{
    // MSG_NOSIGNAL makes a vanished peer a false result instead of a SIGPIPE.
    return transferAll(data, size, [fd](const char* d, size_t n) { return ::send(fd, d, n, MSG_NOSIGNAL); });
}

bool readAll(int fd, char* data, size_t size)
{
    return transferAll(data, size, [fd](char* d, size_t n) { return ::recv(fd, d, n, 0); });
}

} // namespace

bool writeFrame(int fd, const Header& header, const std::string& payload)
{
    Header h = header;
    h.size = static_cast<std::uint32_t>(payload.size());
    std::string frame(sizeof h + payload.size(), '\0');
    std::memcpy(&frame[0], &h, sizeof h);
    if (!payload.empty())
        std::memcpy(&frame[sizeof h], payload.data(), payload.size());
    return writeAll(fd, frame.data(), frame.size());
}

bool readFrame(int fd, Header& header, std::string& payload)
{
    // The size is checked before it is used to allocate the payload.
    if (!readAll(fd, reinterpret_cast<char*>(&header), sizeof header) || header.size > MAX_PAYLOAD)
        return false;
    payload.assign(header.size, '\0');
    return header.size == 0 || readAll(fd, &payload[0], header.size);
}

std::string elementToXml(xercesc::DOMElement* element)
{
    if (!element)
        return std::string();
    static const XMLCh ls[] = {'L', 'S', 0};
    xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(ls);
    xercesc::DOMLSSerializer* serializer = implementation->createLSSerializer();
    XMLCh* text = serializer->writeToString(element);
    // Copied first, because the serializer's text must be handed back to Xerces with release.
    const std::string result = XMLHelper::toString(text);
    xercesc::XMLString::release(&text);
    serializer->release();
    return result;
}

struct XmlElement::Parser {
    // Owns the parsed document, so pointers from document() and element() do not outlive the
    // XmlElement.
    SecureDOMParser parser;
};

XmlElement::XmlElement() : parser(new Parser()) {}

XmlElement::~XmlElement() = default;

bool XmlElement::parse(const std::string& text)
{
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "element");
    try {
        parser->parser.parse(source);
    } catch (...) {
        return false;
    }
    // Errors that Xerces can recover from may only be counted, not thrown, so the count is checked
    // too.
    return parser->parser.getErrorCount() == 0 && element() != nullptr;
}

xercesc::DOMDocument* XmlElement::document() const { return parser->parser.getDocument(); }

xercesc::DOMElement* XmlElement::element() const
{
    xercesc::DOMDocument* d = document();
    return d ? d->getDocumentElement() : nullptr;
}

void XmlElement::copyInto(xercesc::DOMDocument* targetDocument, xercesc::DOMElement* target) const
{
    xercesc::DOMElement* source = element();
    if (!source || !target || !targetDocument)
        return;
    // removeChild only detaches the node; release gives it back to its document.
    while (xercesc::DOMNode* child = target->getFirstChild())
        target->removeChild(child)->release();
    xercesc::DOMNamedNodeMap* old = target->getAttributes();
    // The map is live and shrinks with each removal, so item(0) is the next one; a rising index
    // would skip every second attribute.
    while (old->getLength() > 0)
        target->removeAttributeNode(static_cast<xercesc::DOMAttr*>(old->item(0)))->release();
    xercesc::DOMNamedNodeMap* attributes = source->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
        target->setAttribute(attributes->item(i)->getNodeName(), attributes->item(i)->getNodeValue());
    // A node belongs to its document and cannot be appended to another, hence the deep import; the
    // source stays whole.
    for (xercesc::DOMNode* child = source->getFirstChild(); child; child = child->getNextSibling())
        target->appendChild(targetDocument->importNode(child, true));
}

} // namespace host
} // namespace engines
