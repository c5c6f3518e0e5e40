/*
 * Gives a test the log messages written during its scope. A constructor hooks the object into a
 * log4cpp category as an appender, log4cpp then passes events to _append, which stores text and
 * priority at the same index of two vectors, and the destructor unhooks it. The query methods read
 * those vectors under the same mutex, so other threads may go on logging meanwhile.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <log4cpp/AppenderSkeleton.hh>
#include <log4cpp/Category.hh>
#include <log4cpp/Priority.hh>

#include "utils/utils.h"

// Collects the messages of one log category at every level while it lives;
// without a category, what every category logs at the levels it is set to.
class LogCapture : public log4cpp::AppenderSkeleton {
public:
    explicit LogCapture(const std::string& sCategory)
        : AppenderSkeleton("capture:" + sCategory), category(getCategory(sCategory))
    {
        oldPriority = category.getPriority();
        category.setPriority(log4cpp::Priority::DEBUG);
        // Added by reference, so the category does not own the capture and removing it later does
        // not delete it.
        category.addAppender(*this);
    }
    LogCapture() : AppenderSkeleton("capture"), category(rootCategory()), allLevels(false)
    {
        oldPriority = category.getPriority();
        category.addAppender(*this);
    }
    ~LogCapture() override
    {
        // Must come before the members die: an event arriving later would use a destroyed mutex
        // and vectors.
        category.removeAppender(this);
        // The root capture changed no level, so it has none to put back.
        if (allLevels)
            category.setPriority(oldPriority);
    }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
    int count(const std::string& part) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                              [&](const std::string& m) {
                                                  return m.find(part) != std::string::npos;
                                              }));
    }
    // Takes no lock itself: count() does, and std::mutex must not be locked twice by one thread.
    bool contains(const std::string& part) const { return count(part) > 0; }
    // A message at exactly that level holds the part.
    bool contains(log4cpp::Priority::Value priority, const std::string& part) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < messages.size(); ++i)
            if (priorities[i] == priority && messages[i].find(part) != std::string::npos)
                return true;
        return false;
    }
    // Messages at the priority or more severe (log4cpp: lower is more severe).
    std::vector<std::string> atLeast(log4cpp::Priority::Value priority) const
    {
        // With INFO (600), a WARN (500) is kept and a DEBUG (700) is left out.
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> result;
        for (size_t i = 0; i < messages.size(); ++i)
            if (priorities[i] <= priority)
                result.push_back(messages[i]);
        return result;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.clear();
        priorities.clear();
    }

    void close() override {}
    bool reopen() override { return true; }
    bool requiresLayout() const override { return false; }
    // log4cpp hands the layout over to the appender; messages are stored raw, so it is deleted
    // unused.
    void setLayout(log4cpp::Layout* layout) override { delete layout; }

protected:
    void _append(const log4cpp::LoggingEvent& event) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(event.message);
        priorities.push_back(event.priority);
    }

private:
    // The root category, after the logging set-up ran.
    static log4cpp::Category& rootCategory()
    {
        getCategory(ROOT_LOGGER_ID);
        return log4cpp::Category::getRoot();
    }

    log4cpp::Category& category;
    bool allLevels = true;
    log4cpp::Priority::Value oldPriority;
    mutable std::mutex mutex;
    std::vector<std::string> messages;
    std::vector<log4cpp::Priority::Value> priorities;
};
