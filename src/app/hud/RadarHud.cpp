#include "app/hud/RadarHud.h"

#include <utility>

namespace talmire::app {

RadarHud::RadarHud() {
    anchor = 2;
    offset = {-8, 8, 176, 184};
}

RadarHud::~RadarHud() = default;

void RadarHud::setOnZoom(std::function<void(int delta)> handler) { onZoom = std::move(handler); }

void RadarHud::setArt(const RadarArt& art) {
    ring = art.ring;
    plusArt = art.plus;
    minusArt = art.minus;
}

}  // namespace talmire::app
