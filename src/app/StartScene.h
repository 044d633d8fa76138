#pragma once

#include "app/Scene.h"
#include "app/Services.h"
#include "render/DrawList.h"

namespace talmire::app {

// The first screen until the update scene takes its place: the client's name, its version and
// the selected servers.
class StartScene final : public Scene {
public:
    explicit StartScene(const Services& services) : services(&services) {}

    void onEnter(App& app) override;
    bool handleEvent(App& app, const SDL_Event& event) override;
    void update(App& app, double stepMs) override;
    void render(App& app, render::Renderer& renderer) override;

private:
    const Services* services;
    render::DrawList list;
};

}  // namespace talmire::app
