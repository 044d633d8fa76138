#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Clock.h"

namespace talmire::net {

using json = nlohmann::json;

// One request to the game server as handed in and out of the throttle.
struct OutgoingMessage {
    std::string name;
    json payload;
};

struct QueuedMessage {
    int sendClass = 14;
    std::string name;
    json payload;
};

// Holds outgoing requests in one queue and releases them per send class within sliding time
// windows. A class at its limit makes its later messages wait, while other classes pass them.
// Main thread only.
class SendThrottle {
public:
    static constexpr int kClassCount = 15;
    static constexpr int kUnlimitedClass = 14;

    explicit SendThrottle(const core::Clock& clock);

    // The send class of a request name (whole name, case-sensitive); unknown names are 14.
    static int classOf(const std::string& name);
    // Window length in ms and the most releases inside one window; 0 and 0 for class 14.
    static std::int64_t windowOf(int sendClass);
    static int limitOf(int sendClass);

    void enqueue(OutgoingMessage&& message);
    // The messages whose class has room now, in queue order; called once per frame.
    std::vector<OutgoingMessage> takeReady();
    // Every queued message of one class in queue order; the windows are untouched.
    std::vector<OutgoingMessage> takeClass(int sendClass);
    // Empties the queue and forgets every release time.
    void clear();

    std::size_t queuedCount() const { return queue.size(); }

private:
    const core::Clock* clock;
    std::deque<QueuedMessage> queue;
    std::array<std::deque<std::int64_t>, kClassCount> windows;
};

}  // namespace talmire::net
