/*
 * Splits a raw chat text into the side it names and the text to show: "xxhi " becomes side X with
 * the text "hi".
 */
#include "graphics/screens/GraphicChatMessage.h"

#include <cctype>

namespace graphics {

namespace {

// The cast matters because isspace is undefined for a negative char.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

} // namespace

GraphicChatMessage::GraphicChatMessage(const std::string& text, int received) : dReceived(received)
{
    std::string s = text;
    // The prefix is looked for before trimming, so " OO" names no side.
    if (s.size() > 1) {
        const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        const char b = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
        if (a == 'X' && b == 'X') {
            cSquare = 'X';
            s.erase(0, 2);
        } else if (a == 'O' && b == 'O') {
            cSquare = 'O';
            s.erase(0, 2);
        }
    }
    size_t begin = 0;
    while (begin < s.size() && isBlank(s[begin]))
        ++begin;
    size_t end = s.size();
    while (end > begin && isBlank(s[end - 1]))
        --end;
    // For a text of blanks only, begin has reached end, so an empty string is stored.
    sText = s.substr(begin, end - begin);
}

} // namespace graphics
