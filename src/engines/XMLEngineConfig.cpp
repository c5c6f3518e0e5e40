#include "engines/XMLEngineConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include <log4cpp/Category.hh>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "engines/DOMTreeErrorReporter.h"
#include "engines/DOMXMLErrorHandler.h"
#include "engines/XMLHelper.h"
#include "engines/XMLPlatformGuard.h"
#include "game/GameEngineInfo.h"
#include "game/Properties.h"
#include "game/ResourceBundle.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "ot/AutoLock.h"
#include "ot/Exception.h"
#include "ot/StringUtils.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"
#include "ot/io/FileNotFoundException.h"
#include "ot/io/IOException.h"
#include "ot/io/ReadFailure.h"
#include "ot/io/WriteException.h"

namespace engines {

using namespace xercesc;
using game::GameConfig;
using game::GameEngineInfo;
using game::Properties;

namespace {

log4cpp::Category& logger = getCategory("engines.XMLEngineConfig");

// The names of the engine attributes the files store: 0 to 13 of the
// attribute table (the file itself, 14, is never stored).
const INT STORED_ATTRIBUTES = game::ATTRIBUTE_ENGINES_URL;

// Attributes of a new element, by type; every type gets the common six, so
// an element is always found again by its name.
const INT COMMON_ATTRIBUTES[] = {game::ATTRIBUTE_NAME, game::ATTRIBUTE_DESCRIPTION, game::ATTRIBUTE_SORT,
                                 game::ATTRIBUTE_HASH, game::ATTRIBUTE_RATING,      game::ATTRIBUTE_TYPE};
const INT REMOTE_ATTRIBUTES[] = {game::ATTRIBUTE_PORT,        game::ATTRIBUTE_SERVER,
                                 game::ATTRIBUTE_REMOTE_NAME, game::ATTRIBUTE_REMOTE_DESCRIPTION,
                                 game::ATTRIBUTE_REMOTE_SORT, game::ATTRIBUTE_ADDRESS};
const INT DLL_ATTRIBUTES[] = {game::ATTRIBUTE_DLL_NAME, game::ATTRIBUTE_DLL_INIT_PARAMETER};

const char* const SLOT_KEYS[graphics::Face::NUMBER_OF_ANIMATIONS] = {"normal", "win", "lose", "mouseover"};
const char* const SLOT_TYPES[graphics::Face::NUMBER_OF_ANIMATIONS] = {"NORMAL", "WIN", "LOSE", "MOUSEOVER"};

struct X {
    explicit X(const String& s) : text(XMLHelper::toXML(s)) {}
    operator const XMLCh*() const { return text.c_str(); }
    XMLHelper::XMLString text;
};

template <class T>
struct Releaser {
    void operator()(T* p) const
    {
        if (p)
            p->release();
    }
};

bool isElement(DOMNode* node, const char* name)
{
    return node && node->getNodeType() == DOMNode::ELEMENT_NODE && XMLHelper::getNodeName(node) == name;
}

String attributeText(DOMElement* element, const char* name)
{
    DOMNode* attribute = XMLHelper::findAttribute(name, element->getAttributes());
    return attribute ? XMLHelper::getNodeValue(attribute) : String();
}

// The name by which an element is found: read trimmed, as the reader takes it.
String elementName(DOMElement* element) { return ot::StringUtils::trim(attributeText(element, "name")); }

bool hasAttribute(DOMElement* element, const char* name)
{
    return XMLHelper::findAttribute(name, element->getAttributes()) != nullptr;
}

DOMElement* firstChildElement(DOMNode* parent, const char* name)
{
    for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling())
        if (isElement(child, name))
            return static_cast<DOMElement*>(child);
    return nullptr;
}

bool isInt32(const String& text)
{
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size() || text.size() - i > 10)
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    long long value = std::stoll(text);
    return value >= INT32_MIN && value <= INT32_MAX;
}

// The first attribute of an "engine" element whose value the program cannot
// hold as it stands, or its missing or blank name, as "name=value"; "" when
// every value is sound. Such an
// element is skipped when reading and kept as it is when writing, so that a
// value never comes back changed (a garbage type as a person, a number past
// the range wrapped round).
String refusedAttribute(DOMElement* element)
{
    // Found by its name only: a nameless one would be written anew beside
    // itself at every write.
    if (elementName(element).empty())
        return "name=" + attributeText(element, "name");
    const char* const numbers[] = {"type", "rating", "hash", "port", "dll_init_parameter"};
    for (const char* name : numbers)
        if (hasAttribute(element, name) && !isInt32(attributeText(element, name)))
            return String(name) + "=" + attributeText(element, name);
    if (hasAttribute(element, "sort") &&
        GameConfig::parseSort(attributeText(element, "sort")) == game::ENGINE_SORT_NONE)
        return "sort=" + attributeText(element, "sort");
    return String();
}

// A named "engine" element the reader took, so one the merge may change or
// remove; refused ones stay as they are.
bool isKeptEngine(DOMNode* node)
{
    return isElement(node, "engine") && hasAttribute(static_cast<DOMElement*>(node), "name") &&
           refusedAttribute(static_cast<DOMElement*>(node)).empty();
}

// 0..3 for "NORMAL", "WIN", "LOSE", "MOUSEOVER"; -1 for anything else.
int slotOfType(const String& type)
{
    for (int slot = 0; slot < graphics::Face::NUMBER_OF_ANIMATIONS; ++slot)
        if (type == SLOT_TYPES[slot])
            return slot;
    return -1;
}

// Both readers and the writer parse alike: the writer must accept every file
// the reader accepted, or the catalogue's changes would silently never reach
// that file.
std::unique_ptr<XercesDOMParser> createParser(DOMTreeErrorReporter& reporter)
{
    std::unique_ptr<XercesDOMParser> parser(new SecureDOMParser());
    parser->setValidationScheme(XercesDOMParser::Val_Auto);
    parser->setDoNamespaces(false);
    parser->setDoSchema(false);
    parser->setValidationSchemaFullChecking(false);
    parser->setCreateEntityReferenceNodes(false);
    parser->setHandleMultipleImports(true);
    parser->setErrorHandler(&reporter);
    reporter.resetErrors();
    return parser;
}

// Read by the program, without blocking and only when a regular file (a FIFO
// in its place must not hold up the start), then parsed from memory.
void parseFile(XercesDOMParser& parser, const String& fileURL, ot::io::ReadFailure* failure = nullptr)
{
    std::string bytes;
    try {
        bytes = ot::io::readFile(fileURL);
    } catch (const ot::io::FileNotFoundException& e) {
        if (failure)
            failure->missing();
        throw utils::CException(e.getDescription());
    } catch (const ot::io::IOException& e) {
        if (failure)
            failure->unreadable(ot::io::causeOf(e.getDescription(), fileURL));
        throw utils::CException(e.getDescription());
    }
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                             X(ot::io::replaceInvalidUtf8(fileURL, '?')));
    parser.parse(source);
}

String domExceptionText(const DOMException& e)
{
    XMLCh buffer[2048];
    if (DOMImplementation::loadDOMExceptionMsg(e.code, buffer, 2047))
        return XMLHelper::toString(buffer);
    return String();
}

// Parses fileURL and hands its document (null when there is none) to read,
// logging whatever fails on the way for caller. False when anything failed;
// failure, when given, then says why.
template <class Read>
bool readDocument(const String& fileURL, const char* caller, Read read, ot::io::ReadFailure* failure = nullptr)
{
    bool failed = false;
    ot::io::ReadFailure why;
    DOMTreeErrorReporter reporter;
    {
        std::unique_ptr<XercesDOMParser> parser = createParser(reporter);
        try {
            parseFile(*parser, fileURL, &why);
            read(parser->getDocument());
        } catch (const XMLException& e) {
            logger.error(format("Error during parsing, file: %s,Exception message is: %s", fileURL.c_str(),
                                XMLHelper::toString(e.getMessage()).c_str()));
            why.damaged(0, XMLHelper::toString(e.getMessage()));
            failed = true;
        } catch (const DOMException& e) {
            logger.error(format("DOM Error during parsing, file: %s,DOMException message is: %d", fileURL.c_str(),
                                static_cast<int>(e.code)));
            String text = domExceptionText(e);
            if (!text.empty())
                logger.error(format("Message is %s", text.c_str()));
            failed = true;
        } catch (const utils::CException& e) {
            logger.error(format("CException in XMLEngineConfig::%s during parsing, file: %s, "
                                "reason: %s",
                                caller, fileURL.c_str(), e.toString().c_str()));
            failed = true;
        } catch (...) {
            logger.error(format("Caught unknown exception in XMLEngineConfig::%s during parsing, "
                                "file: %s",
                                caller, fileURL.c_str()));
            failed = true;
        }
    }
    if (reporter.getSawErrors()) {
        logger.error("Errors occurred, no output available");
        failed = true;
        // The parser's first complaint with its line says more than what it threw after.
        if (why.kind == ot::io::ReadFailure::NONE || why.kind == ot::io::ReadFailure::DAMAGED)
            why.damaged(reporter.getFirstLine(), reporter.getFirstMessage());
    }
    if (failed && why.kind == ot::io::ReadFailure::NONE)
        why.damaged(0, String());
    if (failure)
        *failure = failed ? why : ot::io::ReadFailure();
    return !failed;
}

// Sets a value that differs: setting one replaces the attribute's text, and
// most of a merge's values are the file's own.
void setChanged(DOMNode* node, const String& value)
{
    const XMLCh* current = node->getNodeValue();
    if (current && XMLString::equals(current, X(value)))
        return;
    XMLHelper::setNodeValue(node, value);
}

// A player of the file being written: the catalogue's own and the copy the
// merge reads.
struct Stored {
    ot::RefPtr<GameEngineInfo> original;
    ot::RefPtr<GameEngineInfo> copy;
};

// The elements of that name in document order. Read from the live list
// once, in order: its length, and an item before the last one asked for,
// walk the document from its start.
std::vector<DOMElement*> elementsByTagName(DOMDocument* document, const char* name)
{
    std::vector<DOMElement*> elements;
    if (!document)
        return elements;
    DOMNodeList* list = document->getElementsByTagName(X(name));
    const XMLSize_t length = list->getLength();
    elements.reserve(length);
    for (XMLSize_t i = 0; i < length; ++i)
        elements.push_back(static_cast<DOMElement*>(list->item(i)));
    return elements;
}

// The named "engine" elements anywhere in the document that the merge may
// change, by name and then document order: the first of a name is the one a
// player of that name updates. Kept up to date as the merge changes and adds
// elements, so that it finds what a walk of the document would find.
class EngineIndex {
public:
    explicit EngineIndex(DOMDocument* document)
    {
        for (DOMElement* element : elementsByTagName(document, "engine"))
            add(element);
    }

    DOMElement* find(const String& name) const
    {
        auto it = byName.find(name);
        return it == byName.end() || it->second.empty() ? nullptr : it->second.begin()->second;
    }

    // A new element, after every one the index holds.
    void add(DOMElement* element)
    {
        const size_t position = positions.size();
        positions[element] = position;
        insert(element);
    }

    // element, found under name, has been changed.
    void changed(DOMElement* element, const String& name)
    {
        auto it = byName.find(name);
        if (it != byName.end())
            it->second.erase(positions[element]);
        insert(element);
    }

private:
    void insert(DOMElement* element)
    {
        if (hasAttribute(element, "name") && refusedAttribute(element).empty())
            byName[elementName(element)].emplace(positions[element], element);
    }

    std::map<String, std::map<size_t, DOMElement*>> byName;
    std::unordered_map<DOMElement*, size_t> positions;
};

// Every "engine" element of the document, in document order, with the
// refused value that makes the reader skip it ("" for one it takes).
template <class Take>
void forEachEngine(DOMDocument* document, Take take)
{
    for (DOMElement* element : elementsByTagName(document, "engine"))
        take(element, refusedAttribute(element));
}

} // namespace

// ---- reading --------------------------------------------------------------------

INT XMLEngineConfig::initializeAll(const String& fileURL, game::GameEngineInfoMap& map, ot::io::ReadFailure* failure)
{
    if (failure)
        *failure = ot::io::ReadFailure();
    if (!ot::io::File(fileURL).exists()) {
        if (failure)
            failure->missing();
        return RESULT_FAILED;
    }
    std::unique_ptr<XMLPlatformGuard> platform;
    try {
        platform.reset(new XMLPlatformGuard());
    } catch (const XMLException& e) {
        logger.error(format("Error during initialization! : %s", XMLHelper::toString(e.getMessage()).c_str()));
        return RESULT_PLATFORM_FAILED;
    }

    bool read = readDocument(
        fileURL, "initializeAll()",
        [&](DOMDocument* document) {
            forEachEngine(document, [&](DOMElement* element, const String& refused) {
                if (!refused.empty()) {
                    logger.error(format("Error in XMLEngineConfig::initializeAll(String fileURL, "
                                        "GameEngineInfoMap map), file: %s, engine: %s, refused "
                                        "value %s, the engine is skipped",
                                        fileURL.c_str(), elementName(element).c_str(), refused.c_str()));
                    GameConfig::noteRefusedPlayer(elementName(element), fileURL, refused);
                    return;
                }
                ot::RefPtr<Properties> properties = readEngineElement(element, fileURL);
                ot::RefPtr<GameEngineInfo> info = GameConfig::createGameEngineInfo("", properties);
                map[info->getUniqueId()] = info;
            });
        },
        failure);
    return read ? RESULT_OK : RESULT_FAILED;
}

std::vector<std::map<String, String>> XMLEngineConfig::readableEngines(DOMDocument* document, const String& fileURL)
{
    std::vector<std::map<String, String>> engines;
    forEachEngine(document, [&](DOMElement* element, const String& refused) {
        std::map<String, String> values;
        if (!refused.empty()) {
            values["refused"] = refused;
        } else {
            ot::RefPtr<Properties> properties = readEngineElement(element, fileURL);
            std::vector<String> keys;
            properties->getKeys("", keys);
            for (const String& key : keys)
                values[key] = properties->getString(key, "");
        }
        engines.push_back(values);
    });
    return engines;
}

ot::RefPtr<Properties> XMLEngineConfig::readEngineElement(DOMElement* element, const String& enginesURL)
{
    ot::RefPtr<Properties> properties(new Properties());
    properties->setString(GameEngineInfo::getAttributeKey(game::ATTRIBUTE_ENGINES_URL), enginesURL);
    DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        DOMNode* attribute = attributes->item(i);
        INT index = GameEngineInfo::getAttributeIndex(XMLHelper::getNodeName(attribute));
        if (index >= 0 && index < STORED_ATTRIBUTES)
            properties->setString(GameEngineInfo::getAttributeKey(index), XMLHelper::getNodeValue(attribute));
    }
    DOMElement* face = firstChildElement(element, "face");
    if (face)
        readFaceElement(face, properties);
    return properties;
}

void XMLEngineConfig::readFaceElement(DOMNode* face, const ot::RefPtr<Properties>& properties)
{
    DOMNamedNodeMap* attributes = face->getAttributes();
    for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        DOMNode* attribute = attributes->item(i);
        String name = XMLHelper::getNodeName(attribute);
        if (name == "name")
            properties->setString("face_name", XMLHelper::getNodeValue(attribute));
        else if (name == "description")
            properties->setString("face_description", XMLHelper::getNodeValue(attribute));
    }
    for (DOMNode* child = face->getFirstChild(); child; child = child->getNextSibling()) {
        if (!isElement(child, "animation"))
            continue;
        DOMElement* animation = static_cast<DOMElement*>(child);
        int slot = slotOfType(attributeText(animation, "type"));
        if (slot < 0)
            slot = graphics::FACE_NORMAL;
        String prefix = String("face_") + SLOT_KEYS[slot];
        DOMNamedNodeMap* animationAttributes = animation->getAttributes();
        for (XMLSize_t i = 0; animationAttributes && i < animationAttributes->getLength(); ++i) {
            DOMNode* attribute = animationAttributes->item(i);
            String name = XMLHelper::getNodeName(attribute);
            if (name == "playmode")
                properties->setString(prefix + ".playmode", XMLHelper::getNodeValue(attribute));
            else if (name == "file")
                properties->setString(prefix + ".file", XMLHelper::getNodeValue(attribute));
        }
    }
}

ot::RefPtr<Properties> XMLEngineConfig::readFaceElement(DOMNode* face)
{
    ot::RefPtr<Properties> properties(new Properties());
    readFaceElement(face, properties);
    return properties;
}

INT XMLEngineConfig::initializeAllFaces(const String& fileURL, game::FaceVector& faces)
{
    std::unique_ptr<XMLPlatformGuard> platform;
    try {
        platform.reset(new XMLPlatformGuard());
    } catch (const XMLException& e) {
        logger.error(format("Error during initialization! : %s", XMLHelper::toString(e.getMessage()).c_str()));
        String reason = format(game::ResourceBundle::getMessage("io.loadgamefailed"), fileURL);
        if (reason.size() > 999)
            reason.resize(999);
        throw utils::CException(reason);
    }

    bool read = readDocument(fileURL, "initializeAllFaces()", [&](DOMDocument* document) {
        for (DOMElement* face : elementsByTagName(document, "face"))
            faces.push_back(GameConfig::createFace("", readFaceElement(face)));
    });
    return read ? RESULT_OK : RESULT_FAILED;
}

// ---- writing --------------------------------------------------------------------

INT XMLEngineConfig::storeAll(const String& inputFileURL, const String& outputFileURL, String* cause)
{
    // The referee's store after a game and the one at the exit may meet.
    static std::mutex storeMutex;
    std::lock_guard<std::mutex> storing(storeMutex);
    std::unique_ptr<XMLPlatformGuard> platform;
    try {
        platform.reset(new XMLPlatformGuard());
    } catch (const XMLException& e) {
        logger.error(format("Error during Xerces-c Initialization, Exception message: %s",
                            XMLHelper::toString(e.getMessage()).c_str()));
        return RESULT_PLATFORM_FAILED;
    }

    INT result = RESULT_OK;
    DOMTreeErrorReporter reporter;
    DOMXMLErrorHandler errorHandler;
    std::unique_ptr<XercesDOMParser> parser = createParser(reporter);
    std::unique_ptr<DOMDocument, Releaser<DOMDocument>> ownDocument;
    DOMDocument* document = nullptr;
    bool parseFailed = false;
    ot::io::ReadFailure why;

    if (ot::io::File(inputFileURL).exists()) {
        try {
            parseFile(*parser, inputFileURL, &why);
            document = parser->getDocument();
        } catch (const XMLException& e) {
            logger.error(
                format("An error occurred during parsing, Message: %s", XMLHelper::toString(e.getMessage()).c_str()));
            parseFailed = true;
        } catch (const DOMException& e) {
            logger.error(format("DOM Error during parsing: %s, DOMException code is: %d", inputFileURL.c_str(),
                                static_cast<int>(e.code)));
            String text = domExceptionText(e);
            if (!text.empty())
                logger.error(format("Message is: %s", text.c_str()));
            parseFailed = true;
        } catch (...) {
            logger.error("An error occurred during parsing");
            parseFailed = true;
        }
        if (reporter.getSawErrors() || !document) {
            parseFailed = true;
            if (why.kind == ot::io::ReadFailure::NONE)
                why.damaged(reporter.getFirstLine(), reporter.getFirstMessage());
        }
    } else {
        try {
            DOMImplementation* core = DOMImplementationRegistry::getDOMImplementation(X("Core"));
            ownDocument.reset(core->createDocument(nullptr, X("engines"), nullptr));
            document = ownDocument.get();
        } catch (...) {
            logger.error("An error occurred during parsing");
            parseFailed = true;
        }
    }
    // A damaged file stays as it is: its players' changes are not saved, and
    // the player is told why (it may have been changed or replaced by a
    // folder while the game ran).
    if (parseFailed) {
        if (why.kind == ot::io::ReadFailure::NONE)
            why.damaged(0, String());
        logger.error(format("Error in XMLEngineConfig::storeAll(), %s could not be written: it %s",
                            outputFileURL.c_str(), why.describe().c_str()));
        if (cause)
            *cause = "it " + why.describe();
        return RESULT_FAILED;
    }

    try {
        DOMElement* root = document->getDocumentElement();
        if (root && XMLHelper::getNodeName(root) != "engines")
            root = nullptr;

        // The players of this file as they are now, copied under the lock,
        // which is not held for the merge and the write; the names held
        // decide which elements stay.
        std::vector<Stored> players;
        std::set<String> held;
        {
            ot::AutoLock lock(GameConfig::getSync());
            for (const ot::RefPtr<GameEngineInfo>& info : GameConfig::getGameEngineInfoList()) {
                if (info.isNull())
                    continue;
                String url = info->getEnginesURL();
                if (url == inputFileURL)
                    held.insert(info->getName());
                if (url == outputFileURL)
                    players.push_back({info, ot::RefPtr<GameEngineInfo>(new GameEngineInfo(*info))});
            }
        }

        // Of several "engine" children with one name only the last stays, and
        // it is the one the merge then updates.
        if (root) {
            std::set<String> names;
            for (DOMNode* child = root->getLastChild(); child;) {
                DOMNode* previous = child->getPreviousSibling();
                if (isKeptEngine(child)) {
                    String name = elementName(static_cast<DOMElement*>(child));
                    if (!names.insert(name).second) {
                        logger.error(format("duplicated name, removed gameEngineLocalName: %s", name.c_str()));
                        root->removeChild(child)->release();
                    }
                }
                child = previous;
            }
        }

        // Merge. A name that several players of this file share is written
        // once, from the player that the name finds (the lowest unique id).
        // One of them renamed no longer shares it: both are written.
        auto ownerKey = [](const ot::RefPtr<GameEngineInfo>& info) {
            const String localName = info->getLocalName();
            const String name = info->getName();
            return name == localName ? localName : String(1, '\0') + name;
        };
        std::map<String, LONG> owners;
        for (const Stored& player : players) {
            const String key = ownerKey(player.copy);
            auto owner = owners.find(key);
            if (owner == owners.end() || player.copy->getUniqueId() < owner->second)
                owners[key] = player.copy->getUniqueId();
        }
        EngineIndex index(document);
        std::vector<const Stored*> updated;
        // The element a player that keeps its name was read from stays its
        // own: a renamed namesake gets an element of its own.
        std::set<DOMElement*> kept;
        for (const Stored& player : players) {
            const ot::RefPtr<GameEngineInfo>& info = player.copy;
            String localName = info->getLocalName();
            if (owners[ownerKey(info)] != info->getUniqueId()) {
                logger.error(format("duplicated name, not stored gameEngineLocalName: %s", localName.c_str()));
                continue;
            }
            DOMElement* element = index.find(localName);
            if (element && kept.count(element))
                element = nullptr;
            else if (element && info->getName() == localName)
                kept.insert(element);
            if (element) {
                updateEngineElement(element, info);
                index.changed(element, localName);
                updated.push_back(&player);
            } else if (root) {
                index.add(writeEngineElement(document, root, info));
            }
        }

        // Remove the "engine" elements that no player of this file holds.
        // Other content stays, and a name held in another file does not count.
        if (root) {
            for (DOMNode* child = root->getLastChild(); child;) {
                DOMNode* previous = child->getPreviousSibling();
                if (isKeptEngine(child)) {
                    String name = elementName(static_cast<DOMElement*>(child));
                    if (logger.isDebugEnabled())
                        logger.debug(format("found in xml gameEngineLocalName: %s", name.c_str()));
                    if (held.count(name) == 0) {
                        if (logger.isDebugEnabled())
                            logger.debug(format("removed gameEngineLocalName: %s", name.c_str()));
                        root->removeChild(child)->release();
                    }
                }
                child = previous;
            }
        }

        // Serialise into memory, then replace the file in one step.
        DOMImplementation* ls = DOMImplementationRegistry::getDOMImplementation(X("LS"));
        std::unique_ptr<DOMLSSerializer, Releaser<DOMLSSerializer>> serializer(
            static_cast<DOMImplementationLS*>(ls)->createLSSerializer());
        DOMConfiguration* config = serializer->getDomConfig();
        config->setParameter(XMLUni::fgDOMErrorHandler, &errorHandler);
        if (config->canSetParameter(XMLUni::fgDOMWRTSplitCdataSections, true))
            config->setParameter(XMLUni::fgDOMWRTSplitCdataSections, true);
        if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false))
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false);
        if (config->canSetParameter(XMLUni::fgDOMWRTBOM, false))
            config->setParameter(XMLUni::fgDOMWRTBOM, false);
        MemBufFormatTarget target;
        std::unique_ptr<DOMLSOutput, Releaser<DOMLSOutput>> output(
            static_cast<DOMImplementationLS*>(ls)->createLSOutput());
        output->setByteStream(&target);
        // UTF-8 whatever the file declared: the reader takes it back, while a
        // rare declared encoding would come back as a file it refuses.
        output->setEncoding(XMLUni::fgUTF8EncodingString);
        bool written = serializer->write(document, output.get());
        if (written) {
            const std::vector<std::map<String, String>> meant = readableEngines(document, outputFileURL);
            ot::io::writeFileAtomic(
                outputFileURL, String(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen()),
                [&](const std::string& temporary) { return readBack(temporary, outputFileURL, meant); });
            // Found under the names written next time, now that the file has them.
            for (const Stored* player : updated)
                player->original->setLocalName(player->copy->getName());
        } else {
            logger.error(format("Error in XMLEngineConfig::storeAll(String inputFileURL, String "
                                "outputFileURL), outputFileURL: %s",
                                outputFileURL.c_str()));
            result = RESULT_FAILED;
        }
    } catch (const XMLException& e) {
        logger.error(format("An error occurred during creation of output transcoder, Message: %s",
                            XMLHelper::toString(e.getMessage()).c_str()));
        result = RESULT_FAILED;
    } catch (const DOMException& e) {
        logger.error(format("DOM Error in XMLEngineConfig::storeAll(), outputFileURL: %s, "
                            "DOMException code is: %d",
                            outputFileURL.c_str(), static_cast<int>(e.code)));
        result = RESULT_FAILED;
    } catch (const ot::io::WriteException& e) {
        logger.error(format("Error in XMLEngineConfig::storeAll(), %s could not be written: %s", e.getPath().c_str(),
                            e.getCause().c_str()));
        if (cause)
            *cause = e.getCause();
        result = RESULT_FAILED;
    } catch (const ot::Exception& e) {
        logger.error(format("Exception in XMLEngineConfig::storeAll(), outputFileURL: %s, "
                            "reason: %s",
                            outputFileURL.c_str(), e.toString().c_str()));
        result = RESULT_FAILED;
    } catch (const utils::CException& e) {
        logger.error(format("CException in XMLEngineConfig::storeAll(), outputFileURL: %s, "
                            "reason: %s",
                            outputFileURL.c_str(), e.toString().c_str()));
        result = RESULT_FAILED;
    } catch (...) {
        logger.error(format("Caught unknown exception in XMLEngineConfig::storeAll(), "
                            "outputFileURL: %s",
                            outputFileURL.c_str()));
        result = RESULT_FAILED;
    }
    return result;
}

String XMLEngineConfig::readBack(const String& temporary, const String& fileURL,
                                 const std::vector<std::map<String, String>>& meant)
{
    String wrong;
    const bool read = readDocument(temporary, "readBack()", [&](DOMDocument* document) {
        const std::vector<std::map<String, String>> found = readableEngines(document, fileURL);
        if (found.size() != meant.size()) {
            wrong = format("%d players instead of %d", static_cast<int>(found.size()), static_cast<int>(meant.size()));
            return;
        }
        for (size_t i = 0; i < found.size(); ++i) {
            if (found[i] == meant[i])
                continue;
            auto name = meant[i].find(GameEngineInfo::getAttributeKey(game::ATTRIBUTE_NAME));
            wrong = "the player " + (name == meant[i].end() ? format("%d", static_cast<int>(i)) : name->second) +
                    " comes back changed";
            return;
        }
    });
    if (!read)
        return "the reader refuses it";
    return wrong;
}

DOMElement* XMLEngineConfig::writeEngineElement(DOMDocument* document, DOMElement* parent,
                                                const ot::RefPtr<GameEngineInfo>& info)
{
    DOMElement* element = XMLHelper::createChildElement(document, parent, "engine", "");
    LONG type = info->getType();
    if (type == game::ENGINE_TYPE_REMOTE)
        for (INT index : REMOTE_ATTRIBUTES)
            XMLHelper::setAttribute(element, GameEngineInfo::getAttributeName(index), info->getAttribute(index));
    if (type == game::ENGINE_TYPE_DLL)
        for (INT index : DLL_ATTRIBUTES)
            XMLHelper::setAttribute(element, GameEngineInfo::getAttributeName(index), info->getAttribute(index));
    for (INT index : COMMON_ATTRIBUTES)
        XMLHelper::setAttribute(element, GameEngineInfo::getAttributeName(index), info->getAttribute(index));
    writeFaceElement(document, element, info->getFace());
    return element;
}

void XMLEngineConfig::writeFaceElement(DOMDocument* document, DOMElement* parent,
                                       const ot::RefPtr<graphics::Face>& face)
{
    if (face.isNull())
        return;
    DOMElement* element = XMLHelper::createChildElement(document, parent, "face", "");
    XMLHelper::setAttribute(element, "name", face->getName());
    XMLHelper::setAttribute(element, "description", face->getDescription());
    for (int slot = 0; slot < graphics::Face::NUMBER_OF_ANIMATIONS; ++slot)
        writeAnimationElement(document, element, face->getAnimationInfo(slot), SLOT_TYPES[slot]);
}

void XMLEngineConfig::writeAnimationElement(DOMDocument* document, DOMElement* parent,
                                            const ot::RefPtr<graphics::AnimationInfo>& info, const String& typeText)
{
    if (info.isNull())
        return;
    DOMElement* element = XMLHelper::createChildElement(document, parent, "animation", "");
    XMLHelper::setAttribute(element, "file", info->getFileName());
    XMLHelper::setAttribute(element, "playmode", info->getAttribute(0));
    XMLHelper::setAttribute(element, "type", typeText);
}

void XMLEngineConfig::updateEngineElement(DOMElement* element, const ot::RefPtr<GameEngineInfo>& info)
{
    DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        DOMNode* attribute = attributes->item(i);
        INT index = GameEngineInfo::getAttributeIndex(XMLHelper::getNodeName(attribute));
        if (index >= 0 && index < STORED_ATTRIBUTES)
            setChanged(attribute, info->getAttribute(index));
    }
    // The rating is the player's history: an element written without it (or
    // without the value that seals it) would never keep a rating change.
    if (!hasAttribute(element, "rating") || !hasAttribute(element, "hash")) {
        XMLHelper::setAttribute(element, "rating", info->getAttribute(game::ATTRIBUTE_RATING));
        XMLHelper::setAttribute(element, "hash", info->getAttribute(game::ATTRIBUTE_HASH));
    }
    // So does every value the hash seals: one the element lacks (the
    // player's values come from a same-named element that had it) would read
    // back as the default and lose the rating.
    for (INT index : {game::ATTRIBUTE_DESCRIPTION, game::ATTRIBUTE_SORT, game::ATTRIBUTE_TYPE}) {
        const String name = GameEngineInfo::getAttributeName(index);
        if (!hasAttribute(element, name.c_str()) && info->getAttribute(index) != GameConfig::getAttributeDefault(index))
            XMLHelper::setAttribute(element, name, info->getAttribute(index));
    }
    updateFaceElement(firstChildElement(element, "face"), info->getFace());
}

void XMLEngineConfig::updateFaceElement(DOMElement* face, const ot::RefPtr<graphics::Face>& info)
{
    if (!face || info.isNull())
        return;
    if (DOMNode* name = XMLHelper::findAttribute("name", face->getAttributes()))
        setChanged(name, info->getName());
    if (DOMNode* description = XMLHelper::findAttribute("description", face->getAttributes()))
        setChanged(description, info->getDescription());
    for (DOMNode* child = face->getFirstChild(); child; child = child->getNextSibling()) {
        if (!isElement(child, "animation"))
            continue;
        DOMElement* animation = static_cast<DOMElement*>(child);
        // Read as the reader reads it: no or another type is the normal slot.
        String type = attributeText(animation, "type");
        int slot = slotOfType(type);
        if (slot < 0) {
            if (hasAttribute(animation, "type"))
                continue;
            slot = graphics::FACE_NORMAL;
        }
        updateAnimationElement(animation, info->getAnimationInfo(slot), SLOT_TYPES[slot]);
    }
}

void XMLEngineConfig::updateAnimationElement(DOMElement* animation, const ot::RefPtr<graphics::AnimationInfo>& info,
                                             const String& typeText)
{
    // A stand-in for a missing file keeps the name its author wrote.
    if (info.isNull() || info->isFallback())
        return;
    if (DOMNode* file = XMLHelper::findAttribute("file", animation->getAttributes()))
        setChanged(file, info->getFileName());
    if (DOMNode* playmode = XMLHelper::findAttribute("playmode", animation->getAttributes()))
        setChanged(playmode, info->getAttribute(0));
    if (DOMNode* type = XMLHelper::findAttribute("type", animation->getAttributes()))
        setChanged(type, typeText);
}

} // namespace engines
