#pragma once

#include <SDL_events.h>

#include <memory>

namespace talmire::render {
class Renderer;
}

namespace talmire::app {

class App;

// One screen of the client on the App's stack. The top scene gets the window events and the
// fixed steps; every scene on the stack is rendered each frame, bottom first. Scenes change
// the stack only through App::push and App::replace, applied at the App's fixed points.
class Scene {
public:
    virtual ~Scene() = default;
    // Called once, right after the scene became the top of the stack.
    virtual void onEnter(App& app) = 0;
    // Called right before the scene is taken off the stack and destroyed.
    virtual void onExit(App&) {}
    // One window event, mouse coordinates already in logical units. The App ignores the result.
    virtual bool handleEvent(App& app, const SDL_Event& event) = 0;
    // One fixed step of game time.
    virtual void update(App& app, double stepMs) = 0;
    virtual void render(App& app, render::Renderer& renderer) = 0;
};

enum class SceneOpKind : int { Push = 0, Pop = 1, Replace = 2 };

// One queued change of the scene stack.
struct SceneOp {
    SceneOpKind kind = SceneOpKind::Push;
    std::unique_ptr<Scene> scene;  // put on the stack after the pop of a replace; may be empty
};

}  // namespace talmire::app
