/*
 * Provides an AppTest fixture for the front-end scenes, with a login service the test answers by
 * hand. Its helpers turn key presses, typed text and clicks into SDL events followed by frames.
 * FakeLogin is plain state shared between the test and every FakeLoginService the app makes: begin
 * records a request, the test sets result, and the next poll hands it over once. SetUp fills the
 * services with the config, clock, factories and file paths, so it must run before an App is built
 * from them.
 */
#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/LoginService.h"
#include "app/Services.h"
#include "ui/Widget.h"

namespace talmire::app {

// A login service the test answers by hand.
struct FakeLogin {
    struct Begun {
        std::string user;
        std::string password;
    };
    // Each accepted begin, with the password as it was before being cleared.
    std::vector<Begun> begun;
    bool running = false;
    std::optional<net::LoginResult> result;
    // How many login services the app asked the factory for.
    int made = 0;
};

class FakeLoginService final : public LoginService {
public:
    explicit FakeLoginService(FakeLogin& state) : state(&state) {}
    // A begin while a login runs is ignored. Otherwise the request is recorded, and then the
    // caller's password string is emptied.
    void begin(const std::string& user, std::string& password) override {
        if (state->running) return;
        state->begun.push_back({user, password});
        password.clear();
        state->running = true;
    }
    // Hands out a set result only while running, then clears both, so exactly one poll sees each
    // result.
    std::optional<net::LoginResult> poll() override {
        if (!state->running || !state->result) return std::nullopt;
        state->running = false;
        auto out = std::move(state->result);
        state->result.reset();
        return out;
    }
    bool busy() override { return state->running; }

private:
    FakeLogin* state;
};

// An App with the front-end scenes' services: a fake login, recorded web pages, the server
// choice saved in the test's folder, and a recording scene in place of the character screens.
class FrontEndTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        services.config = core::configForEnvironment("dev");
        services.clock = &clock;
        // Every service made shares the fixture's login state, so the test sees requests from any
        // of them.
        services.makeLoginService = [this](const core::Config&) -> std::unique_ptr<LoginService> {
            ++login.made;
            return std::make_unique<FakeLoginService>(login);
        };
        services.openUrl = [this](const std::string& url) { opened.push_back(url); };
        services.serverSelectionPath = folder->path() / "server-selection.json";
        services.audioSettingsPath = folder->path() / "audio-settings.json";
        // A recording scene stands in for the character screen, and the user and cookie handed to
        // it are kept for the test to check.
        services.makeCharacterSelect = [this](Services&, const std::string& user, net::AccountSession session) {
            handedUser = user;
            handedCookie = session.cookie;
            return std::make_unique<RecordingScene>("select", log);
        };
    }

    // One frame after a step of time, so that one fixed update runs. Fixtures with a live server
    // pace it so that the fake clock never runs ahead of real time.
    virtual void step(App& app, std::int64_t ms = 40) {
        clock.advance(ms);
        app.frame();
    }

    void send(App& app, SDL_Event event) {
        // The window id is written through the key member, and the only callers here send keyboard
        // events.
        event.key.windowID = SDL_GetWindowID(app.window);
        SDL_PushEvent(&event);
        step(app);
    }
    void key(App& app, SDL_Keycode sym, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = sym;
        // The press and the release each run their own frame.
        send(app, event);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        send(app, event);
    }
    // SDL_strlcpy cuts text longer than the event's buffer.
    void type(App& app, const std::string& text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(app.window);
        SDL_strlcpy(event.text.text, text.c_str(), sizeof event.text.text);
        SDL_PushEvent(&event);
        step(app);
    }
    // The move and the press land in one frame, and the release in the next.
    void clickAt(App& app, float x, float y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(app.window);
        event.motion.x = static_cast<int>(x);
        event.motion.y = static_cast<int>(y);
        SDL_PushEvent(&event);
        event = SDL_Event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(app.window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.clicks = 1;
        event.button.x = static_cast<int>(x);
        event.button.y = static_cast<int>(y);
        SDL_PushEvent(&event);
        step(app);
        event.type = SDL_MOUSEBUTTONUP;
        event.button.state = SDL_RELEASED;
        SDL_PushEvent(&event);
        step(app);
    }
    void click(App& app, const ui::Widget& widget) {
        // Clicks the middle of the widget's rectangle, cut to whole pixels in clickAt.
        clickAt(app, widget.rect.x + widget.rect.w / 2, widget.rect.y + widget.rect.h / 2);
    }

    Services services;
    FakeLogin login;
    std::vector<std::string> opened;
    std::string handedUser;
    std::string handedCookie;
};

}  // namespace talmire::app
