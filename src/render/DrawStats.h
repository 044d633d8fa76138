#pragma once

namespace talmire::render {

// What building a draw list produced; summed over the lists of a frame.
struct DrawStats {
    int quadsDrawn = 0;
    int quadsCulled = 0;
    int batches = 0;
    int textureSwitches = 0;

    DrawStats& operator+=(const DrawStats& other) {
        quadsDrawn += other.quadsDrawn;
        quadsCulled += other.quadsCulled;
        batches += other.batches;
        textureSwitches += other.textureSwitches;
        return *this;
    }
    bool operator==(const DrawStats&) const = default;
};

}  // namespace talmire::render
