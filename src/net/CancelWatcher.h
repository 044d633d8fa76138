#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace talmire::net {

// Watches a caller's cancel flag while one request runs on `io`, checking it every 20 ms on
// the request's own thread; when it is set, calls `onCancel` once (which aborts the pending
// operations). A null flag is never watched.
class CancelWatcher {
public:
    static constexpr std::chrono::milliseconds kInterval{20};

    CancelWatcher(boost::asio::io_context& io, std::shared_ptr<std::atomic<bool>> flag, std::function<void()> onCancel);
    ~CancelWatcher();

    CancelWatcher(const CancelWatcher&) = delete;
    CancelWatcher& operator=(const CancelWatcher&) = delete;

    bool cancelled() const { return fired; }

private:
    void arm();

    std::shared_ptr<std::atomic<bool>> flag;
    std::function<void()> onCancel;
    boost::asio::steady_timer timer;
    bool fired = false;
};

}  // namespace talmire::net
