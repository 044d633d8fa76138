/*
 * Pins down the backend used when there is no audio device: it hands out sound ids counting from 1
 * and accepts any data as decodable, yet starts no voice or stream and reports itself unavailable.
 */
#include "audio/NullBackend.h"

#include <gtest/gtest.h>

namespace talmire::audio {
namespace {

TEST(NullBackend, LoadsEverythingAndPlaysNothing) {
    NullBackend backend;
    EXPECT_EQ(backend.loadSound(""), 1);
    EXPECT_EQ(backend.loadSound("anything"), 2);
    EXPECT_EQ(backend.loadSound("more"), 3);
    EXPECT_TRUE(backend.canDecode("not audio"));
    // Zero is the id for a voice that did not start; the remaining calls only have to return.
    EXPECT_EQ(backend.playSound(1, 1.0f, false), 0);
    const StreamResult stream = backend.playStream("music.ogg", 1.0f);
    EXPECT_EQ(stream.id, 0);
    EXPECT_EQ(stream.status, StreamStatus::CannotStart);
    EXPECT_FALSE(backend.isPlaying(1));
    EXPECT_FALSE(backend.available());
    backend.fadeOut(1, 100);
    backend.setGain(1, 0.5f);
    backend.setLooping(1, true);
    backend.setMasterGain(0.2f);
}

}  // namespace
}  // namespace talmire::audio
