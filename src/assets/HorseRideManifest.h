#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talmire::assets {

// The animation sheet of a ridden horse: frames per animation name, the saddle position in
// every frame, the rider's anchor and an optional gallop mode. Maps are ordered by name.
struct HorseRideManifest {
    struct RideFrame {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    struct SaddlePoint {
        double x = 0;
        double y = 0;
    };

    struct Gallop {
        int frameMs = 0;
        std::string riderTitle;
    };

    int cell = 0;
    std::map<std::string, std::vector<RideFrame>> animations;
    std::map<std::string, std::vector<SaddlePoint>> saddlePoints;
    int riderCell = 0;
    int riderAnchorX = 0;
    int riderAnchorY = 0;
    std::optional<Gallop> gallop;

    const std::vector<RideFrame>* animation(const std::string& name) const;
    const std::vector<SaddlePoint>* saddlePointsOf(const std::string& name) const;
};

// "horse ride: " and the parse error, or "horse ride: bad " and what was wrong. A wrong or
// incomplete gallop is no error: the manifest then has none.
std::expected<HorseRideManifest, std::string> readHorseRideManifest(std::string_view text);

}  // namespace talmire::assets
