#pragma once

#include <expected>
#include <optional>
#include <string>

#include "support/ChildProcess.h"

namespace talmire::app {

// An X display of a test's own (Xvfb with one screen of the given size, no window manager), so
// that no other test's window can cover what the test reads off the screen. Xvfb writes its
// display number once it accepts connections; the server stops with the object.
struct PrivateDisplay {
    std::optional<testsupport::ChildProcess> server;
    std::string name;

    static std::expected<PrivateDisplay, std::string> start(int width, int height) {
        auto server = testsupport::ChildProcess::start({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                                        std::to_string(width) + "x" + std::to_string(height) + "x24"});
        if (!server) return std::unexpected(server.error());
        auto number = server->readLine();
        if (!number) return std::unexpected("Xvfb did not start: " + number.error());
        PrivateDisplay display;
        display.server.emplace(std::move(*server));
        display.name = ":" + *number;
        return display;
    }
};

}  // namespace talmire::app
