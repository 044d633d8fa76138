#pragma once

#include <atomic>
#include <future>
#include <memory>

#include "app/AccountService.h"
#include "core/ServerSelection.h"

namespace talmire::app {

// Runs each account request on a standard-library task with its own HTTP client over the
// system CAs, sending the cookies the service last received. Dropping the service with a
// request in flight cancels it and waits until it has ended.
class AsyncAccountService final : public AccountService {
public:
    using Done = AccountDone;

    AsyncAccountService(core::Config config, net::AccountSession session);
    ~AsyncAccountService() override;
    AsyncAccountService(const AsyncAccountService&) = delete;
    AsyncAccountService& operator=(const AsyncAccountService&) = delete;

    void begin(AccountRequest request) override;
    std::optional<Done> poll() override;
    bool busy() override;
    const net::AccountSession& session() const override { return held; }

private:
    core::Config config;
    net::AccountSession held;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::future<Done> job;
};

// Runs one request on the calling thread with the given client.
AccountDone runAccountRequest(net::AccountClient& client, const AccountRequest& request);

}  // namespace talmire::app
