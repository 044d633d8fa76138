// The real executable, started the way a player starts it, against the development server.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "ScreenGrab.h"
#include "support/ChildProcess.h"
#include "support/DevServer.h"
#include "support/TempDir.h"

extern "C" void __lsan_disable() __attribute__((weak));

namespace talmire::app {
namespace {

// Bounds a broken start; a healthy client opens its window in about a second.
constexpr std::chrono::seconds kStartLimit{60};

// The client's window size, and a screen of exactly that size, so the window covers it.
constexpr int kScreenW = 1280, kScreenH = 720;

// A display of the client's own, so that no other test's window can cover it while the test
// reads the screen. Xvfb writes its display number once it accepts connections.
struct PrivateDisplay {
    std::optional<testsupport::ChildProcess> server;
    std::string name;

    static std::expected<PrivateDisplay, std::string> start() {
        auto server = testsupport::ChildProcess::start(
            {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
             std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24"});
        if (!server) return std::unexpected(server.error());
        auto number = server->readLine(kStartLimit);
        if (!number) return std::unexpected("Xvfb did not start: " + number.error());
        PrivateDisplay display;
        display.server.emplace(std::move(*server));
        display.name = ":" + *number;
        return display;
    }
};

// Light pixels inside the start screen's panel (centred, 520 x 140), its frame left out: the
// panel is dark, and only its light text can give them.
int textPixelsInPanel(const std::vector<ScreenPixel>& screen) {
    constexpr int kFrame = 16;
    int count = 0;
    for (int y = kScreenH / 2 - 70 + kFrame; y < kScreenH / 2 + 70 - kFrame; ++y) {
        for (int x = kScreenW / 2 - 260 + kFrame; x < kScreenW / 2 + 260 - kFrame; ++x) {
            const ScreenPixel& p = screen[static_cast<std::size_t>(y) * kScreenW + x];
            if (std::min({p.r, p.g, p.b}) > 150) ++count;
        }
    }
    return count;
}

// The three lines of text light some 700 of them.
constexpr int kTextPixels = 300;

TEST(ClientSmoke, OpensItsWindowShowsItsTextLogsItsServersAndExitsCleanlyWhenClosed) {
    auto server = testsupport::DevServer::start();
    ASSERT_TRUE(server) << server.error();
    auto data = testsupport::TempDir::create();
    ASSERT_TRUE(data) << data.error();
    auto screen = PrivateDisplay::start();
    ASSERT_TRUE(screen) << screen.error();

    std::vector<std::string> argv{"env", "DISPLAY=" + screen->name, "TM_BASE_URL=" + (*server)->baseUrl(),
                                  "LOCALAPPDATA=" + data->path().string(), "SDL_AUDIODRIVER=dummy"};
    if (__lsan_disable) {
        // The sanitized client draws in software. Its leak check stays off: SDL's video start-up
        // keeps blocks of libraries that SDL_Quit unloads, where no suppression can name them.
        // The App's own leaks are checked in process by the App tests; address and
        // undefined-behaviour errors still fail the run here.
        argv.push_back("SDL_RENDER_DRIVER=software");
        argv.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    // The log goes to the standard error stream; read it through the output pipe.
    argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" 2>&1", TALMIRE_CLIENT_EXE});
    auto client = testsupport::ChildProcess::start(argv);
    ASSERT_TRUE(client) << client.error();

    std::vector<std::string> lines;
    bool selection = false, window = false;
    while (!(selection && window)) {
        auto line = client->readLine(kStartLimit);
        ASSERT_TRUE(line) << line.error() << " after: " << ::testing::PrintToString(lines);
        lines.push_back(*line);
        selection = selection || *line == "[info] Talmire: custom server selection";
        window = window || line->starts_with("[info] app: renderer ");
    }

    // The start screen's lines of text are drawn by the scene itself, not through a UI root:
    // their pixels must reach the screen. Read it until they show, within the start bound.
    int textPixels = 0;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (textPixels < kTextPixels && std::chrono::steady_clock::now() < deadline) {
        auto shown = grabScreen(screen->name, kScreenW, kScreenH);
        ASSERT_TRUE(shown) << shown.error();
        textPixels = textPixelsInPanel(*shown);
        if (textPixels < kTextPixels) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(textPixels, kTextPixels) << "the start screen's panel shows no text";

    // The window's close arrives as a quit; SDL turns SIGTERM into the same event.
    auto status = client->terminate();
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// The installer step of an update is this program started with a private flag. It runs before
// anything else, so it never opens a window; started without its job it ends at once.
TEST(ClientStartup, UpdateInstallerStepRunsBeforeAnythingElse) {
    auto ran = testsupport::runProgram(
        {"timeout", "60", "sh", "-c", "exec 3<&-; exec \"$0\" --talmire-finish-update", TALMIRE_CLIENT_EXE});
    ASSERT_FALSE(ran);
    EXPECT_NE(ran.error().find("update: the installer step was started without its job"), std::string::npos)
        << ran.error();
}

}  // namespace
}  // namespace talmire::app
