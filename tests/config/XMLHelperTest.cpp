/*
 * Exercises the XML helper functions on small documents parsed from memory: reading nodes and
 * attributes, writing them back, Base64 in both directions, error reporting and the handling of
 * entities. ParsedText keeps the platform guard, the parser and the reporter together, so the node
 * pointers a test takes from it are valid only while that object lives. Tests that write start
 * from an empty root element, change it through the helpers and read the result back with
 * attribute().
 */
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include "LogCapture.h"
#include "engines/DOMTreeErrorReporter.h"
#include "engines/XMLHelper.h"
#include "engines/XMLPlatformGuard.h"

using namespace xercesc;
using engines::DOMTreeErrorReporter;

namespace {

// Parses a text the way the program's readers do.
class ParsedText {
public:
    explicit ParsedText(const std::string& text, bool secure = true)
    {
        // The handler has to be attached before parse(), because errors are reported while the
        // parser runs.
        parser.setErrorHandler(&reporter);
        if (secure)
            XMLHelper::secureParser(parser);
        // The source refers to the bytes of text, which outlives the parse. "memory" serves as the
        // document's system id and comes back as the file name in the reporter's log line.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                                 "memory");
        parser.parse(source);
    }
    // The parser keeps ownership of the document, so callers must not release it.
    DOMDocument* document() { return parser.getDocument(); }
    DOMElement* root() { return document()->getDocumentElement(); }
    bool sawErrors() const { return reporter.getSawErrors(); }

private:
    // Members are built in this order and destroyed in reverse. Xerces must be initialised before
    // a parser exists and stay so until it is gone, so the guard has to come first.
    engines::XMLPlatformGuard platform;
    XercesDOMParser parser;
    DOMTreeErrorReporter reporter;
};

// The DOM returns an empty string for an attribute that is not there, so a result of "" does not
// tell a missing attribute from an empty one.
String attribute(DOMElement* element, const char* name)
{
    return XMLHelper::toString(element->getAttribute(XMLHelper::toXML(name).c_str()));
}

} // namespace

TEST(XMLHelperTest, ReadsNodesAndValues)
{
    ParsedText xml("<r a=\"x\"><n>first</n><n>second</n><e/><num>12abc</num><w>abc</w></r>");
    DOMNodeList* children = xml.root()->getChildNodes();

    // There are two "n" children; getting "first" below shows that the search stops at the earlier
    // one.
    DOMNode* n = XMLHelper::findNode("n", children);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(XMLHelper::getNodeValue(n), "first");
    EXPECT_EQ(XMLHelper::findNode("missing", children), nullptr);
    EXPECT_EQ(XMLHelper::getNodeValue(XMLHelper::findNode("e", children)), "");
    // Conversion takes the leading digits and stops: "12abc" gives 12, and "abc", with no digit in
    // front, gives 0.
    EXPECT_EQ(XMLHelper::getIntValue(XMLHelper::findNode("num", children)), 12);
    EXPECT_EQ(XMLHelper::getIntValue(XMLHelper::findNode("w", children)), 0);
    EXPECT_EQ(XMLHelper::getNodeValueInt("num", children), 12);

    DOMNode* a = XMLHelper::findAttribute("a", xml.root()->getAttributes());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(XMLHelper::getNodeValue(a), "x");
    EXPECT_EQ(XMLHelper::getNodeValueChar(a), 'x');
    EXPECT_EQ(XMLHelper::findAttribute("b", xml.root()->getAttributes()), nullptr);

    try {
        // A missing attribute throws instead of giving 0, so it cannot be mistaken for a value
        // that converts to 0. The next line is reached only if nothing was thrown.
        XMLHelper::getNodeValueInt("b", xml.root()->getAttributes());
        ADD_FAILURE() << "no exception for a missing attribute";
    } catch (const utils::CException& e) {
        EXPECT_EQ(e.getReason(), "Exception in XMLHelper::getNodeValueInt(..)");
    }
}

TEST(XMLHelperTest, WritesAttributesAndChildren)
{
    ParsedText xml("<r/>");
    DOMElement* root = xml.root();
    XMLHelper::setAttributeChar(root, "c", 'X');
    XMLHelper::setAttributeChar(root, "nul", '\0');
    XMLHelper::setAttributeInt(root, "i", -7);
    XMLHelper::setAttributeLong(root, "l", 2147483647L);
    // One two-byte and one three-byte UTF-8 sequence, so a conversion that handles only single
    // bytes would fail here.
    XMLHelper::setAttribute(root, "utf8", "Zo\xC3\xAB \xE2\x82\xAC");
    EXPECT_EQ(attribute(root, "c"), "X");
    EXPECT_EQ(attribute(root, "nul"), "");
    EXPECT_EQ(attribute(root, "i"), "-7");
    EXPECT_EQ(attribute(root, "l"), "2147483647");
    // UTF-8 in, the same bytes out, whatever the process locale.
    EXPECT_EQ(attribute(root, "utf8"), "Zo\xC3\xAB \xE2\x82\xAC");

    DOMElement* child = XMLHelper::createChildElement(xml.document(), root, "engine", "text");
    EXPECT_EQ(root->getLastChild(), child);
    EXPECT_EQ(XMLHelper::getNodeName(child), "engine");
    EXPECT_EQ(XMLHelper::getNodeValue(child), "text");

    // The node found is the live attribute, not a copy: setting its value changes what the element
    // returns.
    DOMNode* attr = XMLHelper::findAttribute("i", root->getAttributes());
    XMLHelper::setNodeValue(attr, "15");
    EXPECT_EQ(attribute(root, "i"), "15");
}

TEST(XMLHelperTest, Base64FollowsTheGroupRules)
{
    ParsedText xml("<r/>");
    DOMElement* root = xml.root();
    const unsigned char three[] = {'M', 'a', 'n'};
    // The 24 bits of "Man" split into four groups of six, 19, 22, 5 and 46, which the Base64
    // alphabet writes as T, W, F and u without padding.
    XMLHelper::setAttributeBase64(root, "three", three, 3);
    XMLHelper::setAttributeBase64(root, "none", three, 0);
    // Eight one-bits fill one group of six (63, "/") and leave two, padded with zeros to 110000
    // (48, "w"); "==" completes the four characters.
    const unsigned char one[] = {0xFF};
    XMLHelper::setAttributeBase64(root, "one", one, 1);
    EXPECT_EQ(attribute(root, "three"), "TWFu");
    EXPECT_EQ(attribute(root, "none"), "");
    EXPECT_EQ(attribute(root, "one"), "/w==");

    // The caller owns the returned buffer and must give it back through the Xerces release
    // function, not delete[].
    XMLCh* converted = XMLHelper::convert2Base64(three, 3);
    EXPECT_EQ(XMLHelper::toString(converted), "TWFu");
    xercesc::XMLString::release(&converted);

    struct Case {
        const char* value;
        // Room offered to the decoder in bytes; the real array below is always 16 long.
        int buffer;
        std::string expected;
    };
    // A full group is written whole or not at all: with room for five, the second "TWFu" would
    // need a sixth byte, so only "Man" comes out.
    const Case cases[] = {
        {"TWFu", 2, ""},          // a group of three does not fit into two
        {"TWFu", 3, "Man"},
        {"TW\nF u", 3, "Man"},    // characters outside the alphabet are skipped
        {"TWE=TWFu", 8, "Ma"},    // decoding stops at the first "="
        {"/w==", 4, "\xFF"},
        {"TWFuTWFu", 5, "Man"},
    };
    for (const Case& c : cases) {
        XMLHelper::setAttribute(root, "v", c.value);
        DOMNode* node = XMLHelper::findAttribute("v", root->getAttributes());
        unsigned char buffer[16] = {0};
        // The decoder sets this one past the last byte written, so its distance from the buffer's
        // start is the decoded length, 0 if nothing fitted.
        unsigned char* next = nullptr;
        XMLHelper::getNodeValueBase64(node, buffer, buffer + c.buffer, &next);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), next - buffer), c.expected)
            << c.value << " into " << c.buffer;
    }

    XMLHelper::createChildElementBase64(xml.document(), root, "data", three, 3);
    unsigned char back[3] = {0};
    XMLHelper::getNodeValueFromBase642Bytes("data", root->getChildNodes(), back, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 3), "Man");
    EXPECT_THROW(XMLHelper::getNodeValueFromBase642Bytes("nodata", root->getChildNodes(), back, 3),
                 utils::CException);
}

TEST(XMLHelperTest, ReporterLogsErrorsWithTheirPlace)
{
    LogCapture log("engines.DOMTreeErrorReporter");
    // The unquoted value 1 is the sixth character of the third line, which gives the place
    // expected in the log.
    ParsedText broken("<r>\n<a/>\n<b x=1/></r>");
    EXPECT_TRUE(broken.sawErrors());
    ASSERT_EQ(log.count("Fatal Error at file: memory, line:3, column: 6"), 1)
        << (log.lines().empty() ? "" : log.lines()[0]);

    log.clear();
    ParsedText fine("<r><a/></r>");
    EXPECT_FALSE(fine.sawErrors());
    EXPECT_TRUE(log.lines().empty());

    DOMTreeErrorReporter reporter;
    reporter.error(SAXParseException(XMLHelper::toXML("m").c_str(), nullptr, nullptr, 1, 1));
    EXPECT_TRUE(reporter.getSawErrors());
    // The flag stays set until it is reset, so this must happen before the warning is tried;
    // otherwise the last check would see the earlier error.
    reporter.resetErrors();
    EXPECT_FALSE(reporter.getSawErrors());
    reporter.warning(SAXParseException(XMLHelper::toXML("w").c_str(), nullptr, nullptr, 1, 1));
    EXPECT_FALSE(reporter.getSawErrors());
}

TEST(XMLHelperTest, SecureParserExpandsNoExternalEntity)
{
    // The file must really exist, or its text would be absent from the result even if external
    // entities were read. The inner block closes the stream, so the text is on disk before
    // parsing.
    const std::string secretFile = "xmlhelper_secret.txt";
    {
        std::ofstream out(secretFile);
        out << "TOPSECRET";
    }
    ParsedText xml("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY s SYSTEM \"" + secretFile +
                   "\">]>\n<r>&s;</r>");
    // The parse may end without a root element; that counts as empty content.
    String content = xml.root() ? XMLHelper::toString(xml.root()->getTextContent()) : String();
    EXPECT_EQ(content.find("TOPSECRET"), std::string::npos);
    std::remove(secretFile.c_str());

    // Internal entities that multiply are cut off instead of eating memory.
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
    std::string prev = "a";
    // Each level refers ten times to the one before. "a" has 10 characters, e0 stands for 100, e1
    // for 1000, and e5 for ten million, from a text of well under a thousand bytes.
    for (int level = 0; level < 6; ++level) {
        std::string name = "e" + std::to_string(level);
        bomb += "<!ENTITY " + name + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&" + prev + ";";
        bomb += "\">";
        prev = name;
    }
    bomb += "]>\n<r>&" + prev + ";</r>";
    ParsedText expanded(bomb);
    EXPECT_TRUE(expanded.sawErrors());
}
