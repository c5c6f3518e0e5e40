/*
 * Turns a game into an XML file and an XML file into a game, using the Xerces DOM. Saving checks
 * that the game can be loaded again, builds a document, serializes it into memory and has the
 * bytes written to a temporary file, which replaces the target after it has been parsed and
 * compared with the document. Loading goes through the same parser settings and file reader as
 * that comparison. Both directions first start the XML platform, which must outlast their DOM
 * objects, and log the details of a failure before throwing one utils::CException with a text for
 * the user.
 */
#include "game/XMLGameState.h"

#include <cstdio>
#include <memory>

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
#include "game/FileReasons.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/ResourceBundle.h"
#include "ot/AutoLock.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"
#include "ot/io/IOException.h"
#include "ot/io/WriteException.h"

using namespace XERCES_CPP_NAMESPACE;
using ot::RefPtr;

namespace game {

namespace {

log4cpp::Category& logger()
{
    // Being local to the function, the category is fetched at the first call and does not depend
    // on the order in which static objects are set up.
    static log4cpp::Category& category = getCategory("game.XMLGameState");
    return category;
}

utils::CException saveFailed(const String& sFile)
{
    // The bundle's text serves as the format string, so a translation has to keep one string
    // placeholder for the file name.
    return utils::CException(format(ResourceBundle::getMessage("io.savegamefailed"), sFile));
}

utils::CException loadFailed(const String& sFile)
{
    return utils::CException(format(ResourceBundle::getMessage("io.loadgamefailed"), sFile));
}

// Xerces objects made by a factory method are given back with release(), not with delete. The
// three releasers let unique_ptr do that on an exception as well.
struct DocumentReleaser {
    void operator()(DOMDocument* document) const { document->release(); }
};

struct SerializerReleaser {
    void operator()(DOMLSSerializer* serializer) const { serializer->release(); }
};

struct OutputReleaser {
    void operator()(DOMLSOutput* output) const { output->release(); }
};

void setIfAccepted(DOMLSSerializer* serializer, const XMLCh* name, bool value)
{
    // Asking first matters because setParameter throws a DOMException for a setting the serializer
    // does not support; such a setting is skipped here and saving goes on.
    DOMConfiguration* config = serializer->getDomConfig();
    if (config->canSetParameter(name, value))
        config->setParameter(name, value);
}

// The reader's settings: no DOCTYPE, no external DTD or entity, since a saved
// game is outside input.
void configure(engines::SecureDOMParser& parser, engines::DOMTreeErrorReporter& errorReporter)
{
    // Val_Auto validates only when the document brings a grammar, so an ordinary file without one
    // is checked for well-formedness alone.
    parser.setValidationScheme(XercesDOMParser::Val_Auto);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setHandleMultipleImports(true);
    parser.setValidationSchemaFullChecking(false);
    // Entity references are replaced by their content, so the tree holds plain text where a
    // reference stood.
    parser.setCreateEntityReferenceNodes(false);
    // The parser keeps a bare pointer and does not take ownership. Callers therefore declare the
    // reporter before the parser, so that it is destroyed after it.
    parser.setErrorHandler(&errorReporter);
}

// Read by the program, without blocking and only when a regular file; a
// name that looks like an address is never fetched.
void parseFile(engines::SecureDOMParser& parser, const String& fileURL)
{
    // The input source below refers to these bytes without copying them, so the string has to live
    // until parse has returned.
    const std::string bytes = ot::io::readFile(fileURL);
    // The name is just the id of the source, since the content comes from memory. Bytes that are
    // not valid UTF-8 become '?' so that the name can be converted.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                             XMLHelper::toXML(ot::io::replaceInvalidUtf8(fileURL, '?')).c_str());
    parser.parse(source);
}

// "" when the written file reads back as the document meant; else why not.
String readBack(const String& temporary, DOMDocument* meant)
{
    // Sets up no XML platform of its own and relies on the guard held by store. The failures
    // caught below become the returned text, which makes writeFileAtomic give up the temporary
    // file.
    try {
        engines::DOMTreeErrorReporter errorReporter;
        engines::SecureDOMParser parser;
        configure(parser, errorReporter);
        parseFile(parser, temporary);
        // The document belongs to the parser, so the comparison has to be done while the parser
        // still exists.
        DOMDocument* document = parser.getDocument();
        if (errorReporter.getSawErrors() || !document)
            return "the reader refuses it";
        // Parsing without an error is not enough: the root elements are compared too, so a value
        // that was altered on its way through the file is found.
        const String difference =
            XMLHelper::treeDifference(meant->getDocumentElement(), document->getDocumentElement());
        return difference.empty() ? String() : difference + " comes back changed";
    } catch (const ot::io::IOException& e) {
        return e.getDescription();
    } catch (const XMLException& e) {
        return XMLHelper::toString(e.getMessage());
    } catch (const DOMException&) {
        return "the reader refuses it";
    } catch (const utils::CException& e) {
        return e.getReason();
    }
}

} // namespace

bool XMLGameState::isSavable(RefPtr<Game> game)
{
    if (!game)
        return false;
    // Held over all the checks below, so that they see one state of the game and not a mixture of
    // two.
    ot::AutoLock lock(*game);
    if (!game->wasStarted() || !game->getEngineX() || !game->getEngineO() || !game->getBoard())
        return false;
    // The loader finds the players by name in the catalogue.
    for (const RefPtr<GameEngineInfo>& info : {game->getGameEngineInfoX(), game->getGameEngineInfoO()})
        if (!info || !GameConfig::getGameEngineInfoByName(info->getName()))
            return false;
    return true;
}

void XMLGameState::store(const String& outputFileURL, RefPtr<Game> game)
{
    engines::DOMXMLErrorHandler errorHandler;
    // Declared outside the try block so that the platform is shut down after the document,
    // serializer and output are released, and is still up while the handlers convert Xerces
    // messages.
    std::unique_ptr<engines::XMLPlatformGuard> platform;
    try {
        platform.reset(new engines::XMLPlatformGuard());
    } catch (const XMLException& e) {
        logger().error(format("Error during Xerces-c Initialization., Exception message: %s",
                              XMLHelper::toString(e.getMessage())));
        throw saveFailed(outputFileURL);
    }

    // A game that never started (its players missing, say) would replace a
    // saved game with one that does not load.
    if (!isSavable(game)) {
        logger().error(format("Error in XMLGameState::store(String outputFileURL, RefPtr<Game> game), no game to "
                              "save, %s is left as it is",
                              outputFileURL));
        throw utils::CException(ResourceBundle::getMessage("io.nogametosave"));
    }

    bool failed = false;
    String reason;
    try {
        static const XMLCh core[] = {chLatin_C, chLatin_o, chLatin_r, chLatin_e, chNull};
        static const XMLCh ls[] = {chLatin_L, chLatin_S, chNull};
        // An implementation is looked up by feature name, here "Core" for building documents and
        // further down "LS" for load and save. The names are spelled as XMLCh arrays because
        // Xerces expects its own character type.
        DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(core);
        if (!implementation)
            throw utils::CException("no XML Core implementation");
        std::unique_ptr<DOMDocument, DocumentReleaser> document(
            implementation->createDocument(nullptr, XMLHelper::toXML("vorlaneSave").c_str(), nullptr));
        DOMElement* root = document->getDocumentElement();
        XMLHelper::setAttribute(root, "version", "1.05");
        if (game)
            game->toDOM(document.get(), root);

        ot::io::File target(outputFileURL);
        // The folder part is everything before the last slash: "saves/a/game.xml" has it at
        // position 7 and gives "saves/a". A bare "game.xml" or a file directly under "/" has no
        // folder to create.
        if (!target.canWrite()) {
            const size_t pos = outputFileURL.find_last_of('/');
            if (pos != String::npos && pos > 0)
                ot::io::File(outputFileURL.substr(0, pos)).mkdirs();
        }

        logger().debug(
            format("The tree just created contains: %d elements",
                   static_cast<int>(document->getElementsByTagName(XMLHelper::toXML("*").c_str())->getLength())));

        DOMImplementation* lsImplementation = DOMImplementationRegistry::getDOMImplementation(ls);
        if (!lsImplementation)
            throw utils::CException("no XML LS implementation");
        std::unique_ptr<DOMLSSerializer, SerializerReleaser> serializer(
            static_cast<DOMImplementationLS*>(lsImplementation)->createLSSerializer());
        std::unique_ptr<DOMLSOutput, OutputReleaser> output(
            static_cast<DOMImplementationLS*>(lsImplementation)->createLSOutput());
        // Set without asking first, as the write must not go on without it: an error reported to
        // this handler makes the save fail below.
        serializer->getDomConfig()->setParameter(XMLUni::fgDOMErrorHandler, &errorHandler);
        setIfAccepted(serializer.get(), XMLUni::fgDOMWRTSplitCdataSections, true);
        // Indentation would add white space between the elements that the document does not
        // contain.
        setIfAccepted(serializer.get(), XMLUni::fgDOMWRTFormatPrettyPrint, false);
        setIfAccepted(serializer.get(), XMLUni::fgDOMWRTBOM, false);

        // Serializing into memory first means that a serializer failure is noticed before the
        // target or a temporary file is touched.
        MemBufFormatTarget buffer;
        output->setByteStream(&buffer);
        output->setEncoding(XMLUni::fgUTF8EncodingString);
        // Both signs count: the return value, and errors that only the handler was told about.
        const bool written = serializer->write(document.get(), output.get());
        if (!written || errorHandler.getSawErrors())
            throw utils::CException("the serializer reported a failure");
        // A temporary of its own beside the file, synced, then renamed over it,
        // installed only when it reads back as written.
        ot::io::writeFileAtomic(outputFileURL,
                                std::string(reinterpret_cast<const char*>(buffer.getRawBuffer()), buffer.getLen()),
                                [&](const std::string& temporary) { return readBack(temporary, document.get()); });
    } catch (const ot::io::WriteException& e) {
        logger().error(format("IOException in XMLGameState::store(String outputFileURL, RefPtr<Game> game), reason: %s",
                              e.getDescription()));
        // The one handler that fills reason, so the user learns the cause. The others leave it
        // empty and lead to the general text below.
        reason = fileNotWritten(e);
        failed = true;
    } catch (const ot::io::IOException& e) {
        logger().error(format("IOException in XMLGameState::store(String outputFileURL, RefPtr<Game> game), reason: %s",
                              e.getDescription()));
        failed = true;
    } catch (const utils::CException& e) {
        logger().error(format("CException in XMLGameState::store(String outputFileURL, RefPtr<Game> game), reason: %s",
                              e.getReason()));
        failed = true;
    } catch (const XMLException& e) {
        logger().error(format("An error occurred during creation of output transcoder, Message: %s",
                              XMLHelper::toString(e.getMessage())));
        failed = true;
    } catch (const DOMException& e) {
        logger().error(format("An error occurred during creation of output transcoder, Message: %s",
                              XMLHelper::toString(e.getMessage())));
        failed = true;
    } catch (...) {
        logger().fatal("Caught unknown exception in XMLGameState::store(String outputFileURL, RefPtr<Game> game)");
        failed = true;
    }
    // Thrown from here and not from the handlers, so that all kinds of failure share one exit.
    if (failed) {
        if (!reason.empty())
            throw utils::CException(reason);
        throw saveFailed(outputFileURL);
    }
}

RefPtr<Game> XMLGameState::load(const String& fileURL)
{
    std::unique_ptr<engines::XMLPlatformGuard> platform;
    try {
        platform.reset(new engines::XMLPlatformGuard());
    } catch (const XMLException& e) {
        logger().error(format("Error during initialization! : %s", XMLHelper::toString(e.getMessage())));
        throw loadFailed(fileURL);
    }

    RefPtr<Game> game;
    bool failed = false;
    String sReason;
    {
        // This block ends before the result is judged, so the parser and its document are gone
        // before load throws or returns, while the platform is still up.
        engines::DOMTreeErrorReporter errorReporter;
        engines::SecureDOMParser parser;
        configure(parser, errorReporter);
        try {
            parseFile(parser, fileURL);
            DOMDocument* document = parser.getDocument();
            // A parser may report an error and still deliver a document; such a partial tree is
            // refused as well.
            if (errorReporter.getSawErrors() || !document) {
                failed = true;
            } else {
                // Finds the element at any depth and takes the first in document order; further
                // game elements are ignored. item(0) is null for an empty list.
                DOMNodeList* games = document->getElementsByTagName(XMLHelper::toXML("game").c_str());
                DOMNode* node = games ? games->item(0) : nullptr;
                if (!node) {
                    logger().error(format("Error in XMLGameState::load(), no game element, file: %s", fileURL));
                    failed = true;
                } else {
                    // The constructor reads the node itself and reports bad content by throwing,
                    // which the handlers below turn into a failed load.
                    game = RefPtr<Game>(new Game(node));
                }
            }
        } catch (const ot::io::IOException& e) {
            logger().error(
                format("IOException in XMLGameState::load(), file: %s, reason: %s", fileURL, e.getDescription()));
            failed = true;
        } catch (const XMLException& e) {
            logger().error(format("Error during parsing, file: %s,Exception message is: %s", fileURL,
                                  XMLHelper::toString(e.getMessage())));
            failed = true;
        } catch (const DOMException& e) {
            logger().error(format("DOM Error during parsing, file: %s,DOMException message is: %d", fileURL,
                                  static_cast<int>(e.code)));
            XMLCh text[2048];
            // The limit of 2047 leaves room in the 2048 characters for the closing null.
            if (DOMImplementation::loadDOMExceptionMsg(e.code, text, 2047))
                logger().debug(format("Message is %s", XMLHelper::toString(text)));
            failed = true;
        } catch (const utils::CException& e) {
            logger().error(format("CException in XMLGameState::load() during parsing, file: %s, reason: %s", fileURL,
                                  e.getReason()));
            // A damaged content gets the general text; other reasons (a player
            // missing from the catalogue) are the user's message as they stand.
            if (e.getType() != Game::DAMAGED_SAVED_GAME)
                sReason = e.getReason();
            failed = true;
        } catch (...) {
            logger().error(
                format("Caught unknown exception in XMLGameState::load() during parsing, file: %s", fileURL));
            failed = true;
        }
        // Also reached after an exception, so errors reported before it are noted in the log too.
        if (errorReporter.getSawErrors()) {
            logger().error("Errors occurred, no output available");
            failed = true;
        }
    }
    // An empty sReason stands for the general text. That covers damaged content, parser and file
    // errors, and an exception that came without a reason.
    if (failed) {
        game.reset();
        if (sReason.empty())
            throw loadFailed(fileURL);
        throw utils::CException(sReason);
    }
    return game;
}

} // namespace game
