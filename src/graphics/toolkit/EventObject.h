#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

// An input-event target. The event services deliver each event to the active
// registered targets in registration order (see dispatch()).
class EventObject {
public:
    explicit EventObject(bool bRegister);
    virtual ~EventObject();

    virtual void onLButtonDown(int x, int y) = 0;
    virtual void onLButtonDownRepetition(int x, int y) = 0;
    virtual void onLButtonUp(int x, int y) = 0;
    virtual void onRButtonDown(int x, int y) = 0;
    virtual void onRButtonDownRepetition(int x, int y) = 0;
    virtual void onRButtonUp(int x, int y) = 0;
    virtual void onMouseMove(int x, int y) = 0;
    virtual void onKeyDown(const SDL_KeyboardEvent* key) = 0;
    virtual void onActivate(bool bActivated) = 0;
    virtual void onWheelUp(int x, int y) = 0;
    virtual void onWheelDown(int x, int y) = 0;
    // Characters typed (UTF-8, from SDL_TEXTINPUT); key codes carry no case
    // or shift state under SDL2, so text fields take their characters here.
    virtual void onTextInput(const char* text);

    virtual bool isActive();
    virtual void setActive(bool bActive);
    // Any non-null owner freezes the target: it stays inactive and setActive
    // is ignored until the owner is cleared.
    virtual const void* getBlockingOwner();
    virtual void setBlockingOwner(const void* owner);
    virtual bool isRegistered();
    virtual bool isLButtonRepetitionEnabled();
    virtual void setLButtonRepetitionEnabled(bool b);
    virtual bool isRButtonRepetitionEnabled();
    virtual void setRButtonRepetitionEnabled(bool b);

    // Registered targets in registration order. During a dispatch a target
    // destroyed by a handler leaves a null slot, removed when the walk ends.
    static std::vector<EventObject*>& getEventObjectVector();

    static void setLButtonDown(bool b);
    static bool isLButtonDown();
    static void setRButtonDown(bool b);
    static bool isRButtonDown();

    // Calls f(target) for every active target registered when the walk
    // began. Handlers may create or destroy targets: a destroyed target gets
    // nothing more, a new one gets the next event.
    template <class F>
    static void dispatch(F&& f)
    {
        auto& v = getEventObjectVector();
        DispatchGuard guard;
        const std::size_t n = v.size();
        for (std::size_t i = 0; i < n && i < v.size(); ++i) {
            EventObject* o = v[i];
            if (o != nullptr && o->isActive())
                f(o);
        }
    }

private:
    struct DispatchGuard {
        DispatchGuard();
        ~DispatchGuard();
    };
    static int dispatchDepth;

    bool active = false;
    const void* blockingOwner = nullptr;
    bool registered = false;
    bool lRepetition = true;
    bool rRepetition = true;
};
