/*
 * Polls the cancel flag with a steady timer on the request's io_context, re-arming after each tick
 * until the flag is set or the wait fails. A flag already set at construction only marks the
 * watcher fired; onCancel is not called in that case.
 */
#include "net/CancelWatcher.h"

namespace talmire::net {

CancelWatcher::CancelWatcher(boost::asio::io_context& io, std::shared_ptr<std::atomic<bool>> flag,
                             std::function<void()> onCancel)
    : flag(std::move(flag)), onCancel(std::move(onCancel)), timer(io) {
    if (!this->flag) return;
    if (this->flag->load()) {
        fired = true;
        return;
    }
    arm();
}

CancelWatcher::~CancelWatcher() {
    boost::system::error_code ignored;
    timer.cancel(ignored);
}

void CancelWatcher::arm() {
    timer.expires_after(kInterval);
    timer.async_wait([this](const boost::system::error_code& error) {
        // The error test comes first, so a wait cancelled by the destructor returns without
        // reading any member.
        if (error || fired) return;
        if (flag->load()) {
            fired = true;
            onCancel();
            return;
        }
        arm();
    });
}

}  // namespace talmire::net
