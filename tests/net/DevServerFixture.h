/*
 * Holds the fixture that HTTP tests share. SetUp starts a fresh development server, client builds
 * an HTTP client with the system CA file, and url, config, script and requests wrap the server's
 * address, reply queue and request log. A reply must be scripted before the request it answers.
 */
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "core/ServerSelection.h"
#include "net/BeastHttpClient.h"
#include "support/DevServer.h"

namespace talmire::net {

// Starts the development server over http for each test and stops it afterwards.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = testsupport::DevServer::start();
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
    }

    std::unique_ptr<HttpClient> client(HttpClientOptions options = {}) const {
        return makeHttpClient(systemCaFile(), options);
    }

    core::Config config() const { return {"custom", server->baseUrl(), server->baseUrl()}; }

    std::string url(std::string_view path) const { return server->baseUrl() + std::string(path); }

    nlohmann::json requests() const {
        auto log = server->requests();
        // A failed log read marks the test failed but returns an empty array, so callers can still
        // loop over the result.
        EXPECT_TRUE(log) << log.error();
        return log ? *log : nlohmann::json::array();
    }

    void script(const nlohmann::json& reply) const {
        auto queued = server->respond(reply);
        // ASSERT in a void helper returns only from this helper, not from the calling test.
        ASSERT_TRUE(queued) << queued.error();
    }

    std::unique_ptr<testsupport::DevServer> server;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

}  // namespace talmire::net
