/*
 * Attaches a queue appender to one log4cpp category for the lifetime of an object, so a test can
 * read back what was logged. The constructor saves level and additivity before changing them, and
 * the destructor undoes both. Construct it before the code whose output is wanted.
 */
#pragma once

#include <log4cpp/Category.hh>
#include <log4cpp/PatternLayout.hh>
#include <log4cpp/Priority.hh>
#include <log4cpp/StringQueueAppender.hh>

#include <queue>
#include <string>
#include <vector>

#include "utils/utils.h"

// Collects the lines of one log category, all levels, as "LEVEL message",
// while it lives; the lines do not reach the console meanwhile.
class LogCapture {
public:
    explicit LogCapture(const std::string& name) : category(getCategory(name))
    {
        // The category takes ownership of an appender passed by pointer, and the appender owns its
        // layout, so removeAppender() in the destructor frees both.
        appender = new log4cpp::StringQueueAppender("capture");
        log4cpp::PatternLayout* layout = new log4cpp::PatternLayout();
        layout->setConversionPattern("%p %m");
        appender->setLayout(layout);
        oldPriority = category.getPriority();
        oldAdditivity = category.getAdditivity();
        category.setPriority(log4cpp::Priority::DEBUG);
        category.setAdditivity(false);
        category.addAppender(appender);
    }
    ~LogCapture()
    {
        category.removeAppender(appender);
        category.setPriority(oldPriority);
        category.setAdditivity(oldAdditivity);
    }

    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        // Popping a copy leaves the appender's queue whole, so the lines can be searched
        // repeatedly.
        std::queue<std::string> copy = appender->getQueue();
        for (; !copy.empty(); copy.pop())
            out.push_back(copy.front());
        return out;
    }
    bool contains(const std::string& text)
    {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    log4cpp::Category& category;
    log4cpp::StringQueueAppender* appender;
    log4cpp::Priority::Value oldPriority;
    bool oldAdditivity;
};
