// The XML form of a game, the saved-game file's <game> element: reading it
// back checks every value, writing it stores the game as it stands.
#include "game/Game.h"

#include <algorithm>
#include <memory>

#include <log4cpp/Category.hh>
#include <xercesc/dom/DOM.hpp>

#include "engines/AbstractEngine.h"
#include "engines/EngineException.h"
#include "engines/XMLHelper.h"
#include "game/Board.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/Move.h"
#include "game/ResourceBundle.h"
#include "ot/AutoLock.h"

using ot::RefPtr;

namespace game {

namespace {

using namespace XERCES_CPP_NAMESPACE;

// The category is looked up on the first call, so its use does not depend on the order in which
// global objects are set up.
log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.Game");
    return category;
}

// A saved game is outside input: any value it holds that the game cannot
// play ends the load with the general failure text.
[[noreturn]] void badContent(const String& sWhat)
{
    // The detail goes to the log and into the exception. As this function does not return, callers
    // go on after a failed test without an else branch, and may use the tested value directly.
    logger().error("Error in Game::Game(DOMNode *node), damaged saved game: " + sWhat);
    throw utils::CException(Game::DAMAGED_SAVED_GAME, "Game::Game(DOMNode *node)", "damaged saved game: " + sWhat);
}

// The node must be an element, since DOM gives other node types no attribute map. Callers take a
// null result as "attribute absent".
DOMNode* attribute(DOMNode* node, const char* name) { return XMLHelper::findAttribute(name, node->getAttributes()); }

// Strict decimal: an optional minus and digits only, within 32 bits.
bool parseInt(const String& sText, long long& value)
{
    size_t i = 0;
    bool negative = false;
    // A leading plus is taken as well, so "+7" reads as 7.
    if (i < sText.size() && (sText[i] == '-' || sText[i] == '+')) {
        negative = sText[i] == '-';
        ++i;
    }
    // At most ten digits are let through, so the sum below cannot overflow 64 bits. An
    // eleven-digit text fails even when it is only padded with zeros.
    if (i == sText.size() || sText.size() - i > 10)
        return false;
    long long result = 0;
    for (; i < sText.size(); ++i) {
        if (sText[i] < '0' || sText[i] > '9')
            return false;
        result = result * 10 + (sText[i] - '0');
    }
    value = negative ? -result : result;
    // Ten digits can still exceed 32 bits: "2147483648" is refused here, "-2147483648" is
    // accepted.
    return value >= INT32_MIN && value <= INT32_MAX;
}

// Both bounds are inclusive. A missing, malformed or out-of-range value ends the load, so callers
// test for an optional attribute first and can narrow the result to the range they asked for.
long long intAttribute(DOMNode* node, const char* name, long long min, long long max)
{
    DOMNode* attr = attribute(node, name);
    if (!attr)
        badContent(format("missing attribute %s", name));
    long long value = 0;
    if (!parseInt(XMLHelper::getNodeValue(attr), value) || value < min || value > max)
        badContent(format("attribute %s out of range", name));
    return value;
}

// Accepts exactly "X" or "O". A missing attribute becomes an empty text and fails the same test,
// so the first character exists when it is returned.
char sideAttribute(DOMNode* node, const char* name)
{
    DOMNode* attr = attribute(node, name);
    const String sValue = attr ? XMLHelper::getNodeValue(attr) : String();
    if (sValue != "X" && sValue != "O")
        badContent(format("attribute %s is no side", name));
    return sValue[0];
}

// Looks at direct children only and returns the first match, so text between the elements is
// skipped and a second element of the same name is ignored. Null when there is none.
DOMElement* childElement(DOMNode* node, const char* name)
{
    for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE && XMLHelper::getNodeName(child) == name)
            return static_cast<DOMElement*>(child);
    return nullptr;
}

} // namespace

// Copies both player elements into a document the game owns, because DOM nodes belong to the
// document they were made in and the parsed file need not outlive the load. The two element
// pointers are valid only as long as savedPlayers holds that document.
void Game::keepSavedPlayers(DOMElement* playerX, DOMElement* playerO)
{
    static const XMLCh core[] = {chLatin_C, chLatin_o, chLatin_r, chLatin_e, chNull};
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(core);
    if (!implementation)
        throw utils::CException("no XML Core implementation");
    // A Xerces document is freed with release(), so the shared pointer needs its own deleter.
    std::shared_ptr<DOMDocument> document(
        implementation->createDocument(nullptr, XMLHelper::toXML("players").c_str(), nullptr),
        [](DOMDocument* d) { d->release(); });
    DOMElement* root = document->getDocumentElement();
    // TRUE copies the whole subtree, including what the engine stored below the player. An
    // imported node has no parent yet, so it is hung under the root.
    savedPlayerX = static_cast<DOMElement*>(root->appendChild(document->importNode(playerX, true)));
    savedPlayerO = static_cast<DOMElement*>(root->appendChild(document->importNode(playerO, true)));
    savedPlayers = document;
}

// Builds a game from its saved element. initNewGame() sets the starting state first and
// readFromDOM() then replaces it piece by piece. When a constructor throws, the object's
// destructor does not run, so each failure path here releases the engines and the move list before
// the error goes on.
Game::Game(DOMNode* node)
{
    ot::AutoLock lock(*this);
    initNewGame();
    loaded = 1;
    started = true;
    // This value stands when the file has no status attribute.
    status = GAME_STATUS_RUNNING;
    try {
        readFromDOM(node);
    } catch (const utils::CException&) {
        deleteEngines();
        delete moves;
        moves = nullptr;
        throw;
    } catch (...) {
        logger().error("Unknown exception in Game::Game(XERCES_CPP_NAMESPACE_QUALIFIER DOMNode *node)");
        deleteEngines();
        delete moves;
        moves = nullptr;
        throw;
    }
    if (!gameEngineInfoX || !gameEngineInfoO) {
        if (!gameEngineInfoX)
            logger().error("Null gameEngineInfoX in Game::Game(DOMNode *node)");
        if (!gameEngineInfoO)
            logger().error("Null gameEngineInfoO in Game::Game(DOMNode *node)");
        deleteEngines();
        delete moves;
        moves = nullptr;
        throw engines::EngineException("Game::Game(DOMNode *node)", ResourceBundle::getMessage("game.invalidplayer"));
    }
}

// Reads the element in a fixed order: sides, status and type, then players with their engines,
// board, moves and spent times, and last the status check. The order matters, as the moves need
// the board for their index and are compared with its squares. Errors leave as exceptions, and the
// constructor cleans up what was built so far.
void Game::readFromDOM(DOMNode* node)
{
    if (!node || node->getNodeType() != DOMNode::ELEMENT_NODE)
        badContent("no game element");

    playingSquare = sideAttribute(node, "playing");
    startSquare = sideAttribute(node, "start");
    if (attribute(node, "status"))
        status = static_cast<int>(intAttribute(node, "status", GAME_STATUS_NOT_STARTED, GAME_STATUS_STOPPED));
    else
        logger().debug("Game::Game(DOMNode *node), gameStatus not found in saved game");
    const long long dType = intAttribute(node, "type", INT32_MIN, INT32_MAX);
    // A type number that is well formed but unknown does not count as damage: the game goes on
    // with the start game's type.
    gameInfo = GameConfig::getGameInfo(static_cast<LONG>(dType));
    if (!gameInfo) {
        logger().error("Error in Game(XERCES_CPP_NAMESPACE_QUALIFIER DOMNode *node), as null game info");
        gameInfo = GameConfig::getStartGameInfo();
    }

    DOMElement* players[2] = {childElement(node, "playerX"), childElement(node, "playerO")};
    for (int i = 0; i < 2; ++i) {
        const char* sideName = i == 0 ? "gameEngineX" : "gameEngineO";
        if (!players[i])
            badContent(format("missing %s", i == 0 ? "playerX" : "playerO"));
        DOMNode* nameAttr = attribute(players[i], "name");
        if (!nameAttr)
            badContent("player without name");
        const String sName = XMLHelper::getNodeValue(nameAttr);
        // The file identifies a player by name. The unique id used to create the engine comes from
        // the catalogue entry found here, not from the file.
        RefPtr<GameEngineInfo> info = GameConfig::getGameEngineInfoByName(sName);
        // Saved by an older build as typed ("ANNA "): the catalogue gives the
        // player back in its kept form.
        if (!info && GameEngineInfo::storedText(sName) != sName)
            info = GameConfig::getGameEngineInfoByName(GameEngineInfo::storedText(sName));
        if (!info) {
            logger().info(
                format("Info in Game::Game(XERCES_CPP_NAMESPACE_QUALIFIER DOMNode *node), %s not found, name: %s",
                       sideName, sName));
            // An unknown player gets its own message with the name in it, apart from the
            // damaged-file text, since the file itself may be in order.
            throw utils::CException(format(ResourceBundle::getMessage("game.enginenotfound"), sName));
        }
        engines::AbstractEngine* engine = GameConfig::createGameEngine(info->getUniqueId());
        // Each engine goes into its member at once. If X is found and O is not, the constructor's
        // deleteEngines() can still reach X's engine.
        if (i == 0) {
            engineX = engine;
            gameEngineInfoX = info;
        } else {
            engineO = engine;
            gameEngineInfoO = info;
        }
    }

    assignGameId();

    DOMElement* boardElement = childElement(node, "board");
    if (!boardElement)
        badContent("missing board");
    // Well-formed sizes other than 19 are refused here, so the fixed buffer and the index ranges
    // below hold for any board that gets through.
    if (intAttribute(boardElement, "rows", 0, INT32_MAX) != Board::DEFAULT_ROWS ||
        intAttribute(boardElement, "columns", 0, INT32_MAX) != Board::DEFAULT_COLUMNS)
        badContent("board is not 19 x 19");
    const int size = Board::DEFAULT_ROWS * Board::DEFAULT_COLUMNS;
    // Room beyond the board, so that too long a text shows.
    unsigned char squares[Board::DEFAULT_ROWS * Board::DEFAULT_COLUMNS + 8];
    // Starting at the buffer's beginning makes the count 0 if nothing is decoded, which fails the
    // size test.
    unsigned char* end = squares;
    // The buffer takes up to 369 bytes. A text of 362 squares therefore gives a count of 362 and
    // is refused, instead of being cut to a fitting 361.
    XMLHelper::getNodeValueBase64(boardElement, squares, squares + sizeof(squares), &end);
    if (end - squares != size)
        badContent("board does not hold 361 squares");
    // The squares are checked before the board is built from them; N marks an empty square, as in
    // the played board below.
    for (int i = 0; i < size; ++i)
        if (squares[i] != 'X' && squares[i] != 'O' && squares[i] != 'N')
            badContent("board holds a square other than X, O and N");
    board = new Board(reinterpret_cast<const char*>(squares), Board::DEFAULT_ROWS, Board::DEFAULT_COLUMNS);

    // The engines are initialised, and then given their saved part, by the
    // referee on their own threads; until then the game keeps a copy.
    keepSavedPlayers(players[0], players[1]);

    DOMElement* movesElement = childElement(node, "moves");
    if (!movesElement)
        badContent("missing moves");
    // Every move must land on a square that no earlier move took.
    std::vector<bool> taken(static_cast<size_t>(size), false);
    // The board the moves build, which must be the saved one.
    std::vector<unsigned char> played(static_cast<size_t>(size), 'N');
    for (DOMNode* child = movesElement->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE || XMLHelper::getNodeName(child) != "move")
            continue;
        const char cField = sideAttribute(child, "field");
        const int dRow = static_cast<int>(intAttribute(child, "row", 0, Board::DEFAULT_ROWS - 1));
        const int dColumn = static_cast<int>(intAttribute(child, "col", 0, Board::DEFAULT_COLUMNS - 1));
        const long long lDuration = intAttribute(child, "dur", 0, INT32_MAX);
        // The index must follow the same layout as the decoded squares, because the played board
        // is compared with them position by position.
        const size_t index = static_cast<size_t>(board->getIndex(dRow, dColumn));
        if (taken[index])
            badContent(format("two moves on row %d, column %d", dRow, dColumn));
        taken[index] = true;
        played[index] = static_cast<unsigned char>(cField);
        addMove(RefPtr<Move>(new Move(dRow, dColumn, cField, static_cast<LONG>(lDuration))));
    }

    // Since no square was taken twice, each move accounts for exactly one square. An X on the
    // board without a move for it, or a move on a square saved as N, ends the load.
    if (!std::equal(played.begin(), played.end(), squares))
        badContent("board and moves disagree");

    // The spent times are optional, so a file without them still loads. They are set after the
    // moves have been added.
    if (attribute(node, "spentx"))
        setMovesDuration('X', static_cast<long>(intAttribute(node, "spentx", 0, INT32_MAX)));
    if (attribute(node, "spento"))
        setMovesDuration('O', static_cast<long>(intAttribute(node, "spento", 0, INT32_MAX)));

    // Makes the effective name, description, sort and type fall back to the local fields, so a
    // peer's identity left in the catalogue entry is not shown for the loaded game.
    gameEngineInfoX->setRemoteInfoValid(false);
    gameEngineInfoO->setRemoteInfoValid(false);

    logger().debug(format("Game::Game(DOMNode *node), before checkGameStatus(), gameStatus: %d, winnerSquare: %c",
                          status, winnerSquare));
    // Runs last, when sides, board, moves and times are in place. The file holds a status but no
    // winner; the log entries around this call show both before and after it.
    checkGameStatus();
    logger().debug(format("Game::Game(DOMNode *node), after checkGameStatus(), gameStatus: %d, winnerSquare: %c",
                          status, winnerSquare));
}

// Appends a game element to parent in the form readFromDOM() takes. The lock is held throughout,
// so that board, moves and times belong to the same moment; a board that disagreed with its moves
// would be refused on loading.
bool Game::toDOM(DOMDocument* document, DOMElement* parent)
{
    ot::AutoLock lock(*this);
    DOMElement* element = XMLHelper::createChildElement(document, parent, "game", "");
    XMLHelper::setAttributeChar(element, "playing", playingSquare);
    XMLHelper::setAttributeChar(element, "start", startSquare);
    XMLHelper::setAttributeInt(element, "status", status);
    // A game without a type plays untimed, as the normal type does.
    XMLHelper::setAttributeInt(element, "type", gameInfo ? static_cast<int>(gameInfo->getType()) : 0);
    XMLHelper::setAttributeLong(element, "spentx", getSpentTime('X'));
    XMLHelper::setAttributeLong(element, "spento", getSpentTime('O'));
    if (engineX) {
        DOMElement* player = XMLHelper::createChildElement(document, element, "playerX", "");
        // The load finds the player again by this name. What the engine stores below the element
        // is what keepSavedPlayers() later copies.
        XMLHelper::setAttribute(player, "name", gameEngineInfoX ? gameEngineInfoX->getName() : String());
        engineX->store(document, player);
        if (engineO) {
            player = XMLHelper::createChildElement(document, element, "playerO", "");
            XMLHelper::setAttribute(player, "name", gameEngineInfoO ? gameEngineInfoO->getName() : String());
            engineO->store(document, player);
        }
    }
    // The squares go out as raw bytes in Base64: 361 squares make 484 characters, not counting
    // line breaks. Rows and columns are written beside them, and the load checks both.
    if (board) {
        DOMElement* boardElement = XMLHelper::createChildElementBase64(
            document, element, "board", reinterpret_cast<const unsigned char*>(board->getData()), board->getSize());
        XMLHelper::setAttributeInt(boardElement, "rows", board->getRows());
        XMLHelper::setAttributeInt(boardElement, "columns", board->getColumns());
    }
    DOMElement* movesElement = XMLHelper::createChildElement(document, element, "moves", "");
    if (moves) {
        // Written in list order, which is the order in which the load adds the moves again.
        for (const auto& move : *moves) {
            DOMElement* moveElement = XMLHelper::createChildElement(document, movesElement, "move", "");
            XMLHelper::setAttributeChar(moveElement, "field", move->cSquare);
            XMLHelper::setAttributeInt(moveElement, "row", move->dRow);
            XMLHelper::setAttributeInt(moveElement, "col", move->dColumn);
            XMLHelper::setAttributeLong(moveElement, "dur", move->lDuration);
        }
    }
    return true;
}

} // namespace game
