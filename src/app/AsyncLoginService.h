#pragma once

#include <atomic>
#include <future>
#include <memory>

#include "app/LoginService.h"
#include "core/ServerSelection.h"

namespace talmire::app {

// Runs each login on a standard-library task with its own HTTP client over the system CAs.
// Dropping the service with a login in flight cancels it and waits until it has ended.
class AsyncLoginService final : public LoginService {
public:
    explicit AsyncLoginService(core::Config config);
    ~AsyncLoginService() override;
    AsyncLoginService(const AsyncLoginService&) = delete;
    AsyncLoginService& operator=(const AsyncLoginService&) = delete;

    void begin(const std::string& user, std::string& password) override;
    std::optional<net::LoginResult> poll() override;
    bool busy() override;

private:
    core::Config config;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::future<net::LoginResult> job;
};

}  // namespace talmire::app
