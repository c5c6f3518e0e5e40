#pragma once

namespace graphics {

// The small spinning arrow on a selector arrow (and on the chat strip): shows
// the cell of its phase, 0 to 7.
class GraphicSelectorRotor {
public:
    GraphicSelectorRotor();
    virtual ~GraphicSelectorRotor();

    void setKind(int dKind);
    void setPhase(int n);
    void draw();

    int x = 0;
    int y = 0;
    bool bVisible = true;
    int getKind() const { return dKind; }
    int getPhase() const { return cPhase; }

private:
    char cPhase = 0;
    int dKind = 0;
    const int* frameTable = nullptr;
    int frameCount = 0;
};

} // namespace graphics
