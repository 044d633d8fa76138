#include "ui/BuildWorldOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "game/hud/FloatingTexts.h"
#include "game/world/World.h"
#include "render/Camera.h"
#include "render/MountedLayers.h"
#include "ui/TextFit.h"

namespace talmire::render {

namespace {

constexpr float kDefaultFrameWidth = 64;
constexpr float kMinPlateWidth = 96;
constexpr float kIconSpacing = 36;
constexpr float kIconLift = 37;
constexpr float kMarkerHalf = 16;
constexpr float kIconHalf = 20;
constexpr float kTextHalfHeight = 12;

// How many characters ahead of the one being built the walk asks for its records.
constexpr std::size_t kLookAhead = 8;
// How many targets with effects ahead of the walk's place in them it asks for their entries, and
// then, once those have come, for their first effects.
constexpr std::size_t kTargetAhead = 4;
constexpr std::size_t kEffectAhead = 2;

// Asks the cache for the lines of a character record that the plate reads; a record is large
// and these members lie far apart in it.
void prefetchPlateFields(const game::Character& c) {
    for (const void* field : {static_cast<const void*>(&c.name), static_cast<const void*>(&c.type),
                              static_cast<const void*>(&c.x), static_cast<const void*>(&c.vital_hp),
                              static_cast<const void*>(&c.is_dead), static_cast<const void*>(&c.spritesheet_id),
                              static_cast<const void*>(&c.animation_step), static_cast<const void*>(&c.disposition),
                              static_cast<const void*>(&c.guild_tag), static_cast<const void*>(&c.isMe),
                              static_cast<const void*>(&c.cast)})
        __builtin_prefetch(field);
    // The optional's flag lies after the cast state, a line further on.
    __builtin_prefetch(reinterpret_cast<const char*>(&c.cast) + sizeof(c.cast) - 1);
}

// The record's lines and its id's, which the walk compares with the next target and marker.
void prefetchRecord(const game::CharacterMap::value_type& entry) {
    __builtin_prefetch(&entry.first);
    prefetchPlateFields(entry.second);
}

// The targets with effects, in id order, met by a walk over characters in id order: each
// character is compared with the next target alone.
class EffectsInOrder {
public:
    explicit EffectsInOrder(const game::EffectStore& store) : m_targets(store.targetsInOrder()) {}

    // For ids asked in ascending order.
    const std::vector<game::StatusEffect>& effectsOf(std::string_view id) {
        static const std::vector<game::StatusEffect> none;
        for (; m_next < m_targets.size(); ++m_next) {
            prefetchAhead();
            const int order = m_targets[m_next].id.compare(id);
            if (order == 0) return *m_targets[m_next].effects;
            if (order > 0) break;
        }
        return none;
    }

private:
    void prefetchAhead() const {
        if (m_next + kTargetAhead < m_targets.size()) {
            __builtin_prefetch(m_targets[m_next + kTargetAhead].id.data());
            __builtin_prefetch(m_targets[m_next + kTargetAhead].effects);
        }
        if (m_next + kEffectAhead < m_targets.size() && !m_targets[m_next + kEffectAhead].effects->empty()) {
            const game::StatusEffect& first = m_targets[m_next + kEffectAhead].effects->front();
            __builtin_prefetch(&first.type);
            __builtin_prefetch(&first.expires_at);
        }
    }

    const std::vector<game::EffectStore::TargetInOrder>& m_targets;
    std::size_t m_next = 0;
};

// Character::vitalMaxima's health, reading the stats only where the server sent no maximum: a
// plate then reads two lines of the record fewer.
double maxHealth(const game::Character& c) { return c.vital_hp_max > 0 ? c.vital_hp_max : c.vitalMaxima().hp; }

bool isDown(const game::Character& character) { return character.is_dead || !(character.vital_hp > 0); }

float frameWidthOf(const game::Character& character, const game::Spritesheet* sheet) {
    if (sheet == nullptr || sheet->animations.empty()) return kDefaultFrameWidth;
    const game::SpriteAnimation* animation = game::findAnimation(*sheet, character.spritesheet_selected);
    if (animation == nullptr) animation = &sheet->animations.front();
    if (animation->steps.empty()) return kDefaultFrameWidth;
    const game::AnimationFrame* chosen = &animation->steps.front();
    for (const game::AnimationFrame& frame : animation->steps)
        if (frame.step == character.animation_step) chosen = &frame;
    return static_cast<float>(chosen->width);
}

bool onScreen(float x, float y, float halfW, float halfH, const Camera& camera) {
    return x + halfW >= 0 && y + halfH >= 0 && x - halfW <= static_cast<float>(camera.screenWidth) &&
           y - halfH <= static_cast<float>(camera.screenHeight);
}

// The indices [first, last) of a row of `count` icons from `left` whose boxes reach the screen.
std::pair<std::size_t, std::size_t> iconsOnScreen(float left, std::size_t count, float screenW) {
    const double from = std::ceil((-static_cast<double>(kIconHalf) - left) / kIconSpacing);
    const double to = std::floor((static_cast<double>(screenW) + kIconHalf - left) / kIconSpacing) + 1;
    const auto clampIndex = [count](double index) {
        if (!(index > 0)) return std::size_t{0};
        return static_cast<std::size_t>(std::min(index, static_cast<double>(count)));
    };
    return {clampIndex(from), clampIndex(to)};
}

bool stationReady(const game::Station& station) {
    return (station.kind == game::StationKind::Alchemy && station.brew_stage == 2) ||
           (station.kind == game::StationKind::FarmPlot && station.growth_stage == 3);
}

}  // namespace

std::uint32_t floatingTextColor(std::int32_t kind) {
    switch (kind) {
        case 1: return 0xffffaa44;
        case 2: return 0xff2266ff;
        case 3: return 0xff00d7ff;
        case 4: return 0xffff66b2;
        case 5: return 0xff999999;
        case 6: return 0xff66dd66;
        case 7: return 0xff00d7ff;
        case 8: return 0xff66dd66;
        case 9: return 0xff3399ff;
        case 10: return 0xffffff88;
        case 11: return 0xffe0e0e0;
        case 12: return 0xff2020e8;
        default: return 0xff4444ff;
    }
}

float healthShare(const game::Character& c) { return static_cast<float>(c.vital_hp / maxHealth(c)); }

// What of a plate follows its name's width: the name box, and the target's health bar, which
// spans it.
void fitPlateToName(ui::OverlayItems::Plate& plate, const game::Character& c, float nameWidth) {
    plate.nameWidth = nameWidth;
    const float w = std::max(nameWidth, kMinPlateWidth);
    plate.nameBox = {plate.x - w / 2 - 4, plate.nameY - 11, w + 8, 19};
    if (!plate.showHealth || !plate.highlighted) return;
    plate.healthBack = ui::Rect{plate.x - w / 2, plate.nameY - 7, w, 15};
    plate.healthFill = plate.healthBack;
    plate.healthFill.w = plate.healthBack.w * healthShare(c);
}

ui::OverlayItems::Plate buildNamePlate(const game::Character& c, const game::Spritesheet* sheet,
                                       const Camera& camera, float nameWidth, std::int64_t now, bool target,
                                       bool party, const game::Spritesheet* mountSheet, bool showGuildTags) {
    ui::OverlayItems::Plate plate;
    const auto zoom = static_cast<float>(camera.zoom);
    const Camera::Point p = camera.worldToScreen(c.x, c.y);
    float baseline = static_cast<float>(p.y) - 4;
    const float centre = static_cast<float>(p.x) + frameWidthOf(c, sheet) * 0.5f * zoom;
    if (mountSheet != nullptr && c.mounted && c.usesPaperdoll()) {
        static const std::vector<game::ColliderShape> kNone;
        const AnchorOffset offset = footAnchorOffset(sheet != nullptr ? sheet->colliders : kNone, mountSheet->colliders);
        baseline += static_cast<float>(offset.dy - 8) * zoom;
    }
    const bool down = isDown(c);
    plate.nameColor = down                         ? kPlateDead
                      : c.isMe                     ? kPlatePlayer
                      : party                      ? kPlateParty
                      : c.type == "player"         ? kPlatePlayer
                      : c.disposition == "neutral" ? kPlateNeutral
                      : c.type == "npc_monster"    ? kPlateMonster
                                                   : kPlateFriendly;
    plate.name = c.name;
    plate.x = centre;
    plate.nameY = baseline;
    plate.highlighted = target;
    float tagOffset = 0;
    if (showGuildTags && !c.guild_tag.empty()) {
        plate.subtitle = "<";
        plate.subtitle += ui::boundedPrefix(c.guild_tag, ui::kMaxLineBytes);
        plate.subtitle += ">";
        plate.subtitleY = baseline - 18;
        tagOffset = 18;
    }
    plate.showHealth = !down && maxHealth(c) > 0;
    fitPlateToName(plate, c, nameWidth);  // the target's health bar too
    if (down) return plate;
    if (plate.showHealth && !target) {
        plate.healthBack = ui::Rect{centre - 24, plate.nameBox.y + 19 + 1, 48, 3};
        plate.healthFill = plate.healthBack;
        plate.healthFill.w = plate.healthBack.w * healthShare(c);
    }
    if (c.cast && c.cast->durationMs > 0 && !c.cast->isMelee) {
        plate.showSecond = true;
        plate.secondBack = {centre - 48, baseline - 15 - tagOffset, 96, 4};
        plate.secondFill = plate.secondBack;
        const double progress =
            static_cast<double>(now - c.cast->startedAt) / static_cast<double>(c.cast->durationMs);
        plate.secondFill.w = static_cast<float>(std::clamp(progress, 0.0, 1.0) * 96);
    }
    return plate;
}

namespace {

// Measures the plate's name, and its guild tag, when the plate lies in the screen's rows;
// whether the plate is on the screen.
bool fitPlateOnScreen(ui::OverlayItems::Plate& plate, const game::Character& c, const MeasureText& measure,
                      std::size_t place, const Camera& camera) {
    const auto screenW = static_cast<float>(camera.screenWidth);
    const auto screenH = static_cast<float>(camera.screenHeight);
    float top = plate.showSecond ? plate.secondBack.y : plate.nameBox.y;
    if (!plate.subtitle.empty()) top = std::min(top, plate.subtitleY - 9);
    float bottom = plate.nameBox.y + plate.nameBox.h;
    if (plate.showHealth) bottom = std::max(bottom, plate.healthBack.y + plate.healthBack.h);
    bool plateShown = bottom >= 0 && top <= screenH;
    if (plateShown) {
        const float nameWidth = measure(c.name, 2 * place);
        if (nameWidth > 0) fitPlateToName(plate, c, nameWidth);
        plateShown = plate.nameBox.x + plate.nameBox.w >= 0 && plate.nameBox.x <= screenW;
        if (plateShown && !plate.subtitle.empty()) plate.subtitleWidth = measure(plate.subtitle, 2 * place + 1);
    }
    return plateShown;
}

// The row of a character's effect icons centred at `x`, those on the screen.
void addEffectIcons(const std::vector<game::StatusEffect>& effects, float x, float anchorY, const Camera& camera,
                    std::int64_t now, ui::OverlayItems& items) {
    const auto screenW = static_cast<float>(camera.screenWidth);
    const auto screenH = static_cast<float>(camera.screenHeight);
    if (!effects.empty()) {
        const float span = static_cast<float>(effects.size() - 1) * kIconSpacing;
        const float left = x - span / 2;
        if (left + span + kIconHalf >= 0 && anchorY + kIconHalf >= 0 && left - kIconHalf <= screenW &&
            anchorY - kIconHalf <= screenH) {
            // Only the icons of the row that lie on the screen.
            const auto [first, last] = iconsOnScreen(left, effects.size(), screenW);
            for (std::size_t i = first; i < last; ++i) {
                const game::StatusEffect& effect = effects[i];
                ui::OverlayItems::EffectIcon icon;
                icon.key = effect.type;
                icon.x = left + kIconSpacing * static_cast<float>(i);
                icon.y = anchorY;
                icon.showRing = effect.duration > 0;
                icon.progress = icon.showRing ? static_cast<float>(std::clamp(
                                                    static_cast<double>(effect.expires_at - now) /
                                                        static_cast<double>(effect.duration),
                                                    0.0, 1.0))
                                              : 1.0f;
                items.effects.push_back(icon);
            }
        }
    }
}

// The check mark over each of the own stations whose work is done.
void addStationChecks(const game::World& world, const Camera& camera, const StationImageSize& stationImageSize,
                      ui::OverlayItems& items) {
    for (const auto& [id, station] : world.stations.stations()) {
        if (station.character_id != world.myCharacterId || !stationReady(station)) continue;
        const ImageSize size = stationImageSize ? stationImageSize(station) : ImageSize{};
        const game::Bounds box = game::stationFootprint(station, size.w, size.h);
        const Camera::Point p = camera.worldToScreen(box.x + box.w / 2, box.y);
        const auto x = static_cast<float>(p.x);
        const auto y = static_cast<float>(p.y) - 16;
        if (onScreen(x, y, kMarkerHalf, kMarkerHalf, camera)) items.checks.push_back({x, y});
    }
}

void addFloatingTexts(const game::FloatingTexts& texts, const Camera& camera, const MeasureText& measure,
                      std::int64_t now, ui::OverlayItems& items) {
    for (const game::FloatingTexts::Entry& entry : texts.entries()) {
        const auto motion = game::FloatingTexts::motion(entry, now);
        if (!motion.visible) continue;
        const Camera::Point p = camera.worldToScreen(entry.x + entry.xJitter, entry.y);
        const auto x = static_cast<float>(std::trunc(p.x));
        const auto y = static_cast<float>(std::trunc(p.y - motion.rise + entry.yOffset));
        if (!onScreen(x, y, std::numeric_limits<float>::infinity(), kTextHalfHeight, camera)) continue;
        const float half = measure(entry.text, kAnyPlace) / 2;
        if (!onScreen(x, y, half, kTextHalfHeight, camera)) continue;
        items.texts.push_back({entry.text, floatingTextColor(entry.kind), x, y, 2 * half, static_cast<float>(motion.alpha)});
    }
}

}  // namespace

void buildWorldOverlay(const game::World& world, const Camera& camera, const game::FloatingTexts& texts,
                       const MeasureText& measure, std::optional<std::string_view> targetId, std::int64_t now,
                       ui::OverlayItems& items, const StationImageSize& stationImageSize, bool showGuildTags) {
    items.plates.clear();
    items.texts.clear();
    items.effects.clear();
    items.markers.clear();
    items.checks.clear();

    // In id order as before, through the map's list: the records to come are fetched while this
    // one is built, rather than found one tree node at a time. The targets with effects and the
    // quest markers are kept in id order too, so the walk meets them in step instead of looking
    // each character up.
    const auto& order = world.characters.inOrder();
    EffectsInOrder effectsInOrder(world.effects);
    const game::QuestMarkerMap& markers = world.quests.quest_markers;
    auto marker = markers.begin();
    for (std::size_t place = 0; place < order.size(); ++place) {
        if (place + kLookAhead < order.size()) prefetchRecord(*order[place + kLookAhead]);
        const auto& [id, c] = *order[place];
        const game::Spritesheet* mountSheet =
            c.mounted && !c.mount_spritesheet_id.empty() ? world.spritesheets.find(c.mount_spritesheet_id) : nullptr;
        const bool target = targetId && *targetId == id;
        const game::Spritesheet* sheet = world.spritesheets.find(c.spritesheet_id);  // the sheet its sprite state names
        const bool party = world.findPartyMember(id) != nullptr;
        // The name's width moves only the plate's sides: texts are measured for plates in the
        // screen's rows alone.
        auto plate = buildNamePlate(c, sheet, camera, 0, now, target, party, mountSheet, showGuildTags);
        const bool plateShown = fitPlateOnScreen(plate, c, measure, place, camera);

        if (!isDown(c)) {
            const std::vector<game::StatusEffect>& effects = effectsInOrder.effectsOf(id);
            const float anchorY = (plate.subtitle.empty() ? plate.nameY : plate.subtitleY) - kIconLift;
            if (c.type == "npc_questgiver") {
                while (marker != markers.end() && marker->first < id) ++marker;
                if (marker != markers.end() && marker->first == id) {
                    const float y = effects.empty() ? anchorY : anchorY - kIconSpacing;
                    if (onScreen(plate.x, y, kMarkerHalf, kMarkerHalf, camera))
                        items.markers.push_back({marker->second, plate.x, y});
                }
            }
            addEffectIcons(effects, plate.x, anchorY, camera, now, items);
        }
        if (plateShown) items.plates.push_back(std::move(plate));
    }

    addStationChecks(world, camera, stationImageSize, items);

    addFloatingTexts(texts, camera, measure, now, items);
}

}  // namespace talmire::render
