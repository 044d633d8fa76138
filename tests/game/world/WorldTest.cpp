/*
 * Exercises the client-side World model through its public calls. Each test builds a
 * BootstrappedWorld, feeds it server messages by name through apply or calls World methods
 * directly, and moves the fixture clock with set or advance. Time-driven changes such as ending a
 * one-shot, a cast or an effect only happen when tick runs at or after their end time. Queries
 * such as cooldownLeft, isFeared and levelAt read the clock directly instead. Free helpers for
 * animation names, reference points, number formatting and parsing are checked alongside, and the
 * last test pins the character-count bound and its warning.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/WorldTestSupport.h"
#include "game/world/CharacterPoints.h"
#include "game/records/NumberFormat.h"

namespace talmire::game {
namespace {

using testing::BootstrappedWorld;

// animationDirection takes the suffix after the underscore as the direction and falls back to
// "down" when that suffix is empty, unknown or absent, as the idle_, walk_sideways and dead cases
// show.
TEST(WorldCore, AnimationDirectionAndIdle) {
    const std::pair<const char*, const char*> cases[] = {
        {"walk_upleft", "upleft"}, {"idle_", "down"}, {"walk_sideways", "down"}, {"dead", "down"}, {"melee_right", "right"}};
    for (const auto& [name, direction] : cases) EXPECT_EQ(animationDirection(name), direction) << name;

    Character c;
    // setIdle leaves both dead and death sheets and their frame untouched, so a dying or dead
    // character is never switched to idle.
    for (const char* kept : {"dead", "death"}) {
        c.spritesheet_selected = kept;
        c.animation_step = 4;
        c.setIdle();
        EXPECT_EQ(c.spritesheet_selected, kept);
        EXPECT_EQ(c.animation_step, 4);
    }
    // Any other sheet becomes idle_ plus its direction with the frame reset to 1, so walk_left at
    // frame 3 gives idle_left at frame 1.
    c.spritesheet_selected = "walk_left";
    c.animation_step = 3;
    c.setIdle();
    EXPECT_EQ(c.spritesheet_selected, "idle_left");
    EXPECT_EQ(c.animation_step, 1);
}

TEST(WorldCore, DeathShowsTheDeathAnimationForItsFrames) {
    BootstrappedWorld f;
    Character& orc = f.character("orc");
    orc.walk = CharacterWalk{"u", {5, 5}, 2, ""};
    orc.cast = CastState{};
    const std::int32_t serial = orc.castSerial;
    // The fixture clock reads 1000 here, as diedAt shows. startDeath drops any walk and cast,
    // bumps castSerial and counts the death.
    f.world.startDeath(orc);
    EXPECT_EQ(orc.spritesheet_selected, "death");
    ASSERT_TRUE(orc.oneShot);
    EXPECT_EQ(orc.oneShot->until, 1000 + 400);  // six frames of 66.67 ms
    EXPECT_FALSE(orc.walk);
    EXPECT_FALSE(orc.cast);
    EXPECT_EQ(orc.castSerial, serial + 1);
    EXPECT_EQ(orc.diedAt, 1000);
    EXPECT_EQ(f.world.deathCount, 1);

    // The death sheet ends only on a tick at or after until. At 1399 it stays; at 1400 tick swaps
    // it for dead and clears oneShot.
    f.clock.set(1399);
    f.world.tick();
    EXPECT_EQ(orc.spritesheet_selected, "death");
    f.clock.set(1400);
    f.world.tick();
    EXPECT_EQ(orc.spritesheet_selected, "dead");
    EXPECT_FALSE(orc.oneShot);

    Character& shop = f.character("shop");  // no sheet: dead at once
    f.world.startDeath(shop);
    EXPECT_EQ(shop.spritesheet_selected, "dead");
    EXPECT_FALSE(shop.oneShot);
}

TEST(WorldCore, VitalsStartDeathOnceOnly) {
    BootstrappedWorld f;
    // The second zero-hp update for orc must not restart the death, so deathCount stays at 1. The
    // unknown ghost id does not make the batch report anything other than Applied.
    EXPECT_EQ(f.apply("resultUpdateCharacterVitalsById",
                      R"([{"character_id":"orc","vital_hp":0},{"character_id":"orc","vital_hp":0},
                          {"character_id":"ghost","vital_hp":0}])"),
              ApplyCode::Applied);
    EXPECT_EQ(f.world.deathCount, 1);
    EXPECT_EQ(f.character("orc").spritesheet_selected, "death");
}

TEST(WorldCore, CastFacesTheTargetUnlessItIsTheCaster) {
    BootstrappedWorld f;
    Character& me = f.me();
    me.spritesheet_selected = "idle_left";
    // With the caster as recipient, the facing comes from the current sheet, left, not from
    // target_x 1000 on the right. The one-shot then returns to idle_left at 2000.
    UseAbilityResult self;
    self.character_id = "me";
    self.recipient_character_id = "me";
    self.target_x = 1000;
    self.target_y = 5;
    const AbilityDef& fireball = *f.world.findAbility("a1");
    f.world.startCast(self, me, fireball);
    EXPECT_EQ(me.spritesheet_selected, "spellcast1_left");
    ASSERT_TRUE(me.oneShot);
    EXPECT_EQ(me.oneShot->until, 2000);
    EXPECT_EQ(me.oneShot->then, "idle_left");
    EXPECT_EQ(me.vital_mp, 45);  // the mp cost is paid by the own caster

    UseAbilityResult other = self;
    other.recipient_character_id = "orc";
    other.target_y = 5;  // the anchor is (5, 5): straight to the right
    // A different recipient turns the caster towards that character's anchor. The new cast copies
    // the current castSerial into its serial and takes the ability's 1000 ms duration.
    f.world.startCast(other, me, fireball);
    EXPECT_EQ(me.spritesheet_selected, "spellcast1_right");
    ASSERT_TRUE(me.cast);
    EXPECT_EQ(me.cast->serial, me.castSerial);
    EXPECT_EQ(me.cast->durationMs, 1000);
    EXPECT_TRUE(me.cast->isSpell);
}

TEST(WorldCore, BowShotEndsWithItsFramesOrTheCast) {
    // The bow's one-shot ends at the earlier of its frames and its cast, starting from clock 1000.
    // Ten 50 ms frames end at 1500, so an 800 ms cast (1800) gives 1500, while a 300 ms cast gives
    // 1300.
    for (const auto& [castMs, expectedEnd] : {std::pair{800, 1500}, std::pair{300, 1300}}) {
        BootstrappedWorld f;
        AbilityDef bow;
        bow.id = "bow";
        bow.is_melee = true;
        bow.spell_cast_duration = castMs;
        bow.spell_shoot_spritesheet = Spritesheet{};
        UseAbilityResult use;
        use.character_id = "me";
        use.recipient_character_id = "orc";
        use.target_x = 500;
        use.target_y = 5;
        f.world.startCast(use, f.me(), bow);
        EXPECT_EQ(f.me().spritesheet_selected, "bowshot_right");
        EXPECT_EQ(f.me().oneShot->until, expectedEnd) << castMs;  // 10 frames at 50 ms
    }
}

TEST(WorldCore, CancelMyCast) {
    BootstrappedWorld f;
    const std::int32_t serial = f.me().castSerial;
    // With no cast under way, cancelMyCast returns false and leaves castSerial alone.
    EXPECT_FALSE(f.world.cancelMyCast());
    EXPECT_EQ(f.me().castSerial, serial);
    // After a real cast, cancelling bumps castSerial, clears cast and oneShot and leaves the
    // character idle facing down.
    f.apply("resultUseAbility", R"({"character_id":"me","ability_id":"a1","recipient_character_id":"me"})");
    const std::int32_t casting = f.me().castSerial;
    EXPECT_TRUE(f.world.cancelMyCast());
    EXPECT_EQ(f.me().castSerial, casting + 1);
    EXPECT_FALSE(f.me().cast);
    EXPECT_FALSE(f.me().oneShot);
    EXPECT_EQ(f.me().spritesheet_selected, "idle_down");
}

TEST(WorldCore, TickEndsCastsAndDropsReplacedTimedAnimations) {
    BootstrappedWorld f;
    Character& me = f.me();
    me.setTimedAnimation("melee_down", "down", 1500);
    // The one-shot ends at 1500 and this cast ends by 1200. The tick at 1200 therefore clears only
    // the cast and bumps castSerial.
    me.cast = CastState{"a1", false, 1000, 200, 1, false, 0};
    me.spritesheet_selected = "walk_left";  // replaced before its time
    f.clock.set(1200);
    const std::int32_t serial = me.castSerial;
    f.world.tick();
    EXPECT_FALSE(me.cast);
    EXPECT_EQ(me.castSerial, serial + 1);
    // At 1500 the one-shot expires, but the sheet is no longer the one it set, so tick drops
    // oneShot without overwriting walk_left.
    f.clock.set(1500);
    f.world.tick();
    EXPECT_FALSE(me.oneShot);
    EXPECT_EQ(me.spritesheet_selected, "walk_left");
}

TEST(WorldCore, CooldownsCountDownWithTheClock) {
    BootstrappedWorld f;
    f.apply("resultUseAbility", R"({"character_id":"me","ability_id":"a1","recipient_character_id":"me"})");
    // a1 carries a 5000 ms cooldown counted from the clock at use. cooldownLeft falls by exactly
    // the elapsed time and stops at 0, and unknown ids also give 0.
    EXPECT_EQ(f.world.cooldownLeft("a1"), 5000);
    EXPECT_EQ(f.world.abilityCooldownLeft("a1"), 5000);
    f.clock.advance(4999);
    EXPECT_EQ(f.world.cooldownLeft("a1"), 1);
    f.clock.advance(1);
    EXPECT_EQ(f.world.cooldownLeft("a1"), 0);
    EXPECT_EQ(f.world.cooldownLeft("unknown"), 0);

    // A melee ability without a cooldown gets its cast time, and abilityCooldownLeft ignores it.
    f.apply("resultUseAbility", R"({"character_id":"me","ability_id":"m1","recipient_character_id":"me"})");
    EXPECT_EQ(f.world.cooldownLeft("m1"), 800);
    EXPECT_EQ(f.world.abilityCooldownLeft("m1"), 0);
    // pendingCooldown keeps its own end, 300 ms ahead of now. resultAbilityCancelled brings the m1
    // cast-time cooldown back to 0.
    ASSERT_TRUE(f.world.pendingCooldown);
    EXPECT_EQ(f.world.pendingCooldown->until, f.clock.now() + 300);
    f.apply("resultAbilityCancelled", R"({"character_id":"me"})");
    EXPECT_EQ(f.world.cooldownLeft("m1"), 0);
}

TEST(WorldCore, HugeServerDurationsSaturate) {
    BootstrappedWorld f;
    // With the clock 10 below the int64 maximum, adding a maximal cooldown_ms, duration_ms or
    // lock_remaining_ms would overflow. Each sum is clamped to the maximum instead of wrapping.
    f.clock.set(std::numeric_limits<std::int64_t>::max() - 10);
    f.apply("resultWorldState_Abilities", R"([{"id":"x","name":"X","cooldown_ms":9223372036854775807}])");
    f.apply("resultUseAbility", R"({"character_id":"me","ability_id":"x","recipient_character_id":"me"})");
    EXPECT_EQ(f.world.cooldownEnds.at("x"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(f.apply("resultUpdateCharacterAnimation",
                      R"({"character_id":"orc","animation":"wave","duration_ms":9223372036854775807})"),
              ApplyCode::Applied);
    EXPECT_EQ(f.character("orc").oneShot->until, std::numeric_limits<std::int64_t>::max());
    f.apply("resultWarZoneState", R"({"lock_remaining_ms":9223372036854775807})");
    EXPECT_EQ(f.world.warZone->lock_until, std::numeric_limits<std::int64_t>::max());
}

TEST(WorldCore, FearFollowsTheFirstFearEffect) {
    BootstrappedWorld f;
    // isFeared checks expiry against the clock, so a 100 ms fear stops counting exactly 100 ms
    // later. A fear sent without a duration counts as feared straight away.
    EXPECT_FALSE(f.world.isFeared());
    f.apply("resultApplyEffect", R"({"target_id":"me","type":"fear","duration":100})");
    EXPECT_TRUE(f.world.isFeared());
    EXPECT_EQ(f.world.fearCount, 1);
    f.clock.advance(100);
    EXPECT_FALSE(f.world.isFeared());  // expired, though tick has not removed it yet
    f.apply("resultApplyEffect", R"({"target_id":"me","type":"fear"})");
    EXPECT_TRUE(f.world.isFeared());
}

TEST(WorldCore, SprintLevelStaysInRange) {
    // levelAt moves level_ms by rate per millisecond since receivedAt and clamps to 0..max_ms. At
    // 2300 it is 500 + 300 = 800, and at 9000 it caps at 1000, or reaches 0 with rate -1.
    SprintMeter meter;
    meter.level_ms = 500;
    meter.max_ms = 1000;
    meter.rate = 1;
    meter.receivedAt = 2000;
    EXPECT_EQ(meter.levelAt(1000), 500);  // the clock behind the receive time
    EXPECT_EQ(meter.levelAt(2300), 800);
    EXPECT_EQ(meter.levelAt(9000), 1000);
    meter.rate = -1;
    EXPECT_EQ(meter.levelAt(9000), 0);
    // Overflowing, infinite or NaN rates must still give a level inside 0..max_ms, and NaN
    // specifically gives 0.
    for (const double hostile : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()}) {
        meter.rate = hostile;
        const std::int64_t level = meter.levelAt(3000);
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 1000);
    }
    meter.rate = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(meter.levelAt(3000), 0);
}

TEST(WorldCore, EffectsExpireIntoNoticesOnTick) {
    BootstrappedWorld f;
    // Each effect on the own character adds a notice, with the first one marked isNew and the
    // repeat not. The effect on orc adds none, so two notices result.
    f.apply("resultApplyEffect", R"({"target_id":"me","type":"slow","duration":100})");
    f.apply("resultApplyEffect", R"({"target_id":"me","type":"slow","duration":100})");
    f.apply("resultApplyEffect", R"({"target_id":"orc","type":"slow","duration":100})");
    ASSERT_EQ(f.world.effectNotices.size(), 2u);
    EXPECT_TRUE(f.world.effectNotices[0].isNew);
    EXPECT_FALSE(f.world.effectNotices[1].isNew);
    // After 100 ms, one tick expires the effects, adding a single notice of kind 1 for the own
    // character and removing orc's effect as well.
    f.clock.advance(100);
    f.world.tick();
    ASSERT_EQ(f.world.effectNotices.size(), 3u);
    EXPECT_EQ(f.world.effectNotices[2].kind, 1);
    EXPECT_TRUE(f.world.effects.effectsOf("orc").empty());
}

TEST(WorldCore, WalkingStepsTowardsTheTargetAndStops) {
    BootstrappedWorld f;
    // At speed 7 per tick towards x 20, the walker reaches 7 and then 14.
    f.apply("resultCharacterWalkTo", R"({"uuid":"u","options":{"character_id":"me","x":20,"y":0,"speed":7}})");
    f.world.tick();
    EXPECT_DOUBLE_EQ(f.me().x, 7);
    EXPECT_EQ(f.me().spritesheet_selected, "walk_right");
    // The third step would pass the target, so the walk ends where it stands at 14 rather than at
    // 20, and the sheet turns to idle_right.
    f.world.tick();
    f.world.tick();
    EXPECT_DOUBLE_EQ(f.me().x, 14);  // within one step of the target: arrived where it stands
    EXPECT_FALSE(f.me().walk);
    EXPECT_EQ(f.me().spritesheet_selected, "idle_right");
}

TEST(WorldCore, ZoneObjectsBlockPlayersOnly) {
    BootstrappedWorld f;
    // The wall near x 15 stops the own character's first step, so its walk ends at x 0 with idle
    // facing right. The orc's walk is not stopped and it takes its full step of 7.
    f.apply("resultWorldState_ZoneObjects", R"([{"id":"w","spritesheet_id":"wall","x":15,"y":-100}])");
    f.apply("resultCharacterWalkTo", R"({"uuid":"u","options":{"character_id":"me","x":100,"y":0,"speed":7}})");
    f.apply("resultCharacterWalkTo", R"({"uuid":"v","options":{"character_id":"orc","x":100,"y":300,"speed":7}})");
    f.character("orc").x = 0;
    f.character("orc").y = 300;
    f.world.tick();
    EXPECT_DOUBLE_EQ(f.me().x, 0);
    EXPECT_FALSE(f.me().walk);  // blocked by the wall
    EXPECT_EQ(f.me().spritesheet_selected, "idle_right");
    EXPECT_DOUBLE_EQ(f.character("orc").x, 7);
}

TEST(WorldCore, LivingCharactersSlowAWalker) {
    BootstrappedWorld f;
    f.character("orc").x = 12;
    f.character("orc").y = 0;
    // A living character in the path does not end the walk; it shortens the step instead.
    f.apply("resultCharacterWalkTo", R"({"uuid":"u","options":{"character_id":"me","x":100,"y":0,"speed":5}})");
    f.world.tick();
    EXPECT_DOUBLE_EQ(f.me().x, 1);  // touching the orc's collider: a fifth of the step
}

TEST(WorldCore, ReferencePoints) {
    BootstrappedWorld f;
    Character& me = f.me();
    me.x = 100;
    me.y = 200;
    // characterAnchor adds the hero collider's centre offset, 5 and 5, to the position. feetPoint
    // lies 10 below y, upperPoint 0.3 of the 48-pixel height below y, and effectPoint midway
    // between 205 and 224.
    EXPECT_EQ(f.world.characterAnchor(me), (Vec2{105, 205}));  // the collider's centre
    EXPECT_EQ(feetPoint(me, f.world.spritesheets.find("hero")), (Vec2{105, 210}));
    EXPECT_EQ(f.world.upperPoint(me), (Vec2{105, 200 + 0.3 * 48}));
    EXPECT_EQ(f.world.launchPoint(me), f.world.upperPoint(me));
    EXPECT_EQ(f.world.effectPoint(me), (Vec2{105, (205 + 224) / 2.0}));

    Character plain;
    plain.x = 10;
    plain.y = 20;
    plain.spritesheet_id = "plain";
    // For plain, the missing walk_up falls back to the sheet's first animation, whose offsets give
    // anchor (20, 40) and feet (20, 60).
    plain.spritesheet_selected = "walk_up";  // not in the sheet: its first animation
    EXPECT_EQ(f.world.characterAnchor(plain), (Vec2{20, 40}));
    EXPECT_EQ(feetPoint(plain, f.world.spritesheets.find("plain")), (Vec2{20, 60}));
    // An unknown sheet id leaves both the anchor and the effect point at the raw position.
    plain.spritesheet_id = "unknown";
    EXPECT_EQ(f.world.characterAnchor(plain), (Vec2{10, 20}));
    EXPECT_EQ(f.world.effectPoint(plain), (Vec2{10, 20}));

    EXPECT_EQ(f.world.ownCharacterAnchor(), (Vec2{105, 205}));
    // An id with no character gives an empty result rather than a point.
    EXPECT_FALSE(f.world.characterAnchor(std::string_view("nobody")));
    EXPECT_TRUE(f.world.hasZoneObject("zo1"));

    ZoneObject object;
    object.x = 1;
    object.y = 2;
    // With size {10, 20}, the centre is the position plus half the size: (1 + 5, 2 + 10).
    EXPECT_EQ(zoneObjectCentre(object, {0, 50}), (Vec2{33, 50}));
    EXPECT_EQ(zoneObjectCentre(object, {10, 20}), (Vec2{6, 12}));
    ZoneItem item;
    item.x = 10;
    item.y = 10;
    // zoneItemBox centres the box on the item: 10 - 4/2 = 8 and 10 - 6/2 = 7.
    EXPECT_EQ(zoneItemBox(item, 4, 6), (Bounds{8, 7, 4, 6}));
    EXPECT_EQ(zoneItemSpritesheet(item, f.world.spritesheets), nullptr);
    item.spritesheet_id = "plain";
    // An item with no spritesheet_id finds no sheet; a known id returns the same pointer as a
    // direct find.
    EXPECT_EQ(zoneItemSpritesheet(item, f.world.spritesheets), f.world.spritesheets.find("plain"));
}

TEST(WorldCore, CharacterPredicatesAndMaxima) {
    Character c;
    c.type = "npc_monster";
    c.vital_hp = 0;
    EXPECT_FALSE(c.isAlive());
    EXPECT_TRUE(c.isLootableCorpse());
    c.type = "player";
    EXPECT_FALSE(c.isLootableCorpse());
    c.type = "npc_merchant";
    EXPECT_TRUE(c.isMerchant());
    EXPECT_TRUE(isNpcType(c.type));
    EXPECT_FALSE(c.isQuestGiver());

    // The effective str of 10 replaces the base 2 from stats, so hp is (10 + 3 + 4) * 5 = 85 and
    // mp is (5 + 6) * 5 = 55. sp is vital_sp_max unchanged.
    c.stats = Stats{2, 3, 4, 5, 6, 0};
    c.effective_stats.stat_str = 10;
    c.vital_sp_max = 99;
    const VitalMaxima maxima = c.vitalMaxima();
    EXPECT_EQ(maxima.hp, (10 + 3 + 4) * 5);
    EXPECT_EQ(maxima.mp, (5 + 6) * 5);
    EXPECT_EQ(maxima.sp, 99);

    // usesPaperdoll needs both is_layered and a layered_appearance, and a costume turns it off
    // again.
    c.is_layered = true;
    EXPECT_FALSE(c.usesPaperdoll());
    c.layered_appearance = LayeredAppearance{};
    EXPECT_TRUE(c.usesPaperdoll());
    c.layered_appearance->costume = true;
    EXPECT_FALSE(c.usesPaperdoll());
}

TEST(WorldCore, SmallHelpers) {
    // skillIndex gives unknown skill ids -1. isWalkAnimation needs walk_ at the start, not
    // anywhere in the name.
    EXPECT_EQ(skillIndex("skill_cooking"), 9);
    EXPECT_EQ(skillIndex("skill_fishing"), -1);
    EXPECT_TRUE(isWalkAnimation("walk_up"));
    EXPECT_FALSE(isWalkAnimation("idle_walk_up"));
    // formatSignedNumber prefixes a plus to positives and returns empty text for zero.
    EXPECT_EQ(formatSignedNumber(3), "+3");
    EXPECT_EQ(formatSignedNumber(-2.5), "-2.5");
    EXPECT_EQ(formatSignedNumber(0), "");
    // formatRounded2 drops trailing zeros, as "1" and "2.68" show. Its int64 overload reads the
    // value as hundredths, while formatHundredths keeps both decimals.
    EXPECT_EQ(formatRounded2(1.005), "1");  // 100.49999... rounds down
    EXPECT_EQ(formatRounded2(2.675), "2.68");
    EXPECT_EQ(formatRounded2(-0.125), "-0.13");
    EXPECT_EQ(formatRounded2(std::int64_t{1234}), "12.34");
    EXPECT_EQ(formatHundredths(1000), "10.00");

    ZoneObject board;
    board.type = "object";
    board.name = "Market Board";
    EXPECT_TRUE(isMarketBoard(board));
    // The name comparison is case-sensitive.
    board.name = "market board";
    EXPECT_FALSE(isMarketBoard(board));

    // parseTrimmedPositive trims surrounding whitespace and accepts finite decimal numbers above
    // zero, exponents included. Signs, hex, trailing text, inner spaces, overflow, infinity, NaN
    // and empty or blank text all give 0 here.
    const std::pair<const char*, double> directions[] = {
        {" \t2.5\r\n", 2.5}, {"1e2", 100}, {"0", 0}, {"-3", 0}, {"inf", 0}, {"nan", 0}, {"4x", 0}, {"", 0},
        {"  ", 0}, {"+2", 0}, {"0x10", 0}, {"0x1p3", 0}, {"1e400", 0}, {"2 5", 0}};
    for (const auto& [text, value] : directions) {
        ZoneObject object;
        object.direction = text;
        EXPECT_EQ(parseTrimmedPositive(object), value) << text;
    }

    std::map<std::string, int, std::less<>> map{{"a", 1}};
    // findMapped returns a pointer to the mapped value, or nullptr when the key is absent.
    EXPECT_EQ(*findMapped(map, "a"), 1);
    EXPECT_EQ(findMapped(map, "b"), nullptr);
}

TEST(WorldCore, CharactersPastTheBoundAreRefusedAndCounted) {
    BootstrappedWorld f;
    // already counts the fixture's characters. Adding kMaxCharacters + 5 new ones keeps the total
    // at the bound, so already + 5 are refused, and a single warning line is logged for all of
    // them.
    const std::size_t already = f.world.characters.size();
    ::testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < World::kMaxCharacters + 5; ++i) {
        const json record = {{"id", "n" + std::to_string(i)}, {"type", "npc_monster"}, {"vital_hp", 5}};
        f.world.apply("resultAddCharacter", record);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.world.characters.size(), World::kMaxCharacters);
    EXPECT_EQ(f.world.refusedCharacterCount, static_cast<std::int64_t>(already + 5));
    EXPECT_EQ(f.world.findCharacter("n" + std::to_string(World::kMaxCharacters)), nullptr);
    EXPECT_EQ(log, "[warn] the server named more than 10000 characters; the rest are not kept\n");
    // Characters already kept still take their updates, and the own one is never refused.
    EXPECT_EQ(f.apply("resultAddCharacter", R"({"id":"orc","guild_tag":"NEW"})"), testing::k0);
    EXPECT_EQ(f.character("orc").guild_tag, "NEW");

    // A full world-state list replaces the characters. The first kMaxCharacters entries are kept
    // plus the own character listed last, so m9999 stays, m10000 does not, and nothing is logged
    // on this path.
    json list = json::array();
    for (std::size_t i = 0; i < World::kMaxCharacters + 20; ++i)
        list.push_back({{"id", "m" + std::to_string(i)}, {"type", "npc_monster"}});
    list.push_back({{"id", "me"}, {"type", "player"}, {"vital_hp", 100}});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(f.world.apply("resultWorldState_Characters", list), ApplyCode::Applied);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(f.world.characters.size(), World::kMaxCharacters + 1);
    EXPECT_NE(f.world.myCharacter(), nullptr);
    EXPECT_NE(f.world.findCharacter("m9999"), nullptr);
    EXPECT_EQ(f.world.findCharacter("m10000"), nullptr);
}

}  // namespace
}  // namespace talmire::game
