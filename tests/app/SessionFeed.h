#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/session/GameSession.h"
#include "net/FakeTransport.h"
#include "support/FakeClock.h"

namespace talmire::app::testing {

// A game session on a scripted transport, past the socket.io handshake (bootstrapping), into
// which a test, a benchmark or a fuzz target pushes server events and then calls `update`.
class SessionFeed {
public:
    // How much one update handles: a test's or a fuzz target's update takes up to the pump's
    // frames on any machine, with no time limit; a benchmark measures the budget the client has.
    enum class Budget { Frames, Shipped };

    explicit SessionFeed(Budget budget = Budget::Frames) {
        auto owned = std::make_unique<net::testing::FakeTransport>();
        fake = owned.get();
        game = std::make_unique<GameSession>(std::move(owned), clock, "ayla", "c-1001", net::AccountSession{"sid=x"},
                                             net::Session{"sid=x", "http://127.0.0.1:9", "dev"});
        if (budget == Budget::Frames) game->connection.setPumpBudget({net::GameConnection::kPumpFrames});
        game->connect();
        fake->text(R"(0{"sid":"s","pingInterval":25000,"pingTimeout":20000})");
        fake->text("40");
        // The handshake whole, however much of a pump's time the machine lets the first take.
        do game->update();
        while (game->connection.hasBacklog());
        fake->takeSent();
    }

    // One event frame as the server sends it.
    static std::string frame(std::string_view name, const json& payload) {
        return "42" + json::array({std::string(name), payload}).dump(-1, ' ', false, json::error_handler_t::replace);
    }
    void push(std::string_view name, const json& payload) { fake->text(frame(name, payload)); }
    void pushFrame(std::string text) { fake->text(std::move(text)); }

    GameSession& session() { return *game; }
    // Hands the session to an owner of its own (a scene); the feed keeps pushing into its transport.
    std::unique_ptr<GameSession> releaseSession() { return std::move(game); }
    net::testing::FakeTransport& transport() { return *fake; }

    testsupport::FakeClock clock;

private:
    net::testing::FakeTransport* fake = nullptr;
    std::unique_ptr<GameSession> game;
};

// Feeds one fuzz input: records separated by a zero byte, each a selector byte (its low seven
// bits pick a model event name, its high bit sends the payload as JSON text inside a string)
// and the payload's JSON text (sent as a string when it does not parse). One frame per record.
// The first name is picked by 93, since a zero selector reads as the separator.
inline void feedFuzzInput(SessionFeed& feed, std::string_view data) {
    const auto& names = ModelResultNames();
    while (!data.empty()) {
        const std::size_t end = data.find('\0');
        const std::string_view record = data.substr(0, end);
        data = end == std::string_view::npos ? std::string_view{} : data.substr(end + 1);
        if (record.empty()) continue;
        const auto selector = static_cast<unsigned char>(record[0]);
        const std::string& name = names[(selector & 0x7f) % names.size()];
        const std::string text(record.substr(1));
        json payload = json::parse(text, nullptr, false);
        if ((selector & 0x80) != 0 || payload.is_discarded()) payload = text;
        feed.push(name, payload);
        feed.session().update();
        feed.clock.advance(16);
        feed.transport().takeSent();
    }
}

}  // namespace talmire::app::testing
