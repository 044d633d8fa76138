#include "app/AsyncLoginService.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "net/BeastHttpClient.h"

namespace talmire::app {

AsyncLoginService::AsyncLoginService(core::Config config) : config(std::move(config)) {}

AsyncLoginService::~AsyncLoginService() {
    if (job.valid()) {
        cancel->store(true);
        job.wait();
    }
}

void AsyncLoginService::begin(const std::string& user, std::string& password) {
    if (job.valid()) return;
    std::string secret = std::move(password);
    password.clear();
    job = std::async(std::launch::async, [user, secret = std::move(secret), config = config, cancel = cancel]() mutable {
        try {
            net::LoginClient client(net::makeHttpClient(net::systemCaFile()), std::move(config), cancel);
            return client.login(user, secret);
        } catch (const std::exception&) {
            // Nothing may escape into the scene's poll; the client reports network trouble as
            // values, so this is only the unexpected (out of memory, no thread).
            std::fill(secret.begin(), secret.end(), '\0');
            return net::makeLoginResult(net::LoginError::ServerUnavailable);
        }
    });
}

std::optional<net::LoginResult> AsyncLoginService::poll() {
    if (!job.valid() || job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    return job.get();
}

bool AsyncLoginService::busy() { return job.valid(); }

}  // namespace talmire::app
