/*
 * Puts the hashes the game computes for its players into the text of an engines file. The file is
 * gone through three times: the game's own reader gives a hash per player name, a Xerces parse
 * gives the engine elements with their names, and a plain text scan gives the places of their
 * start tags. Elements and tags are paired by their position in document order, so sealEnginesFile
 * gives up when the two counts differ. The changes are made in memory and written in one go after
 * the last tag.
 */
#include "Seal.h"

#include <cstring>
#include <map>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/XMLString.hpp>

#include "engines/XMLEngineConfig.h"
#include "engines/XMLHelper.h"
#include "engines/XMLPlatformGuard.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/Properties.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"

using namespace xercesc;

namespace {

// Owns a string in Xerces' own character type. transcode allocates the buffer and release has to
// free it, so value may be used only while the struct lives.
struct Parameter {
    explicit Parameter(const char* text) : value(XMLString::transcode(text)) {}
    ~Parameter() { XMLString::release(&value); }
    XMLCh* value;
};

// The game's reader with its integrity check relaxed: each player keeps the
// file's rating and gets the hash the program computes for it.
bool readAsTheGame(const std::string& path, std::map<std::string, long>& hashes)
{
    // applicationProperties is global, so the reader sees whatever it points to during the call.
    // The old object is held in saved and put back afterwards, or the relaxed setting would stay
    // on for the code that runs next.
    ot::RefPtr<game::Properties> saved = applicationProperties;
    applicationProperties = new game::Properties();
    applicationProperties->setBool("game.ih", true);
    game::GameEngineInfoMap map;
    const INT result = engines::XMLEngineConfig::initializeAll(path, map);
    applicationProperties = saved;
    for (const auto& entry : map)
        hashes[entry.second->getName()] = entry.second->getHash();
    return result == engines::XMLEngineConfig::RESULT_OK;
}

// Start and end (the closing '>') of every "engine" start tag, in document
// order; comments, CDATA and processing instructions are passed over, and so
// is a '>' inside a quoted value.
std::vector<std::pair<size_t, size_t>> engineStartTags(const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> tags;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        // "<!" has to come last: it also begins a comment and a CDATA section, which would then
        // end at the first '>' inside them. An opener without its closer moves the position to the
        // end of the text, which ends the scan.
        const char* const skips[][2] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
        bool skipped = false;
        for (const auto& skip : skips) {
            if (text.compare(at, std::strlen(skip[0]), skip[0]) == 0) {
                const size_t end = text.find(skip[1], at);
                at = end == std::string::npos ? text.size() : end + std::strlen(skip[1]);
                skipped = true;
                break;
            }
        }
        if (skipped)
            continue;
        size_t end = at + 1;
        // Holds the character that opened the current value, or 0 outside one. In a="it's>" the
        // apostrophe and the '>' count as plain text, since the value ends at the next double
        // quote.
        char quote = 0;
        for (; end < text.size() && (quote || text[end] != '>'); ++end)
            if (quote ? text[end] == quote : text[end] == '"' || text[end] == '\'')
                quote = quote ? 0 : text[end];
        // The character after "<engine" must end the name, which keeps out "<engines>". An end tag
        // already differs at its '/'.
        const bool engine =
            text.compare(at, 7, "<engine") == 0 && at + 7 < text.size() && std::strchr(" \t\r\n/>", text[at + 7]);
        if (engine && end < text.size())
            tags.emplace_back(at, end);
        at = end;
    }
    return tags;
}

// Replaces the value of the tag's hash attribute, or adds one after the name.
void setHash(std::string& text, size_t begin, size_t end, long hash)
{
    // Steps through the attributes as name, '=', quoted value. With begin 0, <engine name="a"/> is
    // read up to the '/' at 16, where no name follows, so the loop ends and the insertion at 7
    // gives <engine hash="5" name="a"/> for the hash 5. Had a hash attribute been met, only the
    // characters between its quotes would have been replaced.
    const std::string value = std::to_string(hash);
    auto space = [&](size_t i) { return i < end && std::strchr(" \t\r\n", text[i]); };
    size_t i = begin + 7; // past "<engine"
    for (;;) {
        while (space(i))
            ++i;
        const size_t name = i;
        while (i < end && text[i] != '=' && !space(i) && text[i] != '/')
            ++i;
        if (i == name)
            break;
        const std::string attribute = text.substr(name, i - name);
        while (space(i))
            ++i;
        if (i >= end || text[i] != '=')
            break;
        ++i;
        while (space(i))
            ++i;
        if (i >= end || (text[i] != '"' && text[i] != '\''))
            break;
        const size_t close = text.find(text[i], i + 1);
        if (close == std::string::npos || close > end)
            break;
        if (attribute == "hash") {
            text.replace(i + 1, close - i - 1, value);
            return;
        }
        i = close + 1;
    }
    text.insert(begin + 7, " hash=\"" + value + "\"");
}

} // namespace

bool sealEnginesFile(const std::string& path, int& sealed, std::string& error)
{
    sealed = 0;
    if (!ot::io::File(path).exists()) {
        error = "cannot read " + path;
        return false;
    }
    std::map<std::string, long> hashes;
    if (!readAsTheGame(path, hashes)) {
        error = path + " is not an engines file the game can read";
        return false;
    }
    // Declared before the parser and the Parameter strings and so destroyed after them: Xerces
    // objects have to be gone before the platform is shut down.
    engines::XMLPlatformGuard platform;
    XercesDOMParser parser;
    engines::XMLHelper::secureParser(parser);
    // HandlerBase throws on a fatal error and ignores lesser ones, so a malformed file ends up in
    // the catch below.
    HandlerBase errors;
    parser.setErrorHandler(&errors);
    try {
        parser.parse(path.c_str());
    } catch (...) {
        error = path + " does not parse";
        return false;
    }
    DOMDocument* document = parser.getDocument();
    DOMElement* root = document ? document->getDocumentElement() : nullptr;
    if (!root) {
        error = path + " has no root element";
        return false;
    }
    // The hashes are written into the text as it stands, so that the
    // author's layout, order of attributes and comments stay.
    Parameter engineTag("engine"), nameTag("name");
    DOMNodeList* engines = root->getElementsByTagName(engineTag.value);
    std::string text = ot::io::readFile(path);
    std::vector<std::pair<size_t, size_t>> tags = engineStartTags(text);
    if (tags.size() != engines->getLength()) {
        error = path + ": the engine elements could not be told apart in the text";
        return false;
    }
    // From the last, so that the earlier positions stay valid.
    for (size_t i = tags.size(); i-- > 0;) {
        DOMElement* element = static_cast<DOMElement*>(engines->item(i));
        const std::string name = engines::XMLHelper::toString(element->getAttribute(nameTag.value));
        auto hash = hashes.find(name);
        // Returning here drops the changed text, so the file is untouched even when later tags
        // have already been given their hashes in memory.
        if (hash == hashes.end()) {
            error = path + ": the game does not take the player \"" + name + "\"; nothing sealed";
            return false;
        }
        setHash(text, tags[i].first, tags[i].second, hash->second);
        ++sealed;
    }
    try {
        ot::io::writeFileAtomic(path, text);
    } catch (...) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
