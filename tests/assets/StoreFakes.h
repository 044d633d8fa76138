/*
 * Test doubles for code that fetches over HTTP: two helpers that build replies, and FakeHttp, an
 * in-memory HttpClient. Each request is recorded under one mutex with the clock's time, then waits
 * at a gate the test can close and open. It is then answered from the queue of scripted replies if
 * any are left, otherwise from the table of served files. One condition variable wakes both
 * requests held at the gate and tests waiting for a count of calls, so a test can close the gate,
 * wait for a worker's request, inspect it and then release it.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "net/HttpClient.h"
#include "support/FakeClock.h"
#include "support/Patience.h"

namespace talmire::assets::fixtures {

using testsupport::FakeClock;
using testsupport::waitUntil;

// Body and headers default to empty.
inline net::HttpResponse response(int status, std::string body = {}, net::HttpHeaders headers = {}) {
    net::HttpResponse reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

// A reply carrying only a transport error; its status stays at HttpResponse's default.
inline net::HttpResponse transportFailure(std::string error) {
    net::HttpResponse reply;
    reply.error = std::move(error);
    return reply;
}

// A web service in memory: serves files by URL with ETag and Last-Modified and answers a
// matching If-None-Match with 304. Scripted replies, when queued, go first. Every request is
// recorded with the clock's time; a gate can hold requests until the test opens it.
class FakeHttp final : public net::HttpClient {
public:
    struct File {
        std::string body;
        std::string etag;
        std::string lastModified;
    };
    struct Call {
        net::HttpRequest request;
        std::int64_t time = 0;
    };

    // Only a reference to the clock is kept, so the clock must outlive the fake.
    explicit FakeHttp(const core::Clock& clock) : clock(clock) {}

    // Replaces any earlier file at the same URL; an empty etag or lastModified leaves that header
    // out of replies.
    void serve(const std::string& url, std::string body, std::string etag = {}, std::string lastModified = {}) {
        std::lock_guard lock(mutex);
        files[url] = {std::move(body), std::move(etag), std::move(lastModified)};
    }
    // Queued replies are used once each, first in first out, whatever URL is asked for.
    void script(net::HttpResponse reply) {
        std::lock_guard lock(mutex);
        scripted.push_back(std::move(reply));
    }
    void closeGate() {
        std::lock_guard lock(mutex);
        gateOpen = false;
    }
    // Notifies after the lock is released, so requests woken at the gate can take the mutex at
    // once.
    void openGate() {
        {
            std::lock_guard lock(mutex);
            gateOpen = true;
        }
        changed.notify_all();
    }
    // Waits (on real time: the caller is a worker thread) until `count` requests arrived.
    bool waitForCalls(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, testsupport::patience(), [&] { return calls.size() >= count; });
    }
    std::vector<Call> recorded() {
        std::lock_guard lock(mutex);
        return calls;
    }

    net::HttpResponse request(const net::HttpRequest& request) override {
        std::unique_lock lock(mutex);
        // The call is recorded before the gate wait, so waitForCalls also counts requests still
        // held at a closed gate.
        calls.push_back({request, clock.now()});
        changed.notify_all();
        // The wait releases the mutex, so tests can still serve, script and read records while
        // requests are held.
        changed.wait(lock, [&] { return gateOpen; });
        if (!scripted.empty()) {
            net::HttpResponse reply = std::move(scripted.front());
            scripted.pop_front();
            return reply;
        }
        const auto it = files.find(request.url);
        // Unknown URLs get 404 with the body "not found" and no headers.
        if (it == files.end()) return response(404, "not found");
        const File& file = it->second;
        net::HttpHeaders headers;
        if (!file.etag.empty()) headers.emplace_back("ETag", file.etag);
        if (!file.lastModified.empty()) headers.emplace_back("Last-Modified", file.lastModified);
        for (const auto& [name, value] : request.headers)
            if (name == "If-None-Match" && !file.etag.empty() && value == file.etag) return response(304, "", headers);
        return response(200, file.body, headers);
    }

private:
    const core::Clock& clock;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, File> files;
    std::deque<net::HttpResponse> scripted;
    std::vector<Call> calls;
    // Open from the start, so requests pass unless a test calls closeGate.
    bool gateOpen = true;
};

}  // namespace talmire::assets::fixtures
