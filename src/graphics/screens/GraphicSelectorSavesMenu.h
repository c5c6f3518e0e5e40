#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

namespace graphics {

class GraphicBoard;
class GraphicSelectorSaves;

// The load screen (menu id 8) and the save screen (menu id 9): a name input,
// the list of saved games and a preview board of their own. Their buttons
// queue commands that done runs and cancel drops.
class GraphicSelectorSavesMenu : public GraphicMenu {
public:
    static ot::RefPtr<GraphicSelectorSavesMenu> getInstance(bool bLoad);
    // Null unless built; never builds the screen.
    static ot::RefPtr<GraphicSelectorSavesMenu> getExistingInstance(bool bLoad);
    // Drops both screens.
    static void releaseInstance();

    ~GraphicSelectorSavesMenu() override;

    virtual void constructItemsMenu();
    virtual GraphicSelectorSaves* getSelectorSaves();
    // Fills the preview from the file (the save screen falls back to the
    // current game); returns whether the preview shows a game.
    virtual bool loadBoard(const String& sFile);
    virtual bool isBoardLoaded();
    virtual void setBoardLoaded(bool b);
    virtual void loadBoardIfNotLoaded();
    virtual void setInputText(const String& sFilePath);
    virtual bool isLoad();
    virtual String getInputText();
    virtual ot::RefPtr<GraphicBoard> getBoard();
    virtual String getFileName();
    virtual void setFileName(const String& sFile);
    virtual void selectFile(const String& sFilePath);

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onBlur(int dId) override;
    void onMouseClick(int x, int y) override;
    void draw() override;
    void setVisible(bool bVisible) override;

protected:
    explicit GraphicSelectorSavesMenu(bool bLoad);

private:
    // The file that done acts on for the input's text: the checked row's own
    // file when the input shows that row, else the path built from the text;
    // "" when the text is no valid name.
    String fileForInput(const String& sText);
    // Posts that the name cannot be used and remembers it as told.
    void tellRefusedName(const String& sName);

    bool bLoad;
    ot::RefPtr<GraphicBoard> board;
    GraphicSelectorSaves* selectorSaves = nullptr;
    bool bBoardLoaded = false;
    String sFileName;
    // The refused name the input's blur told last, "" when none.
    String sToldRefusedName;
};

} // namespace graphics
