#pragma once

#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"
#include "utils/utils.h"

namespace game {

// One game type: its id, name, description, time limit per side, picture and
// whether the side to move is shown advice without asking. The id and time
// limit are read under the type's own lock; the texts and the advice flag
// change only on the main thread.
class GameInfo : public ot::SynchronizedObject, public virtual ot::ManagedObject {
public:
    GameInfo(LONG lType, const String& sName, const String& sDescription, LONG lTimeLimit, const String& sPicture,
             BOOL bAutoAdvice);
    explicit GameInfo(const ot::RefPtr<GameInfo>& other);
    ~GameInfo() override;

    LONG getType();
    void setType(LONG lType);
    // Milliseconds each side may spend in the whole game, -1 for none.
    LONG getTimeLimit();
    void setTimeLimit(LONG lTimeLimit);
    BOOL isTraining();
    BOOL hasTimeLimit();

    String getName();
    void setName(const String& sName);
    String getDescription();
    void setDescription(const String& sDescription);
    String getPicture();
    void setPicture(const String& sPicture);
    BOOL isAutoAdvice();
    void setAutoAdvice(BOOL bAutoAdvice);

    // Same type id; false for an empty reference.
    BOOL equals(const ot::RefPtr<GameInfo>& other);

private:
    LONG timeLimit;
    String name;
    String description;
    LONG type;
    String picture;
    BOOL autoAdvice;
};

} // namespace game
