/*
 * Hooks itself into log4cpp's root category for as long as it lives and keeps the bare message
 * text of the events it receives, so that a test can search what the code under test logged.
 */
#pragma once

// Collects the log lines of every category while it lives.

#include <log4cpp/AppenderSkeleton.hh>
#include <log4cpp/Category.hh>
#include <log4cpp/LoggingEvent.hh>

#include <string>
#include <vector>

#include "utils/utils.h"

class LogCapture : public log4cpp::AppenderSkeleton {
public:
    LogCapture() : log4cpp::AppenderSkeleton("gfx-test-capture")
    {
        getCategory(ROOT_LOGGER_ID);  // logging configured before we attach
        // Handed over by reference, so log4cpp does not take ownership and the object may live on
        // the stack.
        log4cpp::Category::getRoot().addAppender(*this);
    }
    ~LogCapture() override { log4cpp::Category::getRoot().removeAppender(this); }

    bool contains(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    void clear() { lines.clear(); }

    std::vector<std::string> lines;

    void close() override {}
    bool requiresLayout() const override { return false; }
    void setLayout(log4cpp::Layout*) override {}

protected:
    void _append(const log4cpp::LoggingEvent& event) override { lines.push_back(event.message); }
};
