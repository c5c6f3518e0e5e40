#pragma once

#include "ot/ManagedObject.h"

#include <string>

namespace graphics {

// One line of the chat history. A leading "XX" or "OO" (any case) names the
// side the line belongs to and is not part of the text.
class GraphicChatMessage : public virtual ot::ManagedObject {
public:
    // The square of a line that names no side.
    static constexpr char NO_SQUARE = static_cast<char>(255);

    GraphicChatMessage(const std::string& sText, int dReceived);

    const std::string& getText() const { return sText; }
    char getSquare() const { return cSquare; }
    void setSquare(char c) { cSquare = c; }
    int isReceived() const { return dReceived; }

private:
    std::string sText;
    char cSquare = NO_SQUARE;
    int dReceived = 0;
};

} // namespace graphics
