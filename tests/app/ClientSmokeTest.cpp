// The real executable, started the way a player starts it, against the development server.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "OfflineWorldSceneFixture.h"
#include "PrivateDisplay.h"
#include "ScreenGrab.h"
#include "support/ChildProcess.h"
#include "support/DevServer.h"
#include "support/Patience.h"
#include "support/TempDir.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/BrassBar.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/RadarHud.h"
#include "app/hud/TargetFrame.h"
#include "assets/Image.h"
#include "net/GameConnection.h"
#include "ui/Button.h"
#include "ui/UiRoot.h"
#include "windows/InstallCheck.h"
#include "windows/InstallLayout.h"

namespace talmire::app {
namespace {

// The client's window size, and a screen of exactly that size, so the window covers it.
constexpr int kScreenW = 1280, kScreenH = 720;

// The built client with `environment` ("NAME=value") on top of the test's and the given
// arguments; its log, which goes to the standard error stream, is read through its output.
std::expected<testsupport::ChildProcess, std::string> startClient(std::vector<std::string> environment,
                                                                  const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> argv{"env"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    if (__lsan_disable) {
        // The sanitized client draws in software. Its leak check stays off: SDL's video start-up
        // keeps blocks of libraries that SDL_Quit unloads, where no suppression can name them.
        // The App's own leaks are checked in process by the App tests; address and
        // undefined-behaviour errors still fail the run here.
        argv.push_back("SDL_RENDER_DRIVER=software");
        argv.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" \"$@\" 2>&1", TALMIRE_CLIENT_EXE});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::ChildProcess::start(argv);
}

// Pixels of the login card's light inner box, which sits at the right of a 1280 x 720 window
// (816, 35, 400, 650); the background and the card's dark frame have none of its colours.
int cardPixels(const std::vector<ScreenPixel>& screen) {
    int count = 0;
    for (int y = 35 + 12; y < 35 + 650 - 12; ++y) {
        for (int x = 816 + 12; x < 816 + 400 - 12; ++x) {
            const ScreenPixel& p = screen[static_cast<std::size_t>(y) * kScreenW + x];
            if (p.r > 215 && p.g > 205 && p.b > 180 && p.r >= p.b) ++count;
        }
    }
    return count;
}

// The box is about 376 x 626 pixels; the widgets on it cover less than half.
constexpr int kCardPixels = 100000;

// Where the world scene puts its HUD on the client's screen.
struct HudPlaces {
    ui::Rect hp, mp, sp;  // the player frame's bars
    ui::Rect targetHp;    // the target frame's bar
    bool targetShown = false;
    ui::Rect abilityBar;
    std::array<ui::Rect, 5> slots;
    ui::Rect menu, chat, radar;
};

// The client's own binary is started as a player starts it. The HUD places it is checked at
// come from a world scene of the same build, laid out offline at the client's window size, so
// the checks follow the layout code rather than copies of its numbers.
class ClientSmoke : public OfflineWorldSceneTest {
protected:
    // Only the world test needs a scene of its own; it makes its App in hudPlaces.
    void SetUp() override {}

    std::optional<HudPlaces> hudPlaces() {
        OfflineWorldSceneTest::SetUp();
        if (HasFatalFailure()) return std::nullopt;
        WorldScene* scene = enterScene();
        scene->uiRoot().setSize(kScreenW, kScreenH);
        const WorldScene::Widgets w = scene->widgets();
        HudPlaces places;
        places.hp = w.playerFrame->hpBar->rect;
        places.mp = w.playerFrame->mpBar->rect;
        places.sp = w.playerFrame->spBar->rect;
        places.targetHp = w.targetFrame->hpBar->rect;
        places.targetShown = w.targetFrame->visible;
        places.abilityBar = w.abilityBar->rect;
        for (int n = 1; n <= 5; ++n) places.slots[static_cast<std::size_t>(n - 1)] = w.abilityBar->slotRect(n);
        places.menu = w.menuButton->rect;
        places.chat = w.chatPanel->rect;
        places.radar = w.radarHud->rect;
        return places;
    }
};

// The share of a rectangle's pixels, `inset` pixels in from its edges, that pass a test.
template <class Test>
double share(const assets::Image& picture, const ui::Rect& r, int inset, Test test) {
    int passed = 0, all = 0;
    for (int y = static_cast<int>(r.y) + inset; y < static_cast<int>(r.y + r.h) - inset; ++y) {
        for (int x = static_cast<int>(r.x) + inset; x < static_cast<int>(r.x + r.w) - inset; ++x, ++all) {
            const std::size_t i = (static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)) * 4;
            passed += test(std::array<int, 3>{picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]});
        }
    }
    return all > 0 ? static_cast<double>(passed) / all : 0;
}

// Within `tolerance` of a theme colour (red in the low byte), in each channel.
auto near(std::uint32_t colour, int tolerance) {
    return [colour, tolerance](const std::array<int, 3>& p) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(p[static_cast<std::size_t>(c)] - static_cast<int>((colour >> (8 * c)) & 0xff)) > tolerance)
                return false;
        }
        return true;
    };
}

TEST_F(ClientSmoke, OpensOnTheLoginScreenLogsItsServersAndExitsCleanlyWhenClosed) {
    auto server = testsupport::DevServer::start();
    ASSERT_TRUE(server) << server.error();
    auto data = testsupport::TempDir::create();
    ASSERT_TRUE(data) << data.error();
    auto screen = PrivateDisplay::start(kScreenW, kScreenH);
    ASSERT_TRUE(screen) << screen.error();

    auto client = startClient({"DISPLAY=" + screen->name, "TM_BASE_URL=" + (*server)->baseUrl(),
                               "LOCALAPPDATA=" + data->path().string(), "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(client) << client.error();

    std::vector<std::string> lines;
    bool selection = false, window = false;
    while (!(selection && window)) {
        auto line = client->readLine();
        ASSERT_TRUE(line) << line.error() << " after: " << ::testing::PrintToString(lines);
        lines.push_back(*line);
        selection = selection || *line == "[info] Talmire: custom server selection";
        window = window || line->starts_with("[info] app: renderer ");
    }

    // Not an installed copy: the update check gives way to the login screen at once. Read the
    // screen until its card shows.
    int shownCard = 0;
    std::string grabFailure;
    testsupport::waitUntil(
        [&] { return shownCard >= kCardPixels || !grabFailure.empty(); },
        [&] {
            auto shown = grabScreen(screen->name, kScreenW, kScreenH);
            if (shown)
                shownCard = cardPixels(*shown);
            else
                grabFailure = shown.error();
        },
        std::chrono::milliseconds(50));
    ASSERT_EQ(grabFailure, "");
    EXPECT_GE(shownCard, kCardPixels) << "the login screen's card does not show";

    // The window's close arrives as a quit; SDL turns SIGTERM into the same event.
    auto status = client->terminate();
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// "--auto-login" plays the whole road by itself with the test account of the environment:
// login, the character list, select, the game socket and its bootstrap, the world entry, and
// "--screenshot=" writes the drawn world, with the sample art, and ends the program.
TEST_F(ClientSmoke, AutoLoginReachesTheDrawnWorld) {
    const std::optional<HudPlaces> hud = hudPlaces();
    ASSERT_TRUE(hud);
    auto data = testsupport::TempDir::create();
    ASSERT_TRUE(data) << data.error();
    const std::filesystem::path art = data->path() / "art";
    auto made = testsupport::runProgram(
        {"node", std::string(TALMIRE_SOURCE_DIR) + "/tools/make-zone-art.js", art.string()});
    ASSERT_TRUE(made) << made.error();
    auto server = testsupport::DevServer::start({.extraArgs = {"--assets", art.string()}});
    ASSERT_TRUE(server) << server.error();
    auto screen = PrivateDisplay::start(kScreenW, kScreenH);
    ASSERT_TRUE(screen) << screen.error();

    const std::filesystem::path shot = data->path() / "world.png";
    auto client = startClient({"DISPLAY=" + screen->name, "TM_BASE_URL=" + (*server)->baseUrl(), "TM_TEST_USER=ayla",
                               "TM_TEST_PASS=correct horse", "LOCALAPPDATA=" + data->path().string(),
                               "SDL_AUDIODRIVER=dummy"},
                              {"--auto-login", "--screenshot=" + shot.string()});
    ASSERT_TRUE(client) << client.error();

    // The hook writes the picture once the zone's art is in and every figure in view drawn, for
    // four seconds, then asks to quit.
    std::vector<std::string> lines;
    for (;;) {
        auto line = client->readLine();
        ASSERT_TRUE(line) << line.error() << " after: " << ::testing::PrintToString(lines);
        lines.push_back(*line);
        if (line->starts_with("[info] screenshot: ")) break;
    }
    for (const auto& line : lines) EXPECT_EQ(line.find("correct horse"), std::string::npos) << line;
    auto status = client->terminate();
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    // The web side: one login, the list, the select of the account's first character.
    const auto seen = (*server)->requests();
    ASSERT_TRUE(seen) << seen.error();
    std::vector<std::string> road;
    for (const auto& request : *seen) {
        const std::string url = request["url"];
        if (url.starts_with("/login") || url.starts_with("/api/characters"))
            road.push_back(request["method"].get<std::string>() + " " + url);
    }
    EXPECT_EQ(road, (std::vector<std::string>{"GET /login", "POST /login", "GET /api/characters",
                                             "POST /api/characters/c-1001/select"}));

    // The game side: a socket signed in by the account's cookie for that character, with the
    // client's version, that asked for the bootstrap and went on past the world entry.
    auto clients = (*server)->call("GET", "/__test/game/clients");
    ASSERT_TRUE(clients) << clients.error();
    const auto list = nlohmann::json::parse(clients->body);
    ASSERT_EQ(list.size(), 1u) << clients->body;
    EXPECT_EQ(list[0]["user"], "ayla");
    EXPECT_EQ(list[0]["character_id"], "c-1001");
    EXPECT_FALSE(list[0]["client_version"].get<std::string>().empty());
    std::vector<std::string> asked;
    bool afterEntry = false;
    for (const auto& received : list[0]["received"]) {
        if (received[0] == "requestWorldState") asked.push_back(received[1]);
        if (received[0] == "requestSoundPlaylists" || received[0] == "requestFactionStanding") afterEntry = true;
    }
    for (const auto& name : net::GameConnection::bootstrapNames())
        EXPECT_NE(std::find(asked.begin(), asked.end(), name), asked.end()) << name;
    EXPECT_TRUE(afterEntry);

    // The picture shows the world: ground, water and figures, not one flat colour.
    auto picture = assets::loadImageFile(shot);
    ASSERT_TRUE(picture) << picture.error();
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < picture->pixels.size(); i += 4 * 97) {
        colours.insert(picture->pixels[i] | picture->pixels[i + 1] << 8 | picture->pixels[i + 2] << 16);
    }
    EXPECT_GT(colours.size(), 20u);

    // The own character is its paperdoll, in the violet clothes the sample characters start in;
    // nothing else in the sample world is that colour.
    int clothing = 0;
    for (std::size_t i = 0; i + 3 < picture->pixels.size(); i += 4) {
        const int r = picture->pixels[i], g = picture->pixels[i + 1], b = picture->pixels[i + 2];
        clothing += b > g + 40 && r > g + 15;
    }
    EXPECT_GT(clothing, 40) << "no paperdoll in the world";

    // The HUD is over the world, each widget where the scene's layout puts it, each told by a
    // colour of its own that the world behind does not change: the bars' fills and the button
    // face are opaque, the chat and the ability bar are the theme's panel colour at 90 %.
    ASSERT_EQ(picture->width, static_cast<std::uint32_t>(kScreenW));
    ASSERT_EQ(picture->height, static_cast<std::uint32_t>(kScreenH));
    const ui::Theme theme;
    auto red = [](const std::array<int, 3>& p) { return p[0] > 100 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; };
    auto blue = [](const std::array<int, 3>& p) { return p[2] > 100 && p[2] > 2 * p[0] && p[2] > 2 * p[1]; };
    auto yellow = [](const std::array<int, 3>& p) { return p[0] > 100 && p[1] > 100 && std::min(p[0], p[1]) > 2 * p[2]; };
    // The player's bars, full at the start; their texts cover a little of each.
    EXPECT_GT(share(*picture, hud->hp, 3, red), 0.6) << "the player frame's health";
    EXPECT_GT(share(*picture, hud->mp, 3, blue), 0.6) << "the player frame's mana";
    EXPECT_GT(share(*picture, hud->sp, 3, yellow), 0.6) << "the player frame's stamina";
    // Nothing is selected after an auto-login, so the target frame is not drawn: no health bar
    // where it would be.
    EXPECT_FALSE(hud->targetShown);
    EXPECT_LT(share(*picture, hud->targetHp, 3, red), 0.05) << "a target frame without a target";
    // The ability bar and its slots, the four without an ability empty and dark.
    const auto panel = near(theme.panelColor, 30);
    EXPECT_GT(share(*picture, hud->abilityBar, 0, [&](const auto& p) { return panel(p) || std::max({p[0], p[1], p[2]}) < 64; }),
              0.6) << "the ability bar";
    for (std::size_t n = 1; n < hud->slots.size(); ++n) {
        EXPECT_GT(share(*picture, hud->slots[n], 2, [](const auto& p) { return std::max({p[0], p[1], p[2]}) < 64; }), 0.7)
            << "ability slot " << n + 1;
    }
    EXPECT_GT(share(*picture, hud->menu, 3, near(theme.buttonColor, 15)), 0.5) << "the Menu button's face";
    // A run that pictures the world holds the chat's fade, however long the world took.
    EXPECT_GT(share(*picture, hud->chat, 0, panel), 0.6) << "the chat window";
    // The radar's brass ring, light and dark; the sample ground's road has both too, but far less.
    auto lightBrass = [](const auto& p) { return p[0] >= 190 && p[0] > p[1] && p[1] > p[2] && p[0] - p[2] >= 80; };
    auto darkBrass = [](const auto& p) {
        return p[0] >= 60 && p[0] <= 135 && p[0] > p[1] && p[1] > p[2] && p[0] - p[2] >= 45;
    };
    EXPECT_GT(share(*picture, hud->radar, 0, lightBrass), 0.04) << "the radar's ring";
    EXPECT_GT(share(*picture, hud->radar, 0, darkBrass), 0.04) << "the radar's ring";

    // Kept for people to look at.
    std::error_code copied;
    std::filesystem::create_directories(TALMIRE_TEST_ARTEFACTS, copied);
    std::filesystem::copy_file(shot, std::filesystem::path(TALMIRE_TEST_ARTEFACTS) / "world-hud.png",
                               std::filesystem::copy_options::overwrite_existing, copied);
    EXPECT_FALSE(copied) << copied.message();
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

// Asked whether it can start, as the updater asks a new copy before switching to it, the
// client reads what the App needs of its folder: without its UI assets it cannot, with them it
// answers with the version its install marker records. Either way it opens no window.
TEST(ClientStartup, TheInstallCheckReadsTheUiAssets) {
    auto made = testsupport::TempDir::create();
    ASSERT_TRUE(made) << made.error();
    const std::filesystem::path copy = made->path() / "Talmire", program = copy / "talmire";
    std::filesystem::create_directories(copy);
    std::error_code linked;
    std::filesystem::create_hard_link(TALMIRE_CLIENT_EXE, program, linked);
    if (linked) std::filesystem::copy_file(TALMIRE_CLIENT_EXE, program);
    std::ofstream(copy / windows::kInstallMarkerName) << "1.2.3\n";

    auto without = windows::checkCopyCanStart(program, "1.2.3");
    ASSERT_FALSE(without);
    EXPECT_NE(without.error().find("cannot open font"), std::string::npos) << without.error();

    std::filesystem::copy(TALMIRE_SOURCE_DIR "/assets_ui", copy / "assets_ui",
                          std::filesystem::copy_options::recursive);
    auto with = windows::checkCopyCanStart(program, "1.2.3");
    EXPECT_TRUE(with) << with.error();
    auto other = windows::checkCopyCanStart(program, "1.2.4");
    ASSERT_FALSE(other);
    EXPECT_NE(other.error().find("says it is 1.2.3"), std::string::npos) << other.error();
}

// A sound server that takes every connection and never says a word: libpulse waits 30 s for
// its answer before it gives up.
class SilentSoundServer {
public:
    explicit SilentSoundServer(const std::filesystem::path& socketPath) {
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener, 8) != 0)
            return;
        listening = true;
        acceptor = std::thread([this] {
            for (;;) {
                const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0) return;  // shut down
                std::lock_guard lock(mutex);
                connections.push_back(connection);
                accepted = static_cast<int>(connections.size());
            }
        });
    }
    ~SilentSoundServer() { close(); }

    // Ends every connection, so a client still waiting hears that the server is gone.
    void close() {
        if (listener >= 0) ::shutdown(listener, SHUT_RDWR);
        if (acceptor.joinable()) acceptor.join();
        if (listener >= 0) ::close(listener);
        listener = -1;
        std::lock_guard lock(mutex);
        for (const int connection : connections) ::close(connection);
        connections.clear();
    }

    bool listening = false;
    std::atomic<int> accepted{0};

private:
    int listener = -1;
    std::thread acceptor;
    std::mutex mutex;
    std::vector<int> connections;
};

// The playback device opens off the frame: while the sound server leaves the client waiting,
// the window is drawn all the same. Before, the first frame came after libpulse gave up.
TEST(ClientStartup, ASoundServerThatDoesNotAnswerHoldsNoFrame) {
    auto data = testsupport::TempDir::create();
    ASSERT_TRUE(data) << data.error();
    SilentSoundServer sound(data->path() / "pulse");
    ASSERT_TRUE(sound.listening) << std::strerror(errno);
    auto screen = PrivateDisplay::start(kScreenW, kScreenH);
    ASSERT_TRUE(screen) << screen.error();

    auto client = startClient({"DISPLAY=" + screen->name, "TM_BASE_URL=http://127.0.0.1:9",
                               "LOCALAPPDATA=" + data->path().string(), "SDL_AUDIODRIVER=pulseaudio",
                               "PULSE_SERVER=unix:" + (data->path() / "pulse").string()});
    ASSERT_TRUE(client) << client.error();

    std::vector<std::string> lines;
    const auto readUntil = [&](std::string_view wanted) {
        for (;;) {
            auto line = client->readLine();
            if (!line) return false;
            lines.push_back(*line);
            if (line->find(wanted) != std::string::npos) return true;
        }
    };
    ASSERT_TRUE(readUntil("app: first frame presented")) << ::testing::PrintToString(lines);
    for (const auto& line : lines) EXPECT_EQ(line.find("audio disabled"), std::string::npos) << line;
    // The client did go to the server, now or before its first frame.
    testsupport::waitUntil([&] { return sound.accepted != 0; });
    if (sound.accepted == 0) GTEST_SKIP() << "SDL asked no PulseAudio server (no libpulse here?)";

    // Once the server goes, the client plays on without sound and still ends cleanly.
    sound.close();
    EXPECT_TRUE(readUntil("audio disabled")) << ::testing::PrintToString(lines);
    auto status = client->terminate();
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace talmire::app
