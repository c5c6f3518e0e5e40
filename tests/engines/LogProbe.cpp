/*
 * Forwards the messages of one log category to a callback. The constructor attaches an appender
 * and the destructor restores the category's earlier settings.
 */
#include "LogProbe.h"

#include <log4cpp/AppenderSkeleton.hh>
#include <log4cpp/LoggingEvent.hh>

#include "utils/utils.h"

namespace {

class CallbackAppender : public log4cpp::AppenderSkeleton {
public:
    explicit CallbackAppender(std::function<void(const std::string&)> onMessage)
        : AppenderSkeleton("probe"), onMessage(std::move(onMessage))
    {
    }
    void close() override {}
    bool requiresLayout() const override { return false; }
    void setLayout(log4cpp::Layout*) override {}

protected:
    void _append(const log4cpp::LoggingEvent& event) override { onMessage(event.message); }

private:
    std::function<void(const std::string&)> onMessage;
};

}  // namespace

// The old priority and additivity are read before the body changes them. Turning additivity off
// keeps messages from parent appenders.
LogProbe::LogProbe(const std::string& name, std::function<void(const std::string&)> onMessage)
    : category(getCategory(name)),
      appender(new CallbackAppender(std::move(onMessage))),
      oldPriority(category.getPriority()),
      oldAdditivity(category.getAdditivity())
{
    category.setAdditivity(false);
    category.setPriority(log4cpp::Priority::DEBUG);
    category.addAppender(appender);
}

LogProbe::~LogProbe()
{
    // The category took ownership when the appender was added by pointer, so removing it also
    // deletes it.
    category.removeAppender(appender);
    category.setPriority(oldPriority);
    category.setAdditivity(oldAdditivity);
}
