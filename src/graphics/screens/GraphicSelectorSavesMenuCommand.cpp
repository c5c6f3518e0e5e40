/*
 * Carries out one queued load, save or delete for the file name given at construction. A load only
 * records the name and posts an event, a save writes the referee's current game while holding that
 * game's lock, and a delete must first pass isDeletableSavedGame. A CException from storing and an
 * IOException from deleting end here as a message to the player, so neither reaches the code that
 * runs the queue.
 */
#include "graphics/screens/GraphicSelectorSavesMenuCommand.h"

#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/Properties.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "game/XMLGameState.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "graphics/toolkit/ShellState.h"
#include "ot/AutoLock.h"
#include "ot/io/File.h"
#include "ot/io/IOException.h"

#include <log4cpp/Category.hh>

#include <filesystem>
#include <system_error>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorSavesMenuCommand");
    return c;
}

} // namespace

GraphicSelectorSavesMenuCommand::GraphicSelectorSavesMenuCommand(int dType, const String& sFile)
    : game::Command(dType), sFileName(sFile)
{}

GraphicSelectorSavesMenuCommand::~GraphicSelectorSavesMenuCommand() = default;

bool GraphicSelectorSavesMenuCommand::isDeletableSavedGame(const String& sFile)
{
    namespace fs = std::filesystem;
    // The error_code overloads report file system failures here instead of throwing; each failure
    // checked below makes the answer false.
    std::error_code ec;
    const fs::path file(sFile);
    // symlink_status looks at the link itself, so a link to a regular file is refused, as is a
    // missing file.
    if (sFile.empty() || !fs::is_regular_file(fs::symlink_status(file, ec)) || ec)
        return false;
    // weakly_canonical also accepts a directory that does not exist.
    const fs::path directory =
        fs::weakly_canonical(game::Properties::getGlobalString("game.saves.dir", "./saves/"), ec);
    if (ec)
        return false;
    // Only the parent is resolved, so "./saves/../saves/a" still counts as lying in saves.
    // absolute comes first because a bare file name has an empty parent path.
    const fs::path parent = fs::canonical(fs::absolute(file, ec).parent_path(), ec);
    if (ec)
        return false;
    // A path ending in a separator has an empty file name, and "/x/saves/" would not compare equal
    // to "/x/saves".
    fs::path d = directory;
    if (d.filename().empty())
        d = d.parent_path();
    // Equality, not a prefix test: a file in a subdirectory of the saves directory is refused.
    return parent == d;
}

void GraphicSelectorSavesMenuCommand::execute()
{
    switch (getType()) {
    case LOAD:
        // The name is stored before the event is posted, so it is in place whenever the event is
        // handled.
        game::GameConfig::setSaveFileName(sFileName);
        pushUserEvent(UM_NEW_GAME, 1);
        break;
    case SAVE: {
        // Without a referee the game is null. The lock further down dereferences it, so this
        // relies on isSavable refusing null.
        ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
        ot::RefPtr<game::Game> game = referee ? referee->getGame() : ot::RefPtr<game::Game>();
        // Nothing replaces a saved game but a game that was started.
        if (!game::XMLGameState::isSavable(game)) {
            logger().info(format("GraphicSelectorSavesMenuCommand::execute(), no game to save, %s is left as it is",
                                 sFileName.c_str()));
            GraphicSysCom::postMessage(game::ResourceBundle::getMessage("io.nogametosave"), 1);
            return;
        }
        // The referee thread plays on this game.
        ot::AutoLock lock(*game);
        // The success message is reached only when store returns; a CException skips it and its
        // reason is posted instead.
        try {
            game::XMLGameState::store(sFileName, game);
            GraphicSysCom::postMessage(game::ResourceBundle::getMessage("io.savegameOK"));
        } catch (const utils::CException& e) {
            GraphicSysCom::postMessage(e.getReason(), 1);
        }
        break;
    }
    case DELETE:
        // A refused file is thrown as an IOException so that it shares the log entry and message
        // of a failed deletion.
        try {
            // Only a saved game of the saves directory itself, never what a
            // link points to.
            if (!isDeletableSavedGame(sFileName))
                throw ot::io::IOException(format("not a saved game of the saves directory: %s", sFileName.c_str()));
            ot::io::File(sFileName).deleteFile();
        } catch (const ot::io::IOException& e) {
            logger().info(format("Caught IOException in GraphicSelectorSavesMenuCommand(), reason: %s",
                                 e.getDescription().c_str()));
            GraphicSysCom::postMessage(
                format(game::ResourceBundle::getMessage("io.deletiongamefailed"), sFileName.c_str()), 1);
        }
        break;
    default: break;
    }
}

} // namespace graphics
