#pragma once

#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include "utils/utils.h"

namespace engines {

// Static helpers between the program's texts and the XML library's DOM: set
// attributes, create child elements, find nodes and read their values,
// Base64 and numbers. Texts cross to and from the library as UTF-8 whatever
// the locale. Stateless, so usable from any thread.
class XMLHelper {
public:
    typedef std::basic_string<XMLCh> XMLString;

    // ---- conversions -------------------------------------------------------
    // UTF-8 to the library's form; a byte that is not UTF-8 and a character
    // that XML cannot hold become "?".
    static XMLString toXML(const String& sText);
    // The library's form to UTF-8; "" for null or for text that cannot be
    // converted (error reporters rely on this never throwing).
    static String toString(const XMLCh* text);

    // ---- writing -----------------------------------------------------------
    static void setAttribute(xercesc::DOMElement* element, const String& sName, const String& sValue);
    // The one-character text of cValue; "" for NUL.
    static void setAttributeChar(xercesc::DOMElement* element, const String& sName, char cValue);
    static void setAttributeInt(xercesc::DOMElement* element, const String& sName, int dValue);
    static void setAttributeLong(xercesc::DOMElement* element, const String& sName, long lValue);
    static void setAttributeBase64(xercesc::DOMElement* element, const String& sName, const unsigned char* data,
                                   int length);
    // The ints' bytes in memory order.
    static void setAttributeBase64Ints(xercesc::DOMElement* element, const String& sName, const int* data, int count);

    // Appends a new element holding one text node to parent; returns it.
    static xercesc::DOMElement* createChildElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                                   const String& sName, const String& sText);
    static xercesc::DOMElement* createChildElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                                   const XMLCh* name, const XMLCh* text);
    static xercesc::DOMElement* createChildElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                                   const String& sName, int dValue);
    static xercesc::DOMElement* createChildElementBase64(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                                         const String& sName, const unsigned char* data, int length);
    static xercesc::DOMElement* createChildElementBase64(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                                         const String& sName, const int* data, int count);

    // Changes the value of a node (an existing attribute).
    static void setNodeValue(xercesc::DOMNode* node, const String& sValue);

    // The Base64 text of the bytes in the library's form; the caller releases
    // it with xercesc::XMLString::release.
    static XMLCh* convert2Base64(const unsigned char* data, int length);

    // ---- reading -----------------------------------------------------------
    // The first node of the list whose name is sName; null when none.
    static xercesc::DOMNode* findNode(const String& sName, xercesc::DOMNodeList* nodes);
    // The first attribute of the map whose name is sName; null when none.
    static xercesc::DOMNode* findAttribute(const String& sName, xercesc::DOMNamedNodeMap* attributes);
    static String getNodeName(xercesc::DOMNode* node);
    // The node's value, else its text content; throws utils::CException when
    // both are null.
    static String getNodeValue(xercesc::DOMNode* node);
    // First character of the value, NUL when empty.
    static char getNodeValueChar(xercesc::DOMNode* node);
    static int getIntValue(xercesc::DOMNode* node);
    static long getLongValue(xercesc::DOMNode* node);
    // Decodes the Base64 value into [out, outEnd) and sets *outNext behind the
    // last byte written. Skips characters outside the alphabet, stops at the
    // first "=" and before a group that would not fit.
    static void getNodeValueBase64(xercesc::DOMNode* node, unsigned char* out, unsigned char* outEnd,
                                   unsigned char** outNext);
    // findNode, then the Base64 value into length bytes; throws when absent.
    static void getNodeValueFromBase642Bytes(const String& sName, xercesc::DOMNodeList* nodes, unsigned char* data,
                                             int length);
    static void getNodeValueFromBase642Bytes(const String& sName, xercesc::DOMNodeList* nodes, int* data, int count);
    static int getNodeValueInt(const String& sName, xercesc::DOMNamedNodeMap* attributes);
    static int getNodeValueInt(const String& sName, xercesc::DOMNodeList* nodes);

    // ---- comparing -----------------------------------------------------------
    // "" when both elements hold the same: name, attributes, text and child
    // elements alike, as a reader sees them; else where they first differ.
    static String treeDifference(xercesc::DOMNode* a, xercesc::DOMNode* b);

    // ---- parsing outside input safely --------------------------------------
    // Refuses external DTDs and external entities and bounds entity expansion.
    static void secureParser(xercesc::XercesDOMParser& parser);

private:
    XMLHelper() = delete;
};

// The parser of every XML file the program reads. Besides secureParser's
// settings it refuses a DOCTYPE as a fatal error the moment the scanner meets
// it, so no declaration is read and no entity expanded; the files the
// program writes never have one.
class SecureDOMParser : public xercesc::XercesDOMParser {
public:
    SecureDOMParser();
};

} // namespace engines

using engines::XMLHelper;
