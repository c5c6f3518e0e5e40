/*
 * Trims, splits, compares and changes the case of byte strings. Positions and lengths count bytes,
 * not characters, and results are new strings; the input stays as it is. Only the case conversions
 * check the encoding first.
 */
#include "ot/StringUtils.h"

#include "ot/IllegalCharacterException.h"
#include "ot/io/FileIO.h"

namespace ot {

const char* const StringUtils::whitespace = "\t\n\f\r ";

std::string StringUtils::trim(const std::string& text, const char* chars)
{
    return trimLeft(trimRight(text, chars), chars);
}

std::string StringUtils::trimLeft(const std::string& text, const char* chars)
{
    const size_t start = text.find_first_not_of(chars);
    // A text made up wholly of trimmed characters has no start and gives "".
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string StringUtils::trimRight(const std::string& text, const char* chars)
{
    const size_t end = text.find_last_not_of(chars);
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string StringUtils::toUpperCase(const std::string& text)
{
    if (!io::isValidUtf8(text))
        throw IllegalCharacterException("invalid UTF-8 sequence");
    std::string out = text;
    // Bytes of multi-byte UTF-8 sequences lie outside the ASCII range, so working byte by byte
    // cannot damage them.
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string StringUtils::toLowerCase(const std::string& text)
{
    if (!io::isValidUtf8(text))
        throw IllegalCharacterException("invalid UTF-8 sequence");
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<std::string> StringUtils::tokenize(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pos < text.size()) {
        // With "," the text ",a,,b" gives starts 1 and 4, hence "a" and "b". Empty delimiters give
        // the whole text as one piece.
        const size_t start = text.find_first_not_of(delimiters, pos);
        if (start == std::string::npos)
            break;
        size_t end = text.find_first_of(delimiters, start);
        if (end == std::string::npos)
            end = text.size();
        pieces.push_back(text.substr(start, end - start));
        pos = end;
    }
    return pieces;
}

bool StringUtils::startsWith(const std::string& text, const std::string& prefix)
{
    // compare cuts the range at the end of the text, so a shorter text is simply unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool StringUtils::endsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: the subtraction would wrap for a shorter text and compare
    // would throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace ot
