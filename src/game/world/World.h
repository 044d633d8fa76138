#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "core/RepeatedWarnings.h"
#include "game/combat/Ability.h"
#include "game/world/Character.h"
#include "game/world/CharacterMap.h"
#include "game/social/CollectionJournal.h"
#include "game/combat/EffectStore.h"
#include "game/social/Faction.h"
#include "game/social/Guild.h"
#include "game/items/Inventory.h"
#include "game/items/ItemMessages.h"
#include "game/crafting/KnownRecipes.h"
#include "game/world/MessageRecords.h"
#include "game/world/MoveStep.h"
#include "game/world/ShapeGrid.h"
#include "game/records/ObjectReader.h"
#include "game/items/PanelWorldView.h"
#include "game/social/Party.h"
#include "game/social/QuestRecords.h"
#include "game/world/SoundPlaylists.h"
#include "game/world/SpritesheetRegistry.h"
#include "game/crafting/StationStore.h"
#include "game/sprites/Vec2.h"
#include "game/social/WarZoneState.h"
#include "game/world/WorldState.h"
#include "game/world/Zone.h"
#include "game/world/ZoneItemList.h"
#include "game/world/ZoneMusic.h"

namespace talmire::game {

// What `apply` did with a result.
enum class ApplyCode : int {
    Applied = 0,
    NothingToApply = 1,  // unknown target, or nothing changed
    Malformed = 2,       // the payload could not be read; logged and counted
    Unknown = 3,         // no handler knows the name
};

// A handler's answer: none when the name is not one of its own, else the code or the reader's
// error text.
using ApplyResult = std::optional<std::expected<ApplyCode, std::string>>;

// An effect the own character gained (kind 0) or lost (kind 1).
struct EffectNotice {
    std::int32_t kind = 0;
    StatusEffect effect;
    bool isNew = false;  // gained only: added rather than refreshed
};

struct AbilityFailure {
    std::string message;
    bool stopAutoAttack = false;
};

// A melee use's cooldown, held until its hit lands so that a cancel can take it back.
struct PendingCooldown {
    std::string abilityId;
    std::int64_t until = 0;
};

struct GuildChatLine {
    bool system = false;
    std::string text;
};

struct FactionStandings {
    FactionScale scale;
    std::vector<Faction> list;
};

// The value under a key of any string-keyed map, or null.
template <class Map>
auto findMapped(Map& map, std::string_view key) -> decltype(&map.begin()->second) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// The client's picture of the world as the server reports it. Results change it through
// `apply`, the frame loop advances it through `tick`; everything else reads the members.
// Counters (names ending in Version or Count) only grow, so readers compare them with the value
// they saw last. Single-threaded: the frame loop's thread only.
class World : public PanelWorldView {
public:
    explicit World(const core::Clock* clock);

    // One model result: the payload is a JSON value or JSON text holding one. A payload that
    // cannot be read changes nothing and is counted in malformedCount; the first of each name
    // writes a warn line, the rest are summed into one line at most once a second.
    ApplyCode apply(std::string_view name, const json& payload);
    // As apply, from a payload its caller hands over: the long texts the records keep (the
    // characters' names, the guild's message of the day) are moved out of it, not copied.
    ApplyCode apply(std::string_view name, json&& payload);
    // resultUseAbility as its router read it (readUseAbilityPayload), so that every other reader
    // of the use shares the one record; applied, logged and counted as apply does. `particles`
    // is what that read left out of the particle texts, warned of as apply does.
    ApplyCode applyUseAbility(const ReadResult<UseAbilityResult>& use, const ParticleTextBudget& particles);
    // Offers the result to the handlers in their fixed order; the first that knows the name decides.
    std::expected<ApplyCode, std::string> dispatch(std::string_view name, const json& payload);

    ApplyResult applyWorldState(std::string_view name, const json& payload);
    ApplyResult applyCharacterResult(std::string_view name, const json& payload);
    ApplyResult applyInventoryResult(std::string_view name, const json& payload);
    ApplyResult applyAbilityResult(std::string_view name, const json& payload);
    ApplyResult applyZoneResult(std::string_view name, const json& payload);
    ApplyResult applyQuestResult(std::string_view name, const json& payload);
    ApplyResult applyStationResult(std::string_view name, const json& payload);
    ApplyResult applyFactionResult(std::string_view name, const json& payload);
    ApplyResult applyPartyResult(std::string_view name, const json& payload);

    // The most characters the model keeps: far more than any zone holds, few enough that every
    // frame's passes over them stay within the frame. A server that names more has the rest
    // refused, counted in refusedCharacterCount and logged once.
    static constexpr std::size_t kMaxCharacters = 10000;

    Character* findCharacter(std::string_view id);
    const Character* findCharacter(std::string_view id) const;
    Character* myCharacter() { return findCharacter(myCharacterId); }
    const Character* myCharacter() const { return findCharacter(myCharacterId); }
    const Zone* currentZone() const { return findZone(currentZoneId); }
    const Zone* findZone(std::string_view id) const;
    const ZoneItem* findZoneItem(std::string_view id) const;
    const AbilityDef* findAbility(std::string_view id) const;
    const AbilityDef* findAbilityByName(std::string_view name) const;
    // Milliseconds until the cooldown ends; 0 when none runs.
    std::int64_t cooldownLeft(std::string_view abilityId) const;
    // As cooldownLeft, for known abilities that have a cooldown only.
    std::int64_t abilityCooldownLeft(std::string_view abilityId) const;
    // The ability a use of `ability` really performs: "melee1" stands for the auto-attack
    // ability (itself when there is none); any other ability is itself.
    const AbilityDef& effectiveAbility(const AbilityDef& ability) const;
    // The ability of the main-hand weapon's auto_attack_ability_id when it is known, else the
    // ability named "melee1"; null when neither is known.
    const AbilityDef* autoAttackAbility() const;
    bool isFeared() const;
    // The party's leader id; empty outside a party.
    const std::string& partyLeaderId() const;
    // Null outside a party or for a character who is not a member.
    const PartyMember* findPartyMember(std::string_view characterId) const;
    // The first member whose name matches, compared in lower case.
    const PartyMember* findPartyMemberByName(std::string_view name) const;

    // Where things are measured from on a character, its sheet looked up in `spritesheets`.
    Vec2 characterAnchor(const Character& character) const;
    Vec2 effectPoint(const Character& character) const;
    Vec2 upperPoint(const Character& character) const;
    // Where melee projectiles start: 0.3 of the sprite's height.
    Vec2 launchPoint(const Character& character) const { return upperPoint(character); }

    std::optional<Vec2> ownCharacterAnchor() const override;
    std::optional<Vec2> characterAnchor(std::string_view characterId) const override;
    bool hasZoneObject(std::string_view objectId) const override;

    // The per-frame update: effect expiry, station timers, casts and timed animations, walks, and
    // the summaries of repeated warnings not yet written.
    void tick();
    // The zone objects' colliders are kept between ticks; the results that move, add or remove
    // objects, or change the spritesheets they take colliders from, call this, and so must
    // anything else that changes zoneObjects or spritesheets.
    void markObjectsChanged() { m_objectObstaclesBuilt = false; }
    bool cancelMyCast();
    void startCast(const UseAbilityResult& use, Character& caster, const AbilityDef& ability);
    void startDeath(Character& character);
    // Called before a character enters `characters`.
    void prepareCharacter(Character& character) const;
    void pushEffectNotice(const std::string& targetId, const StatusEffect& effect);
    // The actor faces its work: melee towards the target until 100 ms after the work ends.
    void playWorkAnimation(Character& actor, std::optional<Vec2> target, std::int64_t now, std::int64_t durationMs);

    const core::Clock* clock;
    std::string myCharacterId;
    std::string currentZoneId;
    CharacterMap characters;
    std::vector<Zone> zones;
    std::vector<ZoneObject> zoneObjects;
    ZoneItemList zoneItems;
    Inventory inventory;
    std::optional<WorldTime> worldTime;
    EffectStore effects;
    std::vector<EffectNotice> effectNotices;  // a queue: the world scene takes entries out
    std::int32_t fearCount = 0;
    SpritesheetRegistry spritesheets;
    std::map<std::string, AbilityDef, std::less<>> abilities;
    std::map<std::string, std::string, std::less<>> abilityIdsByName;
    std::vector<std::string> knowledge;  // ids of the abilities the player knows
    AbilityBarSlots abilityBar;
    std::string abilityBarError;
    std::int32_t abilitiesVersion = 0;
    std::int32_t abilityBarVersion = 0;
    std::int32_t abilityBarSaveCount = 0;
    std::int32_t abilityBarErrorCount = 0;
    std::int32_t abilityBarLoadCount = 0;
    SoundPlaylists soundPlaylists;
    std::int32_t deathCount = 0;
    std::int32_t abilityUseCount = 0;
    std::int32_t abilityFailureCount = 0;
    AbilityFailure lastAbilityFailure;
    std::optional<SprintMeter> sprintMeter;
    std::map<std::string, std::int64_t, std::less<>> cooldownEnds;  // ability id to clock ms
    std::optional<PendingCooldown> pendingCooldown;
    WorldStateQuests quests;
    std::int32_t questsVersion = 0;
    std::vector<CollectionEntry> collection;
    std::int32_t collectionVersion = 0;
    std::int32_t merchantStockVersion = 0;
    StationStore stations;
    KnownRecipes knownRecipes;
    std::optional<MusicPlaylist> zoneMusic;
    std::int32_t zoneMusicVersion = 0;
    std::optional<WarZoneState> warZone;
    std::int32_t warZoneVersion = 0;
    std::int32_t zoneChangeCount = 0;
    std::int32_t lastTransition = 0;
    std::optional<GuildInfo> guild;
    std::int32_t guildInfoVersion = 0;
    std::optional<GuildInvite> guildInvite;
    std::string guildInviteId;  // the invite the player last accepted
    std::int32_t guildRosterVersion = 0;
    std::int32_t guildVersion = 0;
    std::vector<std::string> guildErrors;       // queues the world scene empties
    std::vector<GuildChatLine> guildChatLines;
    std::vector<std::int64_t> marketEarnings;
    std::optional<FactionStandings> factions;
    std::int32_t factionsVersion = 0;
    std::int32_t factionStandingCount = 0;
    std::vector<StandingChange> factionChanges;
    std::optional<Party> party;
    std::optional<PartyInvite> partyInvite;
    std::int32_t partyInviteSerial = 0;
    std::int32_t partyVersion = 0;
    std::int32_t partyEpoch = 0;
    std::vector<std::string> partyErrors;
    std::int32_t partyDisbandCount = 0;  // the world scene reads it and sets it back to 0
    std::optional<WorldStateMusic> pendingMusic;
    std::int32_t malformedCount = 0;
    std::int64_t refusedCharacterCount = 0;

private:
    // Whether some handler takes the name, asked of an empty world so that nothing here changes.
    bool handlesResult(std::string_view name) const;
    void noteMalformed(std::string_view name, const std::string& error);
    // One warning for a result whose read left particle texts out; the first of each name is
    // written whole, the repeats summed.
    void noteParticleTextsLeftOut(std::string_view name, const ParticleTextBudget& particles);
    // A new character past kMaxCharacters.
    void refuseCharacter();
    // The zone objects' colliders as obstacles, and their grid, made again at the first walker
    // after the objects changed.
    std::vector<Obstacle>& objectObstacles();
    void buildObjectGrid();
    struct Walker;
    // One movement step of a walking character.
    void moveCharacter(const Walker& walker);
    // The other characters and, for a player, the zone objects the step may meet.
    void collectObstacles(std::size_t index, MoveStepInput& input);
    void readCharacters(std::int64_t now);
    // Ends the character's cast and timed animation once they are due.
    static void endTimedStates(Character& character, std::int64_t now);
    static void fetchTickedLines(const Character& character);
    static void fetchStepLines(const Character& character);
    // The characters' colliders by position, built at the first walker of a tick: each walker is
    // filed over the reach of its step, so that later walkers meet it wherever it went.
    void buildCharacterGrid();
    // Where a step of at most `maxStep` from `from` can reach with this collider.
    static Bounds walkArea(const ColliderShape& collider, Vec2 from, double maxStep);
    ReadResult<ApplyCode> applyInventoryItems(CharacterInventoryItems record);
    void giveWorkCast(Character& actor, std::int64_t now, std::int64_t durationMs);

    // One handler per result name, reached through its family's table (the World*Results sources).
    ReadResult<ApplyCode> onWorldStateMyCharacter(const json& payload);
    ReadResult<ApplyCode> onSoundPlaylists(const json& payload);
    ReadResult<ApplyCode> onWorldStateMusic(const json& payload);
    ReadResult<ApplyCode> onWorldStateZones(const json& payload);
    ReadResult<ApplyCode> onWorldStateWorldTime(const json& payload);
    ReadResult<ApplyCode> onUpdateWorldStateArray(const json& payload);
    ReadResult<ApplyCode> onSpritesheetRegistry(const json& payload);
    ReadResult<ApplyCode> onWorldStateZoneObjects(const json& payload);
    ReadResult<ApplyCode> onZoneObjectsUpdated(const json& payload);
    ReadResult<ApplyCode> onWorldStateZoneItems(const json& payload);
    ReadResult<ApplyCode> onWorldStateCharacters(const json& payload);
    ReadResult<ApplyCode> onAddCharacter(const json& payload);
    // The handlers of the results whose records keep a long text, for a payload handed over.
    ReadResult<ApplyCode> takeWorldStateCharacters(json& payload);
    ReadResult<ApplyCode> takeAddCharacter(json& payload);
    ReadResult<ApplyCode> takeGuildInfoResult(json& payload);
    // JSON text is parsed into a value of the World's own, which the taking handlers take from.
    ApplyCode applyText(std::string_view name, const json& text);
    ApplyCode finishApply(std::string_view name, std::expected<ApplyCode, std::string> result);
    std::expected<ApplyCode, std::string> dispatchTaking(std::string_view name, json& payload);
    template <class Payload>
    ReadResult<ApplyCode> replaceCharacters(Payload& payload, ReadResult<Character> (*read)(Payload&));
    ReadResult<ApplyCode> addCharacter(ReadResult<Character> record);
    ReadResult<ApplyCode> setGuild(ReadResult<GuildInfo> info);
    ReadResult<ApplyCode> onRemoveCharacter(const json& payload);
    ReadResult<ApplyCode> onCharacterWalkTo(const json& payload);
    ReadResult<ApplyCode> onMoveCharacter(const json& payload);
    ReadResult<ApplyCode> onUpdateCharacterPositionById(const json& payload);
    ReadResult<ApplyCode> onUpdateCharacterVitalsById(const json& payload);
    ReadResult<ApplyCode> onCharacterEquipmentUpdate(const json& payload);
    ReadResult<ApplyCode> onSkillGain(const json& payload);
    ReadResult<ApplyCode> onCharacterHideHelm(const json& payload);
    ReadResult<ApplyCode> onMountChanged(const json& payload);
    ReadResult<ApplyCode> onSprintChanged(const json& payload);
    ReadResult<ApplyCode> onSprintMeter(const json& payload);
    ReadResult<ApplyCode> onUpdateCharacterAnimation(const json& payload);
    ReadResult<ApplyCode> onSetCharacterInventoryItems(const json& payload);
    ReadResult<ApplyCode> onResultsV1(const json& payload);
    ReadResult<ApplyCode> onCreateCharacterInventoryItem(const json& payload);
    ReadResult<ApplyCode> onMoveInventoryItem(const json& payload);
    ReadResult<ApplyCode> onDestroyInventoryItem(const json& payload);
    ReadResult<ApplyCode> onToolUses(const json& payload);
    ReadResult<ApplyCode> onCharacterInventoryItemDrop(const json& payload);
    ReadResult<ApplyCode> onDestroyObject(const json& payload);
    ReadResult<ApplyCode> onWorldStateAbilities(const json& payload);
    ReadResult<ApplyCode> onWorldStateKnowledge(const json& payload);
    ReadResult<ApplyCode> onUseAbility(const json& payload);
    ReadResult<ApplyCode> useAbility(const ReadResult<UseAbilityResult>& use);
    ReadResult<ApplyCode> onAbilityCancelled(const json& payload);
    ReadResult<ApplyCode> onRespawn(const json& payload);
    ReadResult<ApplyCode> onApplyEffect(const json& payload);
    ReadResult<ApplyCode> onRemoveEffect(const json& payload);
    ReadResult<ApplyCode> onSaveAbilityBar(const json& payload);
    ReadResult<ApplyCode> onYouAreDead(const json&);
    ReadResult<ApplyCode> onZoneChange(const json& payload);
    ReadResult<ApplyCode> onWarZoneState(const json& payload);
    ReadResult<ApplyCode> onGuildInfo(const json& payload);
    ReadResult<ApplyCode> onGuildUpdate(const json& payload);
    ReadResult<ApplyCode> onGuildDisbanded(const json&);
    ReadResult<ApplyCode> onGuildInvite(const json& payload);
    ReadResult<ApplyCode> onGuildError(const json& payload);
    ReadResult<ApplyCode> onMarketEarningsNotification(const json& payload);
    ReadResult<ApplyCode> onWorldStateQuests(const json& payload);
    ReadResult<ApplyCode> onQuestProgress(const json& payload);
    ReadResult<ApplyCode> onQuestMarkerUpdate(const json& payload);
    ReadResult<ApplyCode> onAcceptQuest(const json& payload);
    ReadResult<ApplyCode> onTurnInQuest(const json& payload);
    ReadResult<ApplyCode> onQuestLog(const json& payload);
    ReadResult<ApplyCode> onCollectionJournal(const json& payload);
    ReadResult<ApplyCode> onCollectionNewEntry(const json& payload);
    // The station kinds' snapshots, additions and removals; a craft's start (none for a harvest)
    // and its completion.
    ReadResult<ApplyCode> onStationSnapshot(StationKind kind, const json& payload);
    ReadResult<ApplyCode> onStationAdded(StationKind kind, const json& payload);
    ReadResult<ApplyCode> onStationRemoved(const json& payload);
    ReadResult<ApplyCode> onWorkStart(const json& payload, std::optional<StationKind> craft);
    ReadResult<ApplyCode> onHarvestStart(const json& payload);
    ReadResult<ApplyCode> onMineStart(const json& payload);
    ReadResult<ApplyCode> onCraftComplete(StationKind kind, const json& payload);
    ReadResult<ApplyCode> onCraftCancelled(const json& payload);
    ReadResult<ApplyCode> onCookingFireState(const json& payload);
    ReadResult<ApplyCode> onLearnRecipe(const json& payload);
    ReadResult<ApplyCode> onStationUpdated(StationKind kind, const json& payload);
    ReadResult<ApplyCode> onAlchemyStationUpdated(const json& payload);
    ReadResult<ApplyCode> onFarmPlotUpdated(const json& payload);
    ReadResult<ApplyCode> onFarmPlotsUpdated(const json& payload);
    ReadResult<ApplyCode> onFactionStanding(const json& payload);
    ReadResult<ApplyCode> onFactionStandingUpdate(const json& payload);
    ReadResult<ApplyCode> onPartyUpdate(const json& payload);
    ReadResult<ApplyCode> onPartyInvite(const json& payload);
    ReadResult<ApplyCode> onPartyDisbanded(const json&);
    ReadResult<ApplyCode> onPartyError(const json& payload);

    core::RepeatedWarnings m_malformedWarnings{"dropped ", " more malformed results"};
    core::RepeatedWarnings m_particleWarnings{"left out the ability particle configurations of ", " more results"};
    std::vector<Obstacle> m_objectObstacles;
    bool m_objectObstaclesBuilt = false;
    // The tick's buffers, kept between ticks: the characters in map order with their first
    // colliders and what walkers meet of them, the grids, one step's input and a query's answer.
    std::vector<Character*> m_tickCharacters;
    std::vector<const ColliderShape*> m_colliderOf;
    std::vector<const ColliderShape*> m_obstacleOf;  // the collider as an obstacle: none for mounts
    // What the tick reads of each character: where it stands (kept up to date as it walks), the
    // length of its step (0 when it does not walk), whether it is alive and an NPC, which no step
    // changes.
    struct TickState {
        Vec2 at;
        double step;
        bool alive;
        bool npc;
    };
    std::vector<TickState> m_tickStates;
    // What a step reads of a walker, read with the rest, so that the step itself touches only the
    // record's lines it writes.
    struct Walker {
        std::size_t index;  // in map order; its place and step are in m_tickStates
        Vec2 target;
        bool player;
    };
    std::vector<Walker> m_walkers;  // this tick's, in map order
    ShapeGrid m_characterGrid;
    bool m_characterGridBuilt = false;
    ShapeGrid m_objectGrid;
    MoveStepInput m_step;
    std::vector<std::uint32_t> m_nearKeys;
};

}  // namespace talmire::game
