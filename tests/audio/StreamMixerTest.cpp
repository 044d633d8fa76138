/*
 * Feeds real Ogg Vorbis files, encoded on the fly into a temporary folder, through the stream
 * mixer and checks the interleaved stereo output it writes at 48 kHz. Each buffer is 1024 frames,
 * and render mixes several in a row into one vector, so buffer b starts at offset b × 1024 × 2.
 * The tests compare mixes against single-stream renders and follow a gain ramp. They also let
 * streams end or loop, and feed files that must not open or that break partway through.
 */
#include "audio/StreamMixer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace talmire::audio {
namespace {

using testing::TempDir;

constexpr int kRate = 48000;
constexpr int kFrames = 1024;

// Opens for the mixer's rate and channel count; a failure is recorded as a test failure and gives
// nullptr.
std::unique_ptr<VorbisStream> openStream(const std::filesystem::path& path) {
    auto stream = VorbisStream::open(path, kRate, 2);
    EXPECT_TRUE(stream.has_value()) << path;
    return stream ? std::move(*stream) : nullptr;
}

// Mixes `buffers` device buffers of the given streams and returns the output.
std::vector<float> render(StreamMixer& mixer, int buffers) {
    // Two floats per frame, for the stereo output.
    std::vector<float> out(static_cast<std::size_t>(kFrames * 2 * buffers), 0.0f);
    for (int b = 0; b < buffers; ++b) mixer.mix(out.data() + static_cast<std::size_t>(b * kFrames * 2), kFrames);
    return out;
}

class StreamMixerFiles : public ::testing::Test {
protected:
    // Both tones last half a second: 22050 frames at 44100 Hz and 24000 frames at 48000 Hz.
    void SetUp() override {
        // A mono file at another rate (converted) and a stereo file at the mixer's rate.
        testing::writeFile(low(), testing::encodeOggVorbis(testing::tone(440, 22050, 1, 44100, 0.5f), 1, 44100));
        testing::writeFile(high(), testing::encodeOggVorbis(testing::tone(660, 24000, 2, kRate, 0.5f), 2, kRate));
    }
    std::filesystem::path low() const { return folder.path() / "low.ogg"; }
    std::filesystem::path high() const { return folder.path() / "high.ogg"; }

    TempDir folder;
};

TEST_F(StreamMixerFiles, TwoStreamsMixWithTheirGainsAndTheMasterGain) {
    StreamMixer alone(kRate, 2);
    alone.add(1, openStream(low()), 1.0f);
    const auto lowOnly = render(alone, 4);
    StreamMixer other(kRate, 2);
    other.add(1, openStream(high()), 1.0f);
    const auto highOnly = render(other, 4);

    StreamMixer both(kRate, 2);
    both.setMasterGain(0.8f);
    both.add(1, openStream(low()), 0.5f);
    both.add(2, openStream(high()), 0.25f);
    const auto mixed = render(both, 4);

    double energy = 0;
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        // Mixing is linear: each sample is the master gain times the sum of each stream's solo
        // render scaled by its gain.
        ASSERT_NEAR(mixed[i], 0.8f * (0.5f * lowOnly[i] + 0.25f * highOnly[i]), 1e-5f) << i;
        energy += lowOnly[i] * lowOnly[i];
    }
    // A sum of squares above 100 over the 8192 samples rules out a near-silent render passing the
    // comparison.
    EXPECT_GT(energy, 100.0);  // the tone really is there
    // The mono file reaches both channels.
    for (std::size_t f = 0; f < lowOnly.size(); f += 2) ASSERT_EQ(lowOnly[f], lowOnly[f + 1]);
}

TEST_F(StreamMixerFiles, GainChangeIsSpreadOverTheNextBuffer) {
    StreamMixer reference(kRate, 2);
    reference.add(1, openStream(high()), 1.0f);
    const auto full = render(reference, 2);

    StreamMixer mixer(kRate, 2);
    mixer.add(1, openStream(high()), 0.0f);
    auto out = render(mixer, 1);
    // At gain 0 the first buffer is silent.
    for (const float s : out) ASSERT_EQ(s, 0.0f);
    mixer.setGain(1, 1.0f);
    std::vector<float> next(kFrames * 2, 0.0f);
    mixer.mix(next.data(), kFrames);
    for (int f = 0; f < kFrames; ++f) {
        // The new gain is reached in linear steps of 1/1024 and is full only on the last frame;
        // the reference is the second buffer of a full-gain render, left channel only.
        const float g = static_cast<float>(f + 1) / kFrames;
        ASSERT_NEAR(next[static_cast<std::size_t>(f * 2)], g * full[static_cast<std::size_t>((kFrames + f) * 2)], 1e-5f);
    }
}

TEST_F(StreamMixerFiles, StreamEndsUnlessLooping) {
    StreamMixer mixer(kRate, 2);
    mixer.add(1, openStream(high()), 1.0f);  // 24000 frames: ends within 24 buffers
    mixer.add(2, openStream(high()), 1.0f);
    mixer.setLooping(2, true);
    render(mixer, 30);
    EXPECT_FALSE(mixer.isPlaying(1));
    EXPECT_TRUE(mixer.isPlaying(2));
    // The looping stream still sounds after three times its length.
    render(mixer, 50);
    // After 80 more buffers, more than three lengths of the file, the 0.5-amplitude tone still
    // peaks above 0.2.
    const auto late = render(mixer, 1);
    float peak = 0;
    for (const float s : late) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.2f);

    // removeEnded drops only the streams that stopped; the looping one stays.
    mixer.removeEnded();
    EXPECT_FALSE(mixer.contains(1));
    EXPECT_TRUE(mixer.contains(2));
    mixer.setLooping(2, false);
    render(mixer, 30);
    EXPECT_FALSE(mixer.isPlaying(2));
}

TEST_F(StreamMixerFiles, FilesThatAreNotVorbisCannotOpen) {
    const auto text = folder.path() / "notes.txt";
    testing::writeFile(text, "just some words, not music");
    const auto wav = folder.path() / "sound.wav";
    testing::writeFile(wav, testing::wavBytes(testing::tone(440, 4800, 1, kRate, 0.5f), 1, kRate));
    const auto fakeOgg = folder.path() / "fake.ogg";
    testing::writeFile(fakeOgg, "OggS" + std::string(200, '\0'));
    const auto truncated = folder.path() / "truncated.ogg";
    const auto whole = testing::encodeOggVorbis(testing::tone(440, 4800, 1, kRate, 0.5f), 1, kRate);
    testing::writeFile(truncated, whole.substr(0, 60));

    // A missing file, plain text, a WAV, an Ogg capture pattern followed by zeros, a 60-byte cut
    // and a directory all fail with CannotOpen.
    for (const auto& path : {folder.path() / "missing.ogg", text, wav, fakeOgg, truncated, folder.path()}) {
        const auto stream = VorbisStream::open(path, kRate, 2);
        ASSERT_FALSE(stream.has_value()) << path;
        EXPECT_EQ(stream.error(), StreamStatus::CannotOpen) << path;
    }
}

TEST_F(StreamMixerFiles, DamagedBodyEndsTheStreamQuietly) {
    auto bytes = testing::encodeOggVorbis(testing::tone(440, 4 * kRate, 2, kRate, 0.5f), 2, kRate);
    // Every seventh byte of the last quarter is flipped, leaving the headers intact so the file
    // still opens.
    for (std::size_t i = bytes.size() * 3 / 4; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    const auto damaged = folder.path() / "damaged.ogg";
    testing::writeFile(damaged, bytes);
    StreamMixer mixer(kRate, 2);
    auto stream = openStream(damaged);
    ASSERT_NE(stream, nullptr);
    mixer.add(1, std::move(stream), 1.0f);
    mixer.setLooping(1, true);
    // With looping on, 200 buffers run past the damaged last quarter of the 4 s file.
    render(mixer, 200);
    SUCCEED();  // reaching here without a crash or a hang is the point
}

}  // namespace
}  // namespace talmire::audio
