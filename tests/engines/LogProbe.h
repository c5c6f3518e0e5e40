#pragma once

#include <functional>
#include <string>

#include <log4cpp/Category.hh>

// Hooks a callback onto the messages of one log category for the lifetime of
// the probe: the tests use the engines' own log lines as points in a move at
// which to act (stop it, move the clock on).
class LogProbe {
public:
    LogProbe(const std::string& category, std::function<void(const std::string&)> onMessage);
    ~LogProbe();

    LogProbe(const LogProbe&) = delete;
    LogProbe& operator=(const LogProbe&) = delete;

private:
    log4cpp::Category& category;
    log4cpp::Appender* appender;
    log4cpp::Priority::Value oldPriority;
    bool oldAdditivity;
};
