/*
 * Converts text between UTF-8 strings and the UTF-16 strings of Xerces, and on top of that writes,
 * reads and compares DOM nodes. Values being written end in setAttribute, setNodeValue or the
 * XMLCh form of createChildElement, after toXML has made them storable. Values being read come
 * through getNodeValue and toString, and are then parsed as numbers or decoded from Base64. The
 * end of the code restricts what a parser accepts from a document. Xerces must have been
 * initialised before its strings, nodes or parsers are used.
 */
#include "engines/XMLHelper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include "ot/Base64.h"
#include "ot/io/FileIO.h"

namespace engines {

using namespace xercesc;

namespace {

String encodeBase64(const unsigned char* data, int length)
{
    // Tested before the cast, since a negative length would become a huge size_t.
    if (!data || length <= 0)
        return String();
    return ot::Base64::encode(data, static_cast<size_t>(length));
}

unsigned char* decodeBase64(const String& text, unsigned char* out, unsigned char* outEnd)
{
    // An empty or reversed range writes nothing and returns out, so the subtraction below is
    // always positive when it is cast to size_t.
    if (!out || outEnd <= out)
        return out;
    return out + ot::Base64::decode(text.data(), text.size(), out, static_cast<size_t>(outEnd - out));
}

// The library's string of a text for the life of one call.
class XStr {
public:
    explicit XStr(const String& s) : text(XMLHelper::toXML(s)) {}
    const XMLCh* get() const { return text.c_str(); }

private:
    // Owns the converted text, so a pointer from get() is valid only while this object lives; a
    // temporary XStr lasts until the end of the full statement that uses it.
    XMLHelper::XMLString text;
};

} // namespace

XMLHelper::XMLString XMLHelper::toXML(const String& sText)
{
    if (sText.empty())
        return XMLString();
    // ASCII is the same in both forms: no transcoder is made for it.
    auto plain = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control characters other than tab, line feed and carriage return fail here although they
        // are ASCII, so a text with byte 0x01 takes the slower path that replaces it.
        return u < 0x80 && (u >= 0x20 || u == '\t' || u == '\n' || u == '\r');
    };
    // Widening each char is the whole conversion here: "A" (0x41) becomes the single unit 0x0041.
    if (std::all_of(sText.begin(), sText.end(), plain))
        return XMLString(sText.begin(), sText.end());
    // What no XML file can hold would make the writer fail, or write a file
    // that its reader refuses.
    const String text = ot::io::replaceUnwritable(sText, '?');
    // The converter owns its buffer, so the result is copied out before it is destroyed. The
    // explicit lengths mean no terminator is searched for.
    TranscodeFromStr converted(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "UTF-8");
    return XMLString(converted.str(), converted.length());
}

String XMLHelper::toString(const XMLCh* text)
{
    if (!text || !*text)
        return String();
    size_t length = 0;
    // Stops at the terminator or at the first unit outside ASCII. "abc" stops at 3 on the
    // terminator and is copied directly; "né" stops at 1 on 0x00E9 and is transcoded from its
    // start.
    while (text[length] && text[length] < 0x80)
        ++length;
    if (!text[length])
        return String(text, text + length);
    try {
        TranscodeToStr converted(text, "UTF-8");
        return String(reinterpret_cast<const char*>(converted.str()), converted.length());
    } catch (...) {
        // Any exception ends here, so callers cannot tell a failed conversion from an empty text.
        return String();
    }
}

void XMLHelper::setAttribute(DOMElement* element, const String& sName, const String& sValue)
{
    element->setAttribute(XStr(sName).get(), XStr(sValue).get());
}

void XMLHelper::setAttributeChar(DOMElement* element, const String& sName, char cValue)
{
    // NUL cannot occur in XML, so it is stored as an empty value, which getNodeValueChar turns
    // back into NUL. A lone byte from 0x80 up is not valid UTF-8 and is stored as "?".
    setAttribute(element, sName, cValue == '\0' ? String() : String(1, cValue));
}

void XMLHelper::setAttributeInt(DOMElement* element, const String& sName, int dValue)
{
    setAttribute(element, sName, ::intToString(dValue));
}

void XMLHelper::setAttributeLong(DOMElement* element, const String& sName, long lValue)
{
    setAttribute(element, sName, std::to_string(lValue));
}

void XMLHelper::setAttributeBase64(DOMElement* element, const String& sName, const unsigned char* data, int length)
{
    setAttribute(element, sName, encodeBase64(data, length));
}

void XMLHelper::setAttributeBase64Ints(DOMElement* element, const String& sName, const int* data, int count)
{
    // With 4-byte ints, 3 values become 12 bytes and 16 Base64 characters. The bytes keep the
    // machine's order and int size, so a reader must share both. The product must fit in an int.
    setAttributeBase64(element, sName, reinterpret_cast<const unsigned char*>(data),
                       count * static_cast<int>(sizeof(int)));
}

DOMElement* XMLHelper::createChildElement(DOMDocument* document, DOMElement* parent, const XMLCh* name,
                                          const XMLCh* text)
{
    // The document owns the new element, and parent must belong to that same document, or
    // appendChild throws. An invalid name throws here, before parent has been changed.
    DOMElement* element = document->createElement(name);
    parent->appendChild(element);
    element->appendChild(document->createTextNode(text));
    return element;
}

DOMElement* XMLHelper::createChildElement(DOMDocument* document, DOMElement* parent, const String& sName,
                                          const String& sText)
{
    return createChildElement(document, parent, XStr(sName).get(), XStr(sText).get());
}

DOMElement* XMLHelper::createChildElement(DOMDocument* document, DOMElement* parent, const String& sName, int dValue)
{
    return createChildElement(document, parent, sName, ::intToString(dValue));
}

DOMElement* XMLHelper::createChildElementBase64(DOMDocument* document, DOMElement* parent, const String& sName,
                                                const unsigned char* data, int length)
{
    return createChildElement(document, parent, sName, encodeBase64(data, length));
}

DOMElement* XMLHelper::createChildElementBase64(DOMDocument* document, DOMElement* parent, const String& sName,
                                                const int* data, int count)
{
    return createChildElementBase64(document, parent, sName, reinterpret_cast<const unsigned char*>(data),
                                    count * static_cast<int>(sizeof(int)));
}

// Meant for attributes and text nodes: by the DOM standard, setting the node value of an element
// has no effect.
void XMLHelper::setNodeValue(DOMNode* node, const String& sValue) { node->setNodeValue(XStr(sValue).get()); }

XMLCh* XMLHelper::convert2Base64(const unsigned char* data, int length)
{
    // Allocated by the library, so that XMLString::release frees it.
    return xercesc::XMLString::replicate(toXML(encodeBase64(data, length)).c_str());
}

DOMNode* XMLHelper::findNode(const String& sName, DOMNodeList* nodes)
{
    if (!nodes)
        return nullptr;
    // Converted once, ahead of the loop, and not per node.
    XStr name(sName);
    for (XMLSize_t i = 0; i < nodes->getLength(); ++i) {
        DOMNode* node = nodes->item(i);
        // Compares the full qualified name, prefix included, and is case-sensitive. Only the nodes
        // in the list are tested, not their descendants.
        if (node && xercesc::XMLString::equals(node->getNodeName(), name.get()))
            return node;
    }
    return nullptr;
}

DOMNode* XMLHelper::findAttribute(const String& sName, DOMNamedNodeMap* attributes)
{
    if (!attributes)
        return nullptr;
    XStr name(sName);
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        DOMNode* node = attributes->item(i);
        if (node && xercesc::XMLString::equals(node->getNodeName(), name.get()))
            return node;
    }
    return nullptr;
}

String XMLHelper::getNodeName(DOMNode* node) { return toString(node->getNodeName()); }

String XMLHelper::getNodeValue(DOMNode* node)
{
    // Attributes and text nodes have a value of their own. An element's is null, so its text
    // content is taken instead: an element x holding 12 yields "12".
    const XMLCh* value = node->getNodeValue();
    if (!value)
        value = node->getTextContent();
    if (!value)
        throw utils::CException("Exception in XMLHelper::getNodeValue(), nodeValue is null, "
                                "node name:" +
                                getNodeName(node));
    return toString(value);
}

char XMLHelper::getNodeValueChar(DOMNode* node)
{
    String value = getNodeValue(node);
    // This is the first byte of the UTF-8 text, so a character outside ASCII yields only its
    // leading byte.
    return value.empty() ? '\0' : value[0];
}

// atoi reads a leading number and ignores the rest: "12px" gives 12, while "" and "abc" give 0.
// The number must fit in an int.
int XMLHelper::getIntValue(DOMNode* node) { return std::atoi(getNodeValue(node).c_str()); }

long XMLHelper::getLongValue(DOMNode* node) { return std::atol(getNodeValue(node).c_str()); }

void XMLHelper::getNodeValueBase64(DOMNode* node, unsigned char* out, unsigned char* outEnd, unsigned char** outNext)
{
    unsigned char* next = decodeBase64(getNodeValue(node), out, outEnd);
    if (outNext)
        *outNext = next;
}

void XMLHelper::getNodeValueFromBase642Bytes(const String& sName, DOMNodeList* nodes, unsigned char* data, int length)
{
    DOMNode* node = findNode(sName, nodes);
    if (!node)
        throw utils::CException("Exception in XMLHelper::getNodeValueFromBase642Bytes(), " + sName + " tag not found");
    // A negative length counts as 0, which gives an empty range that decodeBase64 leaves alone.
    // The end pointer is dropped; callers who need to know how much was decoded use
    // getNodeValueBase64.
    getNodeValueBase64(node, data, data + (length > 0 ? length : 0), nullptr);
}

void XMLHelper::getNodeValueFromBase642Bytes(const String& sName, DOMNodeList* nodes, int* data, int count)
{
    getNodeValueFromBase642Bytes(sName, nodes, reinterpret_cast<unsigned char*>(data),
                                 count * static_cast<int>(sizeof(int)));
}

int XMLHelper::getNodeValueInt(const String& sName, DOMNamedNodeMap* attributes)
{
    DOMNode* node = findAttribute(sName, attributes);
    // A missing attribute throws instead of returning 0, because 0 is a legitimate value.
    if (!node)
        throw utils::CException("Exception in XMLHelper::getNodeValueInt(..)");
    return getIntValue(node);
}

int XMLHelper::getNodeValueInt(const String& sName, DOMNodeList* nodes)
{
    DOMNode* node = findNode(sName, nodes);
    if (!node)
        throw utils::CException("Exception in XMLHelper::getNodeValueInt(..)");
    return getIntValue(node);
}

// Walks both trees in step, depth first, and returns at the first difference, checking name,
// attributes, text and child count before descending. Comments and processing instructions are
// ignored. The recursion goes as deep as the elements are nested.
String XMLHelper::treeDifference(DOMNode* a, DOMNode* b)
{
    if (!a || !b)
        return a == b ? String() : "a missing element";
    const String name = getNodeName(a);
    if (name != getNodeName(b))
        return "the element " + name;
    auto attributes = [](DOMNode* node) {
        std::map<String, String> values;
        DOMNamedNodeMap* map = node->getAttributes();
        // The map is null for nodes that are not elements. Collecting into a std::map sorts by
        // name, so the order in which attributes were written does not count.
        for (XMLSize_t i = 0; map && i < map->getLength(); ++i)
            values[getNodeName(map->item(i))] = getNodeValue(map->item(i));
        return values;
    };
    if (attributes(a) != attributes(b))
        return "the attributes of " + name;
    // Text as a reader takes it (empty text nodes are not written), and the
    // child elements in their order.
    auto parts = [](DOMNode* node, String& text, std::vector<DOMNode*>& children) {
        // All text directly under the node is joined, so "x" followed by a CDATA section "y"
        // equals "xy", and where text stands among the child elements is not compared. Whitespace
        // counts, so different indentation is a difference.
        for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
            const short type = child->getNodeType();
            if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE)
                text += toString(child->getNodeValue());
            else if (type == DOMNode::ELEMENT_NODE)
                children.push_back(child);
        }
    };
    String textA, textB;
    std::vector<DOMNode*> childrenA, childrenB;
    parts(a, textA, childrenA);
    parts(b, textB, childrenB);
    if (textA != textB)
        return "the text of " + name;
    // Must come before the loop, which indexes childrenB by the size of childrenA.
    if (childrenA.size() != childrenB.size())
        return "the children of " + name;
    for (size_t i = 0; i < childrenA.size(); ++i) {
        String difference = treeDifference(childrenA[i], childrenB[i]);
        if (!difference.empty())
            return difference;
    }
    return String();
}

void XMLHelper::secureParser(XercesDOMParser& parser)
{
    // Read-only once built, so one manager serves every parser and thread.
    static SecurityManager securityManager;
    // Initialising a function-local static runs the lambda exactly once, and other threads wait
    // for it, so no parser receives the manager before its limit is set.
    static const bool configured = [] {
        securityManager.setEntityExpansionLimit(1000);
        return true;
    }();
    (void)configured;
    parser.setLoadExternalDTD(false);
    // Turns off only the built-in lookup of external entities; an entity resolver installed on the
    // parser would still be asked.
    parser.setDisableDefaultEntityResolution(true);
    // Entity text goes straight into the tree as ordinary text, which treeDifference relies on,
    // since it does not look inside entity reference nodes.
    parser.setCreateEntityReferenceNodes(false);
    // The parser keeps just the pointer and does not take ownership, so the manager has to outlive
    // it; being static, it does.
    parser.setSecurityManager(&securityManager);
}

SecureDOMParser::SecureDOMParser()
{
    XMLHelper::secureParser(*this);
    // getScanner is protected in the Xerces parser, so this setting needs a subclass and cannot be
    // made in secureParser.
    getScanner()->setDisallowDTD(true);
}

} // namespace engines
