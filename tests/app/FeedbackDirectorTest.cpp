/*
 * Drives a FeedbackDirector through hand-built worlds and a recording audio backend to check the
 * sounds, floating texts, chat lines and particle presets it produces. Tests feed ability uses
 * with onUseAbility and results with onResult. They then call frame, which sets the fake clock,
 * updates the sound system and runs the director's update, or call renderUpdate directly where a
 * test needs it. PlayingBackend records every voice started, gain set and fade, so tests read from
 * its fields what the director asked for. A sound counts as loaded only after load registers it
 * with the sound system.
 */
#include "app/feedback/FeedbackDirector.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/FeedbackWorld.h"
#include "app/feedback/SoundLoader.h"
#include "assets/AssetStore.h"
#include "assets/StoreFakes.h"
#include "audio/AudioBackend.h"
#include "audio/NullBackend.h"
#include "audio/SoundSystem.h"
#include "game/combat/Ability.h"
#include "game/social/ChatLog.h"
#include "game/hud/FloatingTexts.h"
#include "game/particles/ParticleSystem.h"
#include "support/TempDir.h"

namespace talmire::app {
namespace {

using testing::FeedbackWorld;

// A use as the game session hands it to the feedback: read once, before the world model applies it.
game::UseAbilityResult useOf(const core::json& payload) {
    // Fails the test on a payload that does not parse, yet returns a default result so the test
    // body can go on.
    auto use = game::readUseAbility(payload);
    EXPECT_TRUE(use.has_value()) << payload.dump();
    return use.value_or(game::UseAbilityResult{});
}

// Plays nothing but hands out voices that play until finished, and remembers their sounds and gains.
class PlayingBackend final : public audio::AudioBackend {
public:
    // Sound ids count up from 1, so right after a load nextSound holds the id just given out,
    // which load below reads back.
    int loadSound(std::string_view) override { return ++nextSound; }
    bool canDecode(std::string_view) override { return true; }
    // Each voice gets a fresh id and stays in playing until stop or fadeOut, or until a test
    // erases it to act as if it ended by itself.
    int playSound(int soundId, float gain, bool loop) override {
        const int id = ++nextPlay;
        playing.insert(id);
        started.push_back({id, soundId, gain, loop});
        gains[id] = gain;
        return id;
    }
    // Streams never start with this backend.
    audio::StreamResult playStream(const std::filesystem::path&, float) override {
        return {0, audio::StreamStatus::CannotStart};
    }
    void setGain(int id, float gain) override { gains[id] = gain; }
    void setLooping(int, bool) override {}
    bool isPlaying(int id) override { return playing.contains(id); }
    void stop(int id) override { playing.erase(id); }
    // A fade is recorded and ends the voice at once, so isPlaying is false for it in the same
    // frame.
    void fadeOut(int id, int) override {
        faded.push_back(id);
        playing.erase(id);
    }
    void setMasterGain(float) override {}
    bool available() override { return true; }

    struct Start {
        int id;
        int soundId;
        float gain;
        bool loop;
    };
    std::vector<Start> started;
    std::set<int> playing;
    std::map<int, float> gains;
    std::vector<int> faded;
    int nextSound = 0;
    int nextPlay = 0;
};

class FeedbackDirectorTest : public ::testing::Test {
protected:
    // The own character sits at the origin, so positional gains depend only on the other
    // character's distance from it. The raw backend pointer is taken before ownership moves into
    // the sound system, so tests can still inspect it.
    FeedbackDirectorTest() {
        f.world.myCharacterId = "me";
        f.add("me", 0, 0);
        auto owned = std::make_unique<PlayingBackend>();
        backend = owned.get();
        sounds = std::make_unique<audio::SoundSystem>(std::move(owned), f.clock);
        loader = std::make_unique<SoundLoader>(store, *sounds);
    }
    assets::AssetStoreConfig storeConfig() {
        assets::AssetStoreConfig c;
        c.overrideDir = dir / "files";
        c.cacheDir = dir / "cache";
        c.baseUrl = "http://h";
        c.token = "t";
        c.httpClient = std::make_shared<assets::fixtures::FakeHttp>(f.clock);
        c.clock = &f.clock;
        // No workers are started, so the store does no work in the background during a test.
        c.startWorkers = false;
        return c;
    }
    // The sound id a name was loaded under.
    int load(const std::string& name) {
        sounds->loadSound(name, "bytes", {});
        // Remembers the backend id the name was loaded under, read back from the backend's
        // counter.
        return soundIds[name] = backend->nextSound;
    }
    void frame(std::int64_t at) {
        // Time moves first, then the sound system, then the director, all at the same reading.
        f.clock.set(at);
        sounds->update();
        director.update(f.world, particles, texts, chat, sounds.get(), loader.get());
    }
    // Defines a 5000 ms spell whose cast sound hum is the loop the loop tests expect to start.
    game::AbilityDef& chant() {
        game::AbilityDef& def = f.world.abilities["chant"];
        def.id = def.name = "chant";
        def.is_spell = true;
        def.spell_cast_duration = 5000;
        def.spell_cast_sound = game::SoundRef{"hum", "h.ogg", true};
        return def;
    }
    // The use reaches the director before the world starts the cast, matching the order in useOf's
    // comment.
    void castBy(game::Character& caster) {
        const game::AbilityDef& ability = chant();
        director.onUseAbility(f.world,
                              useOf(core::json::parse(R"({"character_id":")" + caster.id + R"(","ability_id":"chant","target_x":5})")));
        f.world.startCast({}, caster, ability);
    }

    // Members are built in declaration order. f's clock and dir must exist before storeConfig runs
    // for store, and the director takes that same clock.
    FeedbackWorld f;
    testsupport::TempDir dir;
    assets::AssetStore store{storeConfig()};
    PlayingBackend* backend = nullptr;
    std::unique_ptr<audio::SoundSystem> sounds;
    std::unique_ptr<SoundLoader> loader;
    std::map<std::string, int> soundIds;
    FeedbackDirector director{f.clock};
    game::ParticleSystem particles{1, 900};
    game::FloatingTexts texts{1};
    game::ChatLog chat;
};

TEST_F(FeedbackDirectorTest, LoopVoicesFollowTheLoopsTheCuesWant) {
    game::Character& mage = f.add("mage", 100, 0);
    castBy(mage);
    frame(10);
    EXPECT_TRUE(director.loops().empty()) << "a loop whose sound is not loaded yet does not start";
    load("hum");
    frame(20);
    ASSERT_EQ(director.loops().size(), 1u) << "and starts once it is";
    const auto [key, first] = *director.loops().begin();
    EXPECT_TRUE(backend->started.back().loop);
    EXPECT_NEAR(backend->gains[first], 0.875, 1e-6) << "heard from the own character, 100 units away";

    // Moving the caster from 100 to 400 units lowers the same voice's gain from 0.875 to 0.5, so
    // the gain is updated from the distance each frame.
    mage.x = 400;
    frame(30);
    EXPECT_EQ(director.loops().at(key), first);
    EXPECT_NEAR(backend->gains[first], 0.5, 1e-6) << "the voice moved with the caster";

    backend->playing.erase(first);  // it ended by itself
    frame(40);
    ASSERT_EQ(director.loops().size(), 1u);
    const int second = director.loops().at(key);
    EXPECT_NE(second, first) << "restarted under the same key";

    // Once the cast ends the loop is no longer wanted, and its voice is faded rather than stopped.
    mage.clearCast();
    frame(50);
    EXPECT_TRUE(director.loops().empty());
    EXPECT_EQ(backend->faded, std::vector<int>{second});

    // A second cast is wanted under a new key, not the one used before.
    castBy(mage);
    frame(60);
    ASSERT_EQ(director.loops().size(), 1u);
    EXPECT_NE(director.loops().begin()->first, key) << "wanted again: a new loop";
    EXPECT_NE(director.loops().begin()->second, second);

    // stopSounds fades every loop voice still running, the second fade recorded here.
    director.stopSounds(sounds.get());
    EXPECT_TRUE(director.loops().empty());
    EXPECT_EQ(backend->faded.size(), 2u);
}

// The weapon's hit playlist names clang, which is not loaded at first, while the ability's own hit
// sound thud is.
TEST_F(FeedbackDirectorTest, QueuedSoundsPlayWithTheirFallbackAndFromTheRender) {
    f.world.characters["me"].main_hand_hit_sound_playlist_id = "sword";
    f.playlist("sword", {"clang"});
    f.add("orc", 400, 0, "npc_monster");
    game::AbilityDef& slash = f.world.abilities["slash"];
    slash.id = slash.name = "slash";
    slash.is_melee = true;
    slash.is_repeat_melee1 = true;
    slash.melee_hit_delay_ms = 100;
    slash.spell_hit_sound = game::SoundRef{"thud", "t.ogg", false};
    const int thud = load("thud");
    const auto swing = core::json::parse(
        R"({"character_id":"me","ability_id":"slash","target_x":400,"recipient_character_id":"orc"})");

    // The hit sound plays only once the 100 ms hit delay has passed, from 400 units away.
    director.onUseAbility(f.world, useOf(swing));
    frame(0);
    frame(100);
    ASSERT_EQ(backend->started.size(), 1u);
    EXPECT_EQ(backend->started[0].soundId, thud) << "the weapon sound is not loaded: its fallback";
    EXPECT_NEAR(backend->started[0].gain, 0.5, 1e-6) << "positional, 400 units away";

    // With clang loaded, the next swing plays the weapon sound instead of the fallback.
    const int clang = load("clang");
    director.onUseAbility(f.world, useOf(swing));
    frame(200);
    frame(300);
    ASSERT_EQ(backend->started.size(), 2u);
    EXPECT_EQ(backend->started[1].soundId, clang);

    // A pickup sound queued by a result plays from the next render, flat.
    const int tier = load("pickup_item_0");
    // The loot result only queues the pickup sound. It plays at the next renderUpdate at full
    // gain, not scaled by distance.
    director.onResult(f.world, "resultLootCorpseItemTaken", core::json::parse(R"({"corpse_id":"c","inventory_item_id":"i"})"));
    director.renderUpdate(f.world, particles, sounds.get(), loader.get());
    ASSERT_EQ(backend->started.size(), 3u);
    EXPECT_EQ(backend->started[2].soundId, tier);
    EXPECT_FLOAT_EQ(backend->started[2].gain, 1.0f);
}

TEST_F(FeedbackDirectorTest, EffectEventsBecomeTextsAndChatLinesInOrder) {
    f.world.characters["me"].x = 50;
    f.world.characters["me"].y = 60;
    auto notice = [](std::int32_t kind, const char* type, const char* name, bool buff, bool isNew) {
        game::EffectNotice n;
        n.kind = kind;
        n.effect.type = type;
        n.effect.display_name = name;
        n.effect.is_buff = buff;
        n.isNew = isNew;
        return n;
    };
    // Kind 0 with isNew gives a text and a highlighted chat line. Kind 0 without isNew gives only
    // a chat line. Kind 1 gives a wore-off text but no chat line.
    f.world.effectNotices = {notice(0, "slow_ice", "Chill", false, true), notice(0, "dot_fire", "Burn", false, false),
                             notice(1, "haste", "Haste", true, false)};
    f.clock.set(500);
    // Without sound the notices still come.
    director.update(f.world, particles, texts, chat, nullptr, nullptr);
    EXPECT_TRUE(f.world.effectNotices.empty());
    const auto& shown = texts.entries();
    ASSERT_EQ(shown.size(), 2u) << "a refreshed effect shows no text";
    EXPECT_EQ(shown[0].text, "Chill!");
    // The two texts use kinds 4 and 5, and the second is placed at a y offset of -22.
    EXPECT_EQ(shown[0].kind, 4);
    EXPECT_EQ(shown[1].text, "Haste wore off");
    EXPECT_EQ(shown[1].kind, 5);
    for (const auto& entry : shown) {
        EXPECT_EQ(entry.x, 50);
        EXPECT_EQ(entry.y, 60);
        EXPECT_EQ(entry.startMs, 500);
    }
    EXPECT_EQ(shown[1].yOffset, -22);
    const auto& lines = chat.tab(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "You are slowed!");
    EXPECT_TRUE(lines[0].highlight);
    EXPECT_EQ(lines[1].text, "You are burning!");

    // Without an own character only the chat lines remain.
    f.world.myCharacterId = "nobody";
    // With no own character no texts are added and the count stays 2, while the new fear notice
    // still writes its chat line.
    f.world.effectNotices = {notice(0, "fear", "Fear", false, true), notice(1, "fear", "Fear", false, false)};
    director.update(f.world, particles, texts, chat, nullptr, nullptr);
    EXPECT_EQ(texts.entries().size(), 2u);
    EXPECT_EQ(chat.tab(0).back().text, "You are feared!");
}

TEST_F(FeedbackDirectorTest, ResetForgetsQueuedWorkAndTheNextUpdateStopsLoops) {
    game::Character& mage = f.add("mage", 100, 0);
    load("hum");
    castBy(mage);
    frame(10);
    ASSERT_EQ(director.loops().size(), 1u);
    const int voice = director.loops().begin()->second;

    f.world.characters["me"].main_hand_hit_sound_playlist_id = "sword";
    f.playlist("sword", {"clang"});
    load("clang");
    f.world.abilities["slash"].id = "slash";
    f.world.abilities["slash"].is_melee = true;
    f.world.abilities["slash"].melee_hit_delay_ms = 100;
    director.onUseAbility(f.world, useOf(core::json::parse(
                                       R"({"character_id":"me","ability_id":"slash","target_x":100,"recipient_character_id":"mage"})")));
    const std::size_t before = backend->started.size();

    // reset drops the swing's queued hit sound but leaves the loop map as it is. The next update
    // then fades the loop voice.
    director.reset();
    EXPECT_EQ(director.loops().size(), 1u) << "the reset itself stops no voice";
    frame(200);
    EXPECT_TRUE(director.loops().empty());
    EXPECT_EQ(backend->faded, std::vector<int>{voice});
    EXPECT_EQ(backend->started.size(), before) << "the swing's sound was forgotten";
}

TEST_F(FeedbackDirectorTest, AbilityParticlePresetsAreRebuiltWhenTheAbilitiesChange) {
    game::AbilityDef& bolt = f.world.abilities["bolt"];
    bolt.id = bolt.name = "bolt";
    bolt.spell_particle_type = "fire";
    bolt.spell_particle_config = game::SpellParticleConfig{};
    // Ability presets are rebuilt only when abilitiesVersion changes. The first renderUpdate sees
    // no change, so ability_bolt_hit spawns nothing until the version is bumped.
    director.renderUpdate(f.world, particles, nullptr, nullptr);
    EXPECT_EQ(particles.spawn("ability_bolt_hit", 0, 0), 0) << "the definitions did not change yet";
    ++f.world.abilitiesVersion;
    director.renderUpdate(f.world, particles, nullptr, nullptr);
    EXPECT_GT(particles.spawn("ability_bolt_hit", 0, 0), 0);
}

}  // namespace
}  // namespace talmire::app
