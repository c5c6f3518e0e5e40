#pragma once

#include "graphics/toolkit/GraphicSelector.h"
#include "utils/utils.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace graphics {

class GraphicSelectorSavesMenu;

// The list of saved games of the load and save screens: one row per file of
// the saves directory, each row mapped to its own file. It only names files;
// its screen previews, loads, saves and deletes them.
class GraphicSelectorSaves : public GraphicSelector {
public:
    // A shown name with the file behind it.
    typedef std::pair<String, String> SavedGameEntry;

    explicit GraphicSelectorSaves(GraphicSelectorSavesMenu* owner);
    ~GraphicSelectorSaves() override;

    // The path of a typed name: the saves directory, the name in lower case,
    // ".xml". The name is outside input: one that could leave the saves
    // directory (a separator, "..", a control character) gives "".
    static String getFileName(const String& sName);
    // Whether getFileName accepts the name.
    static bool isValidName(const String& sName);
    // The shown name of a path: upper case, no directory, no extension, at
    // most 32 characters.
    static String getFileNameView(const String& sFilePath);

    virtual void constructItemsMenu(const std::vector<SavedGameEntry>& entries);
    // The file of a row; false when the id names none.
    virtual bool findFilePath(int dId, String* sPath);
    virtual bool findNextFilePath(int dId, String* sPath);
    virtual bool findPreviousFilePath(int dId, String* sPath);
    // 1 when a row matching the screen's name input was selected, else 0.
    virtual int checkSelected();

    GraphicSelectorSavesMenu* getSavesMenu() { return owner; }
    void updateFileList(const String& sDirectory);
    void reloadFileList();
    void removeFileName(int dMenuItemId);
    // The checked row's id, -1 when none is checked.
    int getCheckedRowId();

    void onClick(int dId) override;
    void setVisible(bool bVisible) override;

private:
    std::map<int, String> filePathMap;
    GraphicSelectorSavesMenu* owner;
};

} // namespace graphics
