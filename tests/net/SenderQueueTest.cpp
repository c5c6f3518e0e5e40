/*
 * Pushes commands into the incoming and outgoing queues of a sender and checks which are kept, in
 * what order they come out and how full the queues may get. A command is matched by its id and its
 * square, where a command without a square and a request for any square follow rules of their own.
 * The queue tests build their own senders, so no queue state passes from one to the next. The last
 * tests cover the helpers that turn texts and player descriptions into SOAP data and back, with
 * their limits on what a peer sends.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"

#include "game/net/GameEngineInfoInternet.h"
#include "game/net/InternetSender.h"
#include "game/net/SoapBlocks.h"
#include "game/net/utilsNet.h"
#include "soap/soapH.h"

using namespace game;

namespace {

// As the square of a query this matches a command of any side. It is not NO_SQUARE, which marks a
// command that belongs to no side.
const CHAR ANY = static_cast<CHAR>(-1);

// Commands are not unique unless asked for, so repeated pushes in the other tests all count.
InternetSenderCommandWSPtr command(INT id, CHAR square, bool unique = false)
{
    InternetSenderCommandWSPtr c = new InternetSenderCommandWS(id, square);
    c->setUnique(unique ? 1 : 0);
    return c;
}

// Adds nothing to InternetSender, so what the tests see is the behaviour of the base class alone.
struct Held : InternetSender {};

} // namespace

TEST(SenderQueue, NewCommandHasItsDefaults)
{
    InternetSenderCommandWS c(3);
    EXPECT_EQ(c.getCommandId(), 3);
    EXPECT_EQ(c.isResultQueued(), 1);
    EXPECT_EQ(c.isUnique(), 0);
    EXPECT_EQ(c.getSquare(), NO_SQUARE);
    EXPECT_EQ(c.getMovePosition(), -1);
    EXPECT_EQ(c.getMoveDuration(), -1);
    EXPECT_EQ(c.getGameId(), -1);
    EXPECT_EQ(c.getPeerInstanceId(), -1);
    // The constructor with a third argument turns result queueing off, while the shorter form
    // above leaves it on.
    EXPECT_EQ(InternetSenderCommandWS(0, 1, 'X').isResultQueued(), 0);
}

// What is left in the queue after the pushes, by uniqueness and square.
TEST(SenderQueue, UniquePushesAreDroppedOnlyNextToAnEqualCommand)
{
    struct Case {
        std::vector<InternetSenderCommandWSPtr> pushes;
        INT expected;
    };
    // The flag of the command being pushed decides, not that of the one already queued: a plain
    // 'X' followed by a unique 'X' leaves 1. A unique command without a square also counts as
    // equal to an 'X' with the same id, while another square or another id keeps both.
    const Case cases[] = {
        {{command(0, NO_SQUARE, true), command(0, NO_SQUARE, true)}, 1},
        {{command(0, NO_SQUARE), command(0, NO_SQUARE)}, 2},
        {{command(2, 'O'), command(2, 'X', true)}, 2},
        {{command(2, 'X'), command(2, 'X', true)}, 1},
        {{command(2, 'X'), command(2, NO_SQUARE, true)}, 1},
        {{command(2, 'X'), command(3, 'X', true)}, 2},
    };
    for (const Case& c : cases) {
        ot::RefPtr<Held> sender = new Held();
        for (const InternetSenderCommandWSPtr& p : c.pushes)
            sender->pushOutcomingCommand(p);
        EXPECT_EQ(sender->getOutgoingCount(), c.expected);
        // The same objects go into the second queue, which must apply the same rule on its own.
        for (const InternetSenderCommandWSPtr& p : c.pushes)
            sender->pushIncomingCommand(p);
        EXPECT_EQ(sender->getIncomingCount(), c.expected);
    }
}

TEST(SenderQueue, PopTakesSquarelessCommandsForAnySquareButHasDoesNot)
{
    ot::RefPtr<Held> sender = new Held();
    InternetSenderCommandWSPtr x = command(1, 'X');
    InternetSenderCommandWSPtr none = command(1, NO_SQUARE);
    sender->pushIncomingCommand(x);
    sender->pushIncomingCommand(none);
    // The squareless command is not reported for a particular side, although the pop below would
    // hand it out.
    EXPECT_FALSE(sender->hasIncomingCommand(1, 'O'));
    EXPECT_TRUE(sender->hasIncomingCommand(1, ANY));
    // The pop passes over the older 'X' command, which belongs to the other side, and takes the
    // squareless one behind it.
    EXPECT_EQ(sender->popIncomingCommand(1, 'O'), none);
    EXPECT_FALSE(sender->popIncomingCommand(1, 'O'));
    // Without a square the pop takes a command of whichever side.
    EXPECT_EQ(sender->popIncomingCommand(1), x);

    sender->pushOutcomingCommand(command(5, 'O'));
    sender->pushOutcomingCommand(command(0, 'X'));
    // Commands leave in the order they were pushed, not by id: 5 comes out before 0.
    EXPECT_EQ(sender->popOutgoingCommand()->getCommandId(), 5);
    EXPECT_EQ(sender->popOutgoingCommand()->getCommandId(), 0);
    // An empty queue gives a null pointer.
    EXPECT_FALSE(sender->popOutgoingCommand());
}

TEST(SenderQueue, RemoveTakesTheSideAndSquarelessCommandsAndResetKeepsTheGame)
{
    ot::RefPtr<Held> sender = new Held();
    EXPECT_FALSE(sender->hasGameId());
    sender->setGameId(12);
    // Removing for 'X' takes both 'X' commands and the squareless one, so of these four just the
    // 'O' command is left.
    for (CHAR s : {'X', NO_SQUARE, 'O', 'X'})
        sender->pushIncomingCommand(command(2, s));
    sender->removeIncomingCommands(2, 'X');
    ASSERT_EQ(sender->getIncomingCount(), 1);
    EXPECT_EQ(sender->popIncomingCommand(2)->getSquare(), 'O');

    sender->pushOutcomingCommand(command(4, 'X'));
    sender->pushIncomingCommand(command(4, 'X'));
    sender->setConnected(1);
    // A reset empties both queues but leaves the game id and the connection state, so a caller
    // that wants another game has to set it separately.
    sender->reset();
    EXPECT_EQ(sender->getIncomingCount() + sender->getOutgoingCount(), 0);
    EXPECT_EQ(sender->getGameId(), 12);
    EXPECT_TRUE(sender->isConnected());
    // -1 means no game.
    sender->setGameId(-1);
    EXPECT_FALSE(sender->hasGameId());
}

// Chat and the other commands fill bounds of their own in both queues, and
// a move finds room however full they are.
TEST(SenderQueue, APeerCannotGrowAQueueWithoutBoundNorCrowdOutAMove)
{
    // One sender serves both rounds, so the incoming queue is still full while the outgoing one is
    // filled. Its bounds therefore cannot be shared with the other queue.
    ot::RefPtr<Held> sender = new Held();
    for (bool incoming : {true, false}) {
        auto push = [&](INT id) {
            return incoming ? sender->pushIncomingCommand(command(id, 'X'))
                            : sender->pushOutcomingCommand(command(id, 'X'));
        };
        auto count = [&] { return incoming ? sender->getIncomingCount() : sender->getOutgoingCount(); };
        // Chat and moves have different command ids in each direction, and each queue has to
        // recognise its own.
        const INT chat = incoming ? WS_SET_CHAT_MESSAGE_ID : WS_GET_CHAT_MESSAGE_ID;
        const INT move = incoming ? WS_SET_CLIENT_MOVE_ID : WS_GET_SERVER_MOVE_ID;
        for (INT i = 0; i < InternetSender::MAX_CHAT_QUEUED + 10; ++i)
            push(chat);
        EXPECT_EQ(count(), InternetSender::MAX_CHAT_QUEUED);
        for (INT i = 0; i < InternetSender::MAX_QUEUE_LENGTH + 10; ++i)
            push(WS_SET_CLIENT_GAME_ENGINE_INFO_ID);
        // The ten surplus commands are dropped, but the full chat share takes nothing from the
        // room of the others.
        EXPECT_EQ(count(), InternetSender::MAX_CHAT_QUEUED + InternetSender::MAX_QUEUE_LENGTH);
        EXPECT_FALSE(push(chat));
        EXPECT_TRUE(push(move));
        EXPECT_TRUE(push(move));
        // Both moves were accepted beyond the two filled bounds, hence the 2 on top.
        EXPECT_EQ(count(), InternetSender::MAX_CHAT_QUEUED + InternetSender::MAX_QUEUE_LENGTH + 2);
    }
}

// A chat flood is said once, though the reader makes room now and then;
// once the chat has drained, the next flood is said again.
TEST(SenderQueue, AChatFloodIsSaidOnceWhileItLasts)
{
    LogCapture log("game.InternetSender");
    ot::RefPtr<Held> sender = new Held();
    const std::string said = "chat queue full";
    for (INT i = 0; i < InternetSender::MAX_CHAT_QUEUED + 5; ++i)
        sender->pushIncomingCommand(command(WS_SET_CHAT_MESSAGE_ID, 'O'));
    // Each round frees one place, fills it again and is then refused once. These 20 refusals add
    // no message, because a single free place does not count as the end of the flood.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(sender->popIncomingCommand(WS_SET_CHAT_MESSAGE_ID));
        EXPECT_TRUE(sender->pushIncomingCommand(command(WS_SET_CHAT_MESSAGE_ID, 'O')));
        EXPECT_FALSE(sender->pushIncomingCommand(command(WS_SET_CHAT_MESSAGE_ID, 'O')));
    }
    EXPECT_EQ(log.count(said), 1);
    // Emptying the chat ends the flood. One push beyond the bound is then enough for the second
    // message.
    sender->removeIncomingCommands(WS_SET_CHAT_MESSAGE_ID);
    for (INT i = 0; i < InternetSender::MAX_CHAT_QUEUED + 1; ++i)
        sender->pushIncomingCommand(command(WS_SET_CHAT_MESSAGE_ID, 'O'));
    EXPECT_EQ(log.count(said), 2);
}

TEST(SenderQueue, ConcurrentPushesAndPopsLoseNothing)
{
    // Each thread pushes and pops under its own id and has at most one command waiting, so the
    // queue bounds are never reached and cannot hide a loss.
    ot::RefPtr<Held> sender = new Held();
    const int perThread = 200;
    std::atomic<int> popped{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                sender->pushIncomingCommand(command(t, t == 0 ? 'X' : 'O'));
                if (sender->popIncomingCommand(t))
                    ++popped;
            }
        });
    for (std::thread& t : threads)
        t.join();
    // Popped and remaining commands together must make 2 * 200 = 400. The sum is taken after both
    // joins, when nothing changes it any more.
    EXPECT_EQ(popped.load() + sender->getIncomingCount(), 2 * perThread);
}

TEST(NetworkHelpers, TextsBecomeBlocksWithTheirNul)
{
    // The size includes the closing NUL, so an empty text still makes a block of one byte.
    const std::pair<std::string, int> cases[] = {{"", 1}, {"abc", 4}};
    for (const auto& c : cases) {
        xsd__base64Binary block;
        toBinary(c.first, &block);
        ASSERT_EQ(block.__size, c.second);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block.__ptr)), c.first);
        EXPECT_EQ(block.__ptr[c.second - 1], 0);
        // toBinary() allocates the bytes with new[] and leaves them to the caller.
        delete[] block.__ptr;
    }
}

// Both sides read a peer's text block alike: up to its NUL, never past its
// size, and at most MAX_BLOCK_TEXT characters.
TEST(NetworkHelpers, AReceivedBlockEndsAtItsNulItsSizeOrTheCap)
{
    struct Case {
        std::string bytes;
        int size;
        std::string expected;
    };
    const std::string overLong(MAX_BLOCK_TEXT + 50, 'x');
    // The first text has 7 characters plus the literal's NUL, 8 bytes in all, and ends at the
    // inner NUL. The second has no NUL within its 3 bytes and ends at its size. A zero or negative
    // size reads nothing.
    const Case cases[] = {
        {std::string("abc\0def", 8), 8, "abc"},
        {"abcdef", 3, "abc"},
        {"abc", 0, ""},
        {"abc", -4, ""},
        {overLong, static_cast<int>(overLong.size()), std::string(MAX_BLOCK_TEXT, 'x')},
    };
    for (const Case& c : cases) {
        // The block points into this copy, which has to live until the text has been read.
        std::string bytes = c.bytes;
        xsd__base64Binary block{};
        block.__ptr = reinterpret_cast<unsigned char*>(&bytes[0]);
        block.__size = c.size;
        EXPECT_EQ(blockText(&block), c.expected) << c.bytes.substr(0, 10) << " / " << c.size;
    }
    EXPECT_EQ(blockText(nullptr), "");

    struct soap soap;
    soap_init(&soap);
    xsd__base64Binary* sent = contextBlock(&soap, "move 7");
    // Six characters and the NUL.
    EXPECT_EQ(sent->__size, 7);
    EXPECT_EQ(blockText(sent), "move 7");
    // The block belongs to the soap context, so it may not be used after this. Managed objects go
    // first, then the remaining data, then the context itself.
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
}

TEST(NetworkHelpers, AReceivedDescriptionKeepsItsValuesAndBoundsItsTexts)
{
    // Zero-initialised, so the text pointers not set below are null; they must read as empty
    // texts.
    api__GameEngineInfoInternet wire{};
    std::string longName(5000, 'n');
    wire.name = longName.data();
    wire.cSquare = 'O';
    wire.dRating = 1234;
    wire.lUniqueId = 8;
    wire.dAnimPlayModeLose = 3;
    GameEngineInfoInternet info(&wire);
    EXPECT_EQ(info.getName().size(), GameEngineInfoInternet::MAX_TEXT_LENGTH);
    EXPECT_EQ(info.getDescription(), "");
    EXPECT_EQ(info.getAnimationFile(2), "");
    EXPECT_EQ(info.getSquare(), 'O');
    EXPECT_EQ(info.getRating(), 1234);
    EXPECT_EQ(info.getUniqueId(), 8);
    // The play mode for losing is found under index 2.
    EXPECT_EQ(info.getAnimationPlayMode(2), 3);
}
