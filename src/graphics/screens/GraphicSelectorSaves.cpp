/*
 * Lists the saved games of a directory and ties each row to its file. updateFileList() filters and
 * sorts the entries, and constructItemsMenu() creates the rows and fills filePathMap in the same
 * pass, so row ids and map keys must change together. A click goes from row id to path to the
 * owner's selectFile(); checkSelected() goes the other way, from the owner's input text to a row.
 * getFileName() and getFileNameView() convert between names and paths but are not exact inverses,
 * as letter case, directory and long names are lost in the view.
 */
#include "graphics/screens/GraphicSelectorSaves.h"

#include "game/Properties.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"
#include "graphics/toolkit/GraphicFont.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "ot/IllegalCharacterException.h"
#include "ot/StringUtils.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"

#include <log4cpp/Category.hh>

#include <algorithm>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorSaves");
    return c;
}

// Entries and names are appended to this text directly, so a configured directory must end with a
// separator, as the default does.
String savesDirectory() { return game::Properties::getGlobalString("game.saves.dir", "./saves/"); }

// Rows start at x 611 and must end before the scroll rotor at 767.
const int ROW_FONT = 13;
// 611 + 150 = 761, which leaves six pixels before the rotor.
const int ROW_TEXT_WIDTH = 150;

// The longest beginning of the text, in whole characters, that fits a row.
String clipToRow(const String& sText)
{
    String clipped = sText;
    while (!clipped.empty() && GraphicFont::getTextWidth(ROW_FONT, clipped.c_str()) > ROW_TEXT_WIDTH) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to its
        // first byte. For a text ending in C3 89 it steps from 89 to C3 and erases both. At least
        // one byte goes in each pass, so the loop ends.
        size_t cut = clipped.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(clipped[cut]) & 0xC0) == 0x80)
            --cut;
        clipped.erase(cut);
    }
    return clipped;
}

} // namespace

GraphicSelectorSaves::GraphicSelectorSaves(GraphicSelectorSavesMenu* pOwner)
    : GraphicSelector(7, 26, 184, 11, 126, 383), owner(pOwner)
{
    logger().debug(format("Constructing GraphicSelectorSaves, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    // Fills the list without asking the owner for anything, as the owner is still being
    // constructed and has no input field yet. It calls checkSelected() itself once the field
    // exists.
    reloadFileList();
}

GraphicSelectorSaves::~GraphicSelectorSaves() = default;

bool GraphicSelectorSaves::isValidName(const String& sName)
{
    // Two dots in a row are refused anywhere in the name, so "a..b" fails too, while "a.b" passes.
    if (sName.empty() || sName.find("..") != String::npos)
        return false;
    // The unsigned type matters: as negative values of a signed char, the bytes of non-ASCII
    // letters would count as below 0x20 and be refused.
    for (unsigned char c : sName)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

String GraphicSelectorSaves::getFileName(const String& sName)
{
    // The name becomes one entry of the saves directory, never a path of its own.
    if (!isValidName(sName)) {
        logger().error(format("Error in GraphicSelectorSaves::getFileName(), refused name: %s", sName.c_str()));
        return "";
    }
    // Remains as typed if the conversion throws. With the default directory, "MyGame" becomes
    // "./saves/mygame.xml".
    String name = sName;
    try {
        name = ot::StringUtils::toLowerCase(sName);
    } catch (const ot::IllegalCharacterException& e) {
        logger().error(format("IllegalCharacterException in GraphicSelectorSaves::getFileName(), reason: %s",
                              e.getDescription().c_str()));
    }
    return savesDirectory() + name + ".xml";
}

String GraphicSelectorSaves::getFileNameView(const String& sFilePath)
{
    String view = sFilePath;
    try {
        view = ot::StringUtils::toUpperCase(sFilePath);
    } catch (const ot::IllegalCharacterException& e) {
        logger().error(format("IllegalCharacterException in GraphicSelectorSaves::getFileNameView(), reason: %s",
                              e.getDescription().c_str()));
    }
    // "./saves/mygame.xml" is in upper case by now; this cut leaves "MYGAME.XML" and the next one
    // "MYGAME".
    const String::size_type p = view.rfind('/');
    if (p != String::npos && p > 0)
        view = view.substr(p + 1);
    const String::size_type q = view.rfind('.');
    // A dot in first place is not taken for the start of an extension, so such a name does not
    // become empty.
    if (q != String::npos && q > 0)
        view = view.substr(0, q);
    return view.substr(0, 32);
}

void GraphicSelectorSaves::reloadFileList() { updateFileList(savesDirectory()); }

void GraphicSelectorSaves::updateFileList(const String& sDirectory)
{
    std::vector<SavedGameEntry> entries;
    for (const std::string& entry : ot::io::File(sDirectory).list()) {
        // Only regular files: a FIFO or a device would block whoever opens it.
        const String path = sDirectory + entry;
        if (!ot::io::File(path).isFile())
            continue;
        // A name that is not UTF-8 is shown with its stray bytes replaced and
        // still opens its own file.
        const String n = ot::io::replaceInvalidUtf8(entry, '?');
        String u = n;
        try {
            u = ot::StringUtils::toUpperCase(n);
        } catch (const ot::IllegalCharacterException& e) {
            logger().error(format("IllegalCharacterException in GraphicSelectorSaves::updateFileList(), reason: %s",
                                  e.getDescription().c_str()));
        }
        // Five bytes are the extension and at least one more: "a.xml" is listed, a bare ".xml" is
        // not. Comparing in upper case accepts the extension in mixed case.
        if (u.size() < 5 || u.compare(u.size() - 4, 4, ".XML") != 0)
            continue;
        const String view = clipToRow(getFileNameView(n));
        entries.emplace_back(view, path);
        logger().debug(format("GraphicSelectorSaves::updateFileList(), fileNameView: %s, filePath: %s", view.c_str(),
                              path.c_str()));
    }
    // Byte order of the shown names; rows of equal names keep the listing's
    // order and each its own file.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SavedGameEntry& a, const SavedGameEntry& b) { return a.first < b.first; });
    // Old rows and old paths go together. The new ids start from 5 again, so a path left in the
    // map could answer for a row that no longer stands for it.
    getSelectorMenuInfo()->removeEventGroup(1);
    filePathMap.clear();
    constructItemsMenu(entries);
}

void GraphicSelectorSaves::constructItemsMenu(const std::vector<SavedGameEntry>& entries)
{
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    int i = 0;
    for (const SavedGameEntry& e : entries) {
        // Id and position both follow from the index: the third row, i = 2, gets id 7 and y 206.
        const int id = 5 + i;
        auto* row = new GraphicMenuItemButton(611, 184 + 11 * i, e.first, ROW_FONT, id, true, this);
        row->setToggleMode(1);
        row->setEventGroupId(1);
        updateItemVisibility(true, row);
        rows->addMenuItem(row);
        filePathMap[id] = e.second;
        logger().debug(
            format("GraphicSelectorSaves::constructItemsMenu(), dMenuItemId: %d,fileNameView: %s, filePath: %s", id,
                   e.first.c_str(), e.second.c_str()));
        ++i;
    }
    // A rebuilt list starts from the top, because the old scroll position says nothing about the
    // new entries.
    setTopIndex(0);
    layoutItems(getTopIndex());
    if (!updateThumbPosition() && getMaxTopIndex() == 0)
        setThumbY(getThumbMinY());
}

bool GraphicSelectorSaves::findFilePath(int dId, String* sPath)
{
    auto it = filePathMap.find(dId);
    if (it == filePathMap.end())
        return false;
    // The path is optional, so a caller may pass null to ask only whether the row has a file. On
    // false the target is left untouched.
    if (sPath)
        *sPath = it->second;
    return true;
}

bool GraphicSelectorSaves::findNextFilePath(int dId, String* sPath)
{
    // Finds the first id greater than dId, so dId itself need not exist: with ids 5, 6 and 8, both
    // 6 and 7 lead to 8.
    auto it = filePathMap.upper_bound(dId);
    if (it == filePathMap.end())
        return false;
    if (sPath)
        *sPath = it->second;
    return true;
}

bool GraphicSelectorSaves::findPreviousFilePath(int dId, String* sPath)
{
    // The first id not below dId; one step back gives the nearest smaller one. With ids 5, 6 and
    // 8, both 7 and 8 lead to 6, while 5 has no predecessor.
    auto it = filePathMap.lower_bound(dId);
    if (it == filePathMap.begin())
        return false;
    --it;
    if (sPath)
        *sPath = it->second;
    return true;
}

int GraphicSelectorSaves::checkSelected()
{
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    const String input = owner ? owner->getInputText() : String();
    // A copy: setSelected may scroll, which moves the rows but keeps the list.
    std::vector<GraphicMenuItem*> snapshot(rows->begin(), rows->end());
    // setSelected() takes the place in the list, not the id, so rows without a path are counted as
    // well.
    int k = 0;
    for (GraphicMenuItem* row : snapshot) {
        if (row == nullptr)
            continue;
        String path;
        if (!findFilePath(row->getId(), &path)) {
            logger().error(
                format("Error in GraphicSelectorSaves::checkSelected(), itemId: %d not found", row->getId()));
            ++k;
            continue;
        }
        // Compares the view of the path rather than the row's caption, which may have been clipped
        // to fit. Among rows with equal views, the first one wins.
        const String view = getFileNameView(path);
        logger().debug(format("GraphicSelectorSaves::checkSelected(), 1:%s, 2:%s", view.c_str(), input.c_str()));
        if (view == input) {
            setSelected(k, true);
            return 1;
        }
        ++k;
    }
    // Without a match no row may stay checked, or fileForInput() and Delete in the owner would
    // work with a row that the input no longer names.
    rows->setAllChecked(false);
    return 0;
}

int GraphicSelectorSaves::getCheckedRowId() { return getSelectorMenuInfo()->getCheckedMenuItemId(1); }

void GraphicSelectorSaves::onClick(int dId)
{
    GraphicSelector::onClick(dId);
    // An id that belongs to no row has been dealt with by the base class and needs no path.
    if (getSelectorMenuInfo()->getMenuItem(dId) == nullptr)
        return;
    String path;
    if (findFilePath(dId, &path)) {
        if (owner)
            owner->selectFile(path);
    } else {
        logger().error(format("Error in GraphicSelectorSaves::onClick(INT dId), itemId: %d not found", dId));
    }
}

void GraphicSelectorSaves::removeFileName(int dMenuItemId)
{
    if (getSelectorMenuInfo()->getMenuItem(dMenuItemId) == nullptr) {
        logger().error(
            format("GraphicSelectorSaves::removeFileName(INT dMenuItemId), menu item not found, dMenuItemId: %d",
                   dMenuItemId));
        return;
    }
    auto it = filePathMap.find(dMenuItemId);
    if (it == filePathMap.end())
        return;
    // Forgets the path and the row but leaves the file alone. The other paths keep their ids, so
    // the map may have gaps, which the next and previous searches step over.
    filePathMap.erase(it);
    removeItem(dMenuItemId);
    // An empty path makes the owner clear its preview, file name and input text.
    if (owner)
        owner->selectFile("");
    refresh();
}

void GraphicSelectorSaves::setVisible(bool bVisible)
{
    // Checked before the base class changes the visibility, so the directory is read again when
    // the list goes from hidden to shown and not on a repeated call.
    if (bVisible && !GraphicObject::isVisible()) {
        reloadFileList();
        checkSelected();
    }
    GraphicSelector::setVisible(bVisible);
}

} // namespace graphics
