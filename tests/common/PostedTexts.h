#pragma once

// Collects the texts posted through the message door while it lives, in place
// of the message strip, for tests below the user interface. Any thread may
// post; the sink that was registered before comes back at the end.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "game/MessageDoor.h"

namespace testsupport {

class PostedTexts {
public:
    PostedTexts() : before(game::getMessageSink())
    {
        clear();
        game::setMessageSink(&collect);
    }
    ~PostedTexts() { game::setMessageSink(before); }
    PostedTexts(const PostedTexts&) = delete;
    PostedTexts& operator=(const PostedTexts&) = delete;

    using Post = std::pair<std::string, int>; // text and type (0 plain, 1 warning)

    std::vector<Post> posts() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return store();
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Post& post : posts())
            out.push_back(post.first);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        store().clear();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<Post>& store()
    {
        static std::vector<Post> posted;
        return posted;
    }
    static void collect(const std::string& sText, int dType)
    {
        std::lock_guard<std::mutex> lock(mutex());
        store().emplace_back(sText, dType);
    }

    game::MessageSink before;
};

} // namespace testsupport
