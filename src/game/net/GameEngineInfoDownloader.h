#pragma once

#include <atomic>
#include <vector>

#include "game/CommandProxy.h"
#include "game/Threadable.h"
#include "game/net/GameEngineInfoInternet.h"
#include "game/net/InternetSender.h"
#include "ot/Monitor.h"

namespace game {

class GameEngineInfoDownloader;
typedef std::vector<GameEngineInfoDownloader*> GameEngineInfoDownloaderVector;

// Runs beside a network opponent's engine for one game: sends the local
// player's description, installs the peer's description in the running game
// and fetches or serves face animation files, all through the engine's
// sender queues. Roles by (client, index): (1, 0) description exchange of the
// calling side, (1, 1) animation upload of the calling side, (0, 0)
// description exchange of the serving side.
class GameEngineInfoDownloader : public Threadable, public CommandProxy {
public:
    static constexpr long STEP_MILLIS = 100;
    static constexpr long ANIMATION_POLL_MILLIS = 300;

    GameEngineInfoDownloader(const ot::RefPtr<InternetSender>& sender, BOOL bClient, INT dIndex);
    ~GameEngineInfoDownloader() override;

    void run() override;
    const char* getName() override;

    void setSquare(char cSquare) { square.store(cSquare); }
    char getSquare() const { return square.load(); }
    BOOL isClient() const { return bClient; }
    INT getIndex() const { return dIndex; }
    ot::RefPtr<InternetSender> getSender() const { return sender; }

    void setGameEngineInfoInternet(const ot::RefPtr<GameEngineInfoInternet>& info);
    ot::RefPtr<GameEngineInfoInternet> takeGameEngineInfoInternet();
    void distributeGameEngineInfoInternet(const ot::RefPtr<GameEngineInfoInternet>& info);

    // Fetch one animation that the peer names sFileName; 1 when it was
    // received under that name and stored.
    BOOL downloadFile2Client(INT dType, LONG lUniqueId, char cSquare, const String& sFileName);
    BOOL downloadFile2Server(INT dType, LONG lUniqueId, char cSquare, const String& sFileName);

    void processClient();
    void processServer();

    static ot::RefPtr<ot::Monitor> getSync();
    static void executeAllCommands();
    static INT getRegistrySize();

    // The placeholder of an animation type that the peer has and this copy
    // does not get.
    static const char* getPlaceholder(INT dType);

private:
    BOOL download(bool bToClient, INT dType, LONG lUniqueId, char cSquare, const String& sFileName);
    void install(const ot::RefPtr<GameEngineInfoInternet>& info);

    ot::RefPtr<InternetSender> sender;
    const BOOL bClient;
    const INT dIndex;
    std::atomic<char> square{static_cast<char>(255)};
    ot::RefPtr<GameEngineInfoInternet> pending;
};

} // namespace game
