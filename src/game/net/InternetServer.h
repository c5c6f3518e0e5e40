#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <set>

#include "game/net/InternetSender.h"
#include "game/net/RequestHead.h"

struct soap;

namespace game {

// The program's single game server: a thread that accepts connections and
// hands each to a connection thread of its own, so a slow caller delays no
// other. A connection thread reads the request's head (its HTTP header and
// the ids at the start of the body) within a short deadline and only then
// decides, from the caller's address and those ids, whether the body is read
// at all; one request is served per connection. The operations answer from
// the outgoing queue and park requests in the incoming queue.
class InternetServer : public InternetSender {
public:
    static constexpr INT CONNECTION_SILENCE_MILLIS = 20000;
    // A request must arrive whole within this time, however it trickles.
    static constexpr int REQUEST_DEADLINE_SECONDS = 5;
    // The head of every request must arrive within this time.
    static constexpr int HEAD_DEADLINE_MILLIS = 2000;
    // Connections served at once from callers that hold no side, in all and
    // from one address; more are closed unread. The addresses of the peers
    // holding a side have a share of their own.
    static constexpr int MAX_CONNECTIONS = 32;
    static constexpr int MAX_CONNECTIONS_PER_PEER = 4;
    static constexpr int MAX_PEER_CONNECTIONS = 16;
    // When the peers' share is full, a connection of the newcomer's address
    // that has been sending its request for this long is closed for it.
    static constexpr int EVICTABLE_AFTER_MILLIS = 500;

    // What a request's head lets through.
    enum class Admission {
        // Read and serve the request, whose body may be at most `limit` bytes.
        SERVE,
        // The ids alone refuse it: the operation answers from them and the
        // body is never read.
        ANSWER_FROM_IDS,
        // Closed with an HTTP error.
        CLOSE
    };
    Admission admitHead(const RequestHead& head, unsigned int uAddress, size_t& limit);
    // Whether the address is that of a peer holding a side.
    bool isPeerAddress(unsigned int uAddress);

    static ot::RefPtr<InternetServer> getInstance(int dUnused = -1);
    // Null unless built; never builds the server.
    static ot::RefPtr<InternetServer> getExistingInstance();
    static void releaseInstance();

    ~InternetServer() override;

    void run() override;
    // Stopping also ends a pending accept at once.
    void setStopped(bool bStopped) override;
    // When stopped: prepares the context and starts the thread. 1 when the
    // server runs afterwards; never throws.
    bool start() override;
    // Stops the thread, then drops the queued moves and game starts.
    void stop() override;
    const char* getName() override;
    void disable() override;

    BOOL init();
    // Binds the listening socket; 0 when stopped, throws on failure.
    BOOL bind();
    INT getPort();
    void setPort(INT dPort);

    // Face transfers (the file of a request or of an answer) in flight at
    // once, from all callers; more are answered not ready (-3) unread, so
    // their memory stays bounded.
    static constexpr int MAX_FACE_TRANSFERS = 1;
    // Takes a place for a face transfer for the connection served on the
    // context, held until that connection ends; false when none is free.
    bool takeFaceTransfer(struct soap* soap);

    // Keeps the object until the connection served on the context has sent
    // its answer, which may refer to it; false (nothing kept) elsewhere.
    bool keepUntilAnswered(struct soap* soap, const ot::RefPtr<ot::ManagedObject>& object);

    // The connections being served now (for tests).
    int getConnectionCount();

    // The local address to listen on; empty (the default) is every address.
    static void setBindAddress(const String& sAddress);

    // The process-wide time of the last "server.wrongclientversion" message.
    static std::atomic<LONG>& lastVersionWarning();

    // A new game id unbinds both sides.
    void setGameId(LONG lGameId) override;

    // The peer whose game start was answered holds that side of the game:
    // its address and instance id. Requests for the side from anywhere else
    // are refused. False when another peer holds the side.
    bool bindPeer(CHAR cSquare, unsigned int uAddress, LONG lInstanceId);
    // Whether a request for the game and side comes from the peer holding it;
    // a refusal is logged once per address and game with the given text.
    bool admits(LONG lGameId, CHAR cSquare, unsigned int uAddress, const char* sRefusal);
    // The same for chat, which names the peer's instance instead of the game.
    bool admitsChat(CHAR cSquare, unsigned int uAddress, LONG lInstanceId, const char* sRefusal);
    bool isBound(CHAR cSquare);
    // The same checks as admits and admitsChat, without a log.
    bool holdsGame(LONG lGameId, CHAR cSquare, unsigned int uAddress);
    bool holdsSide(CHAR cSquare, unsigned int uAddress, LONG lInstanceId);
    // Opens both sides for the next game's start.
    void unbindPeers();

    // At most this many incoming commands other than chat and moves wait for
    // one peer address.
    static constexpr INT MAX_QUEUED_PER_PEER = 32;
    // Queues a request of a peer, within that peer's share of the queue.
    bool pushPeerCommand(const InternetSenderCommandWSPtr& command, unsigned int uAddress);

    // The serving side's move for the side: the next queued one, or else the
    // last one served while the caller has not shown that it has it, so a
    // repeated request gets the same move. Without one it waits up to
    // lWaitMillis for the move to be queued; a stop, or an end of the
    // side's game that the peer is to be told, ends the wait.
    InternetSenderCommandWSPtr takeServerMove(CHAR cSquare, long lWaitMillis = 0);
    // How long a request for the serving side's move waits for it.
    static constexpr long MOVE_WAIT_MILLIS = 100;
    // Queues the caller's move (0). A repeat of the last accepted one, the
    // same square and board (a call repeated after a lost answer, or a
    // replay), changes nothing and is refused (WS_REFUSED); a full queue
    // answers -3. The caller's move also confirms the last served move.
    INT acceptClientMove(const InternetSenderCommandWSPtr& move, unsigned int uAddress);
    // The game of the side ended on this copy: calls for it are refused from
    // now on, its start answer that was not taken is dropped, and when dEnd
    // is a PeerEnd the peer's next request for a move is answered with it and
    // the board, also after the next game's start.
    void endGame(CHAR cSquare, INT dEnd, const String& sBoard);
    bool isGameOver(CHAR cSquare);
    // Waits up to lMillis until the peer of the game that ended here last has
    // been answered with its end (it learns it at its next request for a
    // move) and no request is still being answered; false when that did not
    // happen in time. The end of the program waits so before the stop, as a
    // quit's outro gives the peer that time.
    bool waitForEndsTold(long lMillis);
    // The end the peer is told for a request for the game and side, 0 when
    // none; the game that ended last counts too.
    INT getGameEnd(LONG lGameId, CHAR cSquare, unsigned int uAddress, String* sBoard);
    // Whether the request names the game that ended last and comes from
    // its peer.
    bool isEndedGame(LONG lGameId, CHAR cSquare, unsigned int uAddress);
    // Logs a refusal once per address and text.
    void refuse(unsigned int uAddress, LONG lValue, const char* sRefusal);

    // A game start for a side held by another caller, while that side's game
    // runs. From the holder's address with another instance id: when the
    // holder has been silent for PEER_LEFT_SILENCE_MILLIS it was started
    // again, so the game ends (the opponent left) and the caller waits for
    // the next game like any other; otherwise the caller waits, and is told
    // that the game is taken once it has asked that long. From any other
    // address: taken at once. Answers 0 (wait, not ready) or WS_REFUSED.
    static constexpr LONG PEER_LEFT_SILENCE_MILLIS = 3000;
    INT challengeSide(CHAR cSquare, unsigned int uAddress, LONG lInstanceId);
    // Whether the peer holding the side was found to have left its game.
    bool hasPeerLeft(CHAR cSquare);

    // The game start answer meant for the peer (one made for another peer's
    // request stays queued); taking it binds the side to the peer. A request
    // of that peer for another game (lGameId) ends the game answered or
    // played with it as stopped by the peer, and takes no answer. The peer
    // that took the answer and asks again, without a game id or with that
    // game's, gets it again until its first move is accepted.
    InternetSenderCommandWSPtr takeStartAnswer(CHAR cSquare, unsigned int uAddress, LONG lInstanceId,
                                               LONG lGameId = -1);

private:
    struct Side {
        bool bound = false;
        unsigned int address = 0;
        LONG instanceId = -1;
        // The start answer the holder took, given again to its repeated start.
        InternetSenderCommandWSPtr startAnswer;
        InternetSenderCommandWSPtr servedMove;
        InternetSenderCommandWSPtr acceptedMove;
        // When the holder's last admitted request came.
        LONG heard = 0;
        // The game's end on this copy and what the peer is told of it.
        bool over = false;
        bool left = false;
        INT end = 0;
        String endBoard;
        // Whether a request of the peer was answered with the end.
        bool told = false;
        // Another instance that asks for the side, and since when.
        LONG challenger = -1;
        LONG challengedSince = 0;
    };
    static int sideIndex(CHAR cSquare);
    void logRefusal(unsigned int uAddress, LONG lGameId, const char* sRefusal);

    struct Connection;
    InternetServer();
    void closeListening();
    void prepareContext();
    // Hands the accepted socket of the context to a connection thread.
    void serveAccepted(struct soap* soap);
    static void serveConnection(InternetServer* server, Connection* connection);
    // Reads the request's head into the connection; false when it did not
    // come whole within the deadline.
    bool readHead(Connection* connection, RequestHead& head);
    static int closeConnectionSocket(struct soap* soap, int socket);
    static size_t receive(struct soap* soap, char* buffer, size_t length);
    static int endReceiving(struct soap* soap);
    static int endServing(struct soap* soap);
    // Joins the finished connection threads, or all of them.
    void reapConnections(bool bAll);

    // Guarded by the sender's lock.
    std::array<Side, 2> sides;
    // The sides of the game that ended last, for its peer's calls after the
    // next game's start.
    LONG endedGameId = -1;
    std::array<Side, 2> endedSides;
    std::set<std::pair<unsigned int, String>> refusedAddresses;

    std::unique_ptr<struct soap> context;
    std::atomic<bool> contextReady{false};
    // Read by the server thread without the lock; setPort changes it while
    // that thread is stopped.
    std::atomic<INT> port;
    LONG lastRequestTime = -1;
    // Guards the listening socket number between the server thread, which
    // opens and closes it, and a stopping thread, which shuts it down.
    std::mutex masterMutex;
    int masterSocket = -1;
    // Guards the connection list and each connection's socket number between
    // the connection threads and a stopping thread, which shuts them down.
    std::mutex connectionsMutex;
    // Counts the ends told and the requests answered, for waitForEndsTold.
    void noteTold();
    bool endsTold();
    std::mutex toldMutex;
    std::condition_variable toldChanged;
    uint64_t toldEvents = 0;
    std::list<std::unique_ptr<Connection>> connections;
    std::atomic<int> faceTransfers{0};
};

} // namespace game
