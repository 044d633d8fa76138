// The development server's sample world as a player meets it through the game connection: its
// water and its crafting stations stop a walker where the art draws them, and it keeps a
// character's world from one connection to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/Image.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "game/crafting/Station.h"
#include "game/crafting/StationStore.h"
#include "game/sprites/Spritesheet.h"
#include "net/GameConnection.h"
#include "net/LiveGameServer.h"
#include "net/WebSocketTransport.h"
#include "render/MountedLayers.h"
#include "render/SpriteDepth.h"
#include "support/Patience.h"

namespace talmire::app {
namespace {

using json = nlohmann::json;
using net::testing::LiveGameServer;
using testsupport::waitUntil;

// A box in world units, as the art's colliders give one relative to their owner's position.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

class SampleWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path art = TALMIRE_SAMPLE_ART;
        const auto ground = core::readFileBytes(art / "data/ground/mistvale.json");
        const auto layers = core::readFileBytes(art / "img/characters/layers/manifest.json");
        ASSERT_TRUE(ground && layers) << art << " lacks the sample ground or layers: build the app_tests target";
        tilemap = json::parse(*ground);
        const json collider = json::parse(*layers)["collider"];
        feet = {collider["x"], collider["y"], collider["width"], collider["height"]};

        auto started = LiveGameServer::start(false);
        ASSERT_TRUE(started) << started.error();
        live = std::move(*started);
        connect();
    }

    void TearDown() override { disconnect(); }

    // Signs in again and connects as a client starting anew: the world comes from the server alone.
    void connect() {
        disconnect();
        state.clear();
        results.clear();
        auto session = live->signIn();
        ASSERT_TRUE(session) << session.error();
        transport = net::makeIxTransport(live->caFile());
        connection = std::make_unique<net::GameConnection>(*transport, clock);
        for (const auto& name : net::GameConnection::bootstrapNames()) {
            const std::string result = name == "WarZone" ? "resultWarZoneState" : "resultWorldState_" + name;
            connection->on(result, [this, name](const json& data) { state[name] = data; });
        }
        for (const char* name : {"resultSpritesheetRegistry", "resultCharacterWalkTo", "resultAddCharacter",
                                 "resultPartyUpdate", "resultTurnInQuest", "resultQuestDialogue",
                                 "resultLootCorpseItemTaken", "resultMountChanged", "resultMoveCharacter",
                                 "resultUpdateCharacterPositionById", "resultDestroyObject",
                                 "resultCreateCharacterInventoryItem", "resultsV1"}) {
            connection->on(name, [this, name](const json& data) { results[name].push_back(data); });
        }
        connection->start(*session);
        ASSERT_TRUE(pumpUntil([&] { return state.size() == net::GameConnection::bootstrapNames().size(); }));
        connection->enterWorld();
    }

    void disconnect() {
        if (connection) connection->stop();
        connection.reset();
        transport.reset();
    }

    bool pumpUntil(const std::function<bool()>& done) {
        return waitUntil(done, [this] { connection->pump(); });
    }
    std::size_t count(const std::string& name) { return results[name].size(); }
    // Sends a request and waits until `result` has come `more` more times; its last one.
    json ask(const std::string& request, const json& payload, const std::string& result) {
        const std::size_t before = count(result);
        EXPECT_TRUE(connection->send(request, payload)) << request;
        EXPECT_TRUE(pumpUntil([&] { return count(result) > before; })) << request << " got no " << result;
        return count(result) > before ? results[result].back() : json();
    }

    // Whether the w x h box at (x, y) lies on any of the water cells the ground art draws.
    bool wet(double x, double y, double w, double h) const {
        const double tile = tilemap["tile_size"];
        const int width = tilemap["width"], height = tilemap["height"];
        for (int row = static_cast<int>(std::floor(y / tile)); row < std::ceil((y + h) / tile); ++row) {
            for (int col = static_cast<int>(std::floor(x / tile)); col < std::ceil((x + w) / tile); ++col) {
                if (col < 0 || row < 0 || col >= width || row >= height) continue;
                if (tilemap["cells"][static_cast<std::size_t>(row * width + col)] == kWaterTile) return true;
            }
        }
        return false;
    }
    bool wetUnder(const Box& box, double x, double y) const { return wet(x + box.x, y + box.y, box.w, box.h); }

    // Whether a box placed at (x, y) shares more than an edge with the world box `solid`.
    static bool overlaps(const Box& box, double x, double y, const Box& solid) {
        const double bx = x + box.x, by = y + box.y;
        return bx < solid.x + solid.w && solid.x < bx + box.w && by < solid.y + solid.h && solid.y < by + box.h;
    }
    // The world box a station's picture is drawn in, as the client places it.
    std::optional<Box> pictureBox(const game::Station& station) const {
        const auto bytes = core::readFileBytes(std::filesystem::path(TALMIRE_SAMPLE_ART) / station.image_filepath);
        EXPECT_TRUE(bytes) << station.image_filepath;
        if (!bytes) return std::nullopt;
        const auto picture = assets::decodeImage(*bytes);
        EXPECT_TRUE(picture) << station.image_filepath << ": " << picture.error();
        if (!picture) return std::nullopt;
        const game::Bounds box = game::stationFootprint(station, picture->width, picture->height);
        return Box{box.x, box.y, box.w, box.h};
    }

    // Stands the character at (x, y), as the client is told.
    void place(double x, double y) {
        const std::size_t before = count("resultMoveCharacter");
        live->control("POST", "place", {{"x", x}, {"y", y}});
        EXPECT_TRUE(pumpUntil([&] { return count("resultMoveCharacter") > before; }));
    }
    // The end of a walk from where the character stands to (x, y), as the server answers it, once
    // the walk is over.
    json walkTo(double x, double y) {
        const std::size_t moves = count("resultMoveCharacter");
        const json walk = ask("requestCharacterWalkTo", {{"character_id", kMe}, {"x", x}, {"y", y}}, "resultCharacterWalkTo");
        EXPECT_TRUE(pumpUntil([&] { return count("resultMoveCharacter") > moves; })) << "the walk ends";
        return walk.is_object() ? walk["options"] : json();
    }

    // Places the character at (fromX, fromY) and walks it towards (toX, toY) through something that
    // `blocked` (whether the feet of a walker at x, y stand in it) marks: the walk ends with the
    // feet clear of it and within two units of it, and from there a walk of 16 units along its edge
    // goes all the way, both ways.
    void expectStopBeside(const std::function<bool(double, double)>& blocked, double fromX, double fromY,
                          double toX, double toY) {
        ASSERT_FALSE(blocked(fromX, fromY));
        place(fromX, fromY);
        const json end = walkTo(toX, toY);
        ASSERT_TRUE(end.is_object());
        const double x = end["x"], y = end["y"];
        EXPECT_FALSE(blocked(x, y)) << x << ", " << y;
        const double length = std::hypot(toX - fromX, toY - fromY);
        const double ux = (toX - fromX) / length, uy = (toY - fromY) / length;
        EXPECT_TRUE(blocked(x + 2 * ux, y + 2 * uy)) << x << ", " << y << " stops short";

        for (const int way : {1, -1}) {
            const double alongX = x - uy * way * 16, alongY = y + ux * way * 16;
            const json along = walkTo(alongX, alongY);
            ASSERT_TRUE(along.is_object());
            EXPECT_DOUBLE_EQ(along["x"].get<double>(), alongX) << "along the edge, way " << way;
            EXPECT_DOUBLE_EQ(along["y"].get<double>(), alongY) << "along the edge, way " << way;
            place(x, y);
        }
    }

    static const json* find(const json& list, const std::string& id) {
        for (const auto& entry : list)
            if (entry.value("id", "") == id) return &entry;
        return nullptr;
    }

    static constexpr int kWaterTile = 4;
    static constexpr const char* kMe = "c-1001";

    core::RealClock clock;
    std::unique_ptr<LiveGameServer> live;
    std::unique_ptr<net::SocketTransport> transport;
    std::unique_ptr<net::GameConnection> connection;
    std::map<std::string, json> state;
    std::map<std::string, std::vector<json>> results;
    json tilemap;
    Box feet;
};

// A walk into the pond from each side ends with the walker's feet on the dry ground beside the
// drawn water, within two units of it; and from there a walk along the shore moves.
TEST_F(SampleWorldTest, AWalkIntoThePondEndsWithTheFeetAtItsDrawnShore) {
    const struct {
        const char* side;
        double fromX, fromY, toX, toY;
    } cases[] = {
        {"north", 700, 250, 700, 600},
        {"west", 420, 480, 800, 480},
        {"south", 700, 800, 700, 500},
        {"east", 1000, 480, 600, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        expectStopBeside([this](double x, double y) { return wetUnder(feet, x, y); }, c.fromX, c.fromY, c.toX, c.toY);
    }
}

// Riding, a walk into the pond from the west ends with the horse's hooves, where the client draws
// them under the rider, on the dry ground beside the drawn water, not with the rider's feet there.
TEST_F(SampleWorldTest, ARiddenWalkIntoThePondEndsWithTheHoovesAtItsDrawnShore) {
    ASSERT_EQ(count("resultSpritesheetRegistry"), 1u);
    const json& registry = results["resultSpritesheetRegistry"][0];
    const json* horseRecord = find(registry, "horse_bay");
    ASSERT_NE(horseRecord, nullptr);
    const auto horse = game::readSpritesheet(*horseRecord);
    ASSERT_TRUE(horse && !horse->colliders.empty());
    const json* me = find(state["Characters"], kMe);
    ASSERT_NE(me, nullptr);
    std::vector<game::ColliderShape> riderShapes;
    if (const json* own = find(registry, me->value("spritesheet_id", ""))) {
        const auto sheet = game::readSpritesheet(*own);
        ASSERT_TRUE(sheet) << sheet.error();
        riderShapes = sheet->colliders;
    }
    const render::AnchorOffset under = render::footAnchorOffset(riderShapes, horse->colliders);
    const game::ColliderShape& first = horse->colliders.front();
    const Box hooves{first.x + under.dx, first.y + under.dy, first.width, first.height};
    ASSERT_GT(hooves.x + hooves.w, feet.x + feet.w) << "the hooves reach past the rider's feet towards the water";

    ask("requestMount", {{"horse_id", "horse-c-1001"}}, "resultMountChanged");
    ASSERT_TRUE(results["resultMountChanged"].back().value("mounted", false));
    expectStopBeside([&](double x, double y) { return wetUnder(hooves, x, y); }, 420, 480, 800, 480);
}

// A walk into each crafting station from each side ends with the walker's feet beside the box the
// client draws the station's picture in, and from there a walk along that side moves; the client
// sorts the station by that box's bottom.
TEST_F(SampleWorldTest, AWalkIntoACraftingStationEndsWithTheFeetBesideItsPicture) {
    ASSERT_EQ(count("resultSpritesheetRegistry"), 1u);
    const struct {
        const char* list;
        game::StationKind kind;
    } lists[] = {
        {"SmithingStations", game::StationKind::Smithing},
        {"SmeltingStations", game::StationKind::Smelting},
        {"CookingStations", game::StationKind::Cooking},
        {"AlchemyStations", game::StationKind::Alchemy},
    };
    for (const auto& list : lists) {
        const auto stations = game::readStationArray(state[list.list]["stations"], list.kind);
        ASSERT_FALSE(stations.empty()) << list.list;
        for (const auto& station : stations) {
            const auto box = pictureBox(station);
            ASSERT_TRUE(box);
            const auto onIt = [&](double x, double y) { return overlaps(feet, x, y, *box); };
            // Its spritesheet's collider has the client sort it by the picture's bottom, not half a
            // picture below it, so that a walker stopped south of it is drawn in front of it.
            const json* sheetRecord = find(results["resultSpritesheetRegistry"][0], station.spritesheet_id);
            ASSERT_NE(sheetRecord, nullptr) << station.id << "'s sheet " << station.spritesheet_id;
            const auto sheet = game::readSpritesheet(*sheetRecord);
            ASSERT_TRUE(sheet) << sheet.error();
            EXPECT_DOUBLE_EQ(render::sortLineY(station.y, std::nullopt, &sheet->colliders, box->h), box->y + box->h)
                << station.id;
            // Walker positions that put the middle of the feet on the station's middle, and 60
            // units off it (clear of the neighbouring stations).
            const double x = station.x - feet.x - feet.w / 2, y = station.y - feet.y - feet.h / 2;
            const struct {
                const char* side;
                double dx, dy;
            } sides[] = {{"north", 0, -60}, {"west", -60, 0}, {"south", 0, 60}, {"east", 60, 0}};
            for (const auto& side : sides) {
                SCOPED_TRACE(station.id + " from the " + side.side);
                expectStopBeside(onIt, x + side.dx, y + side.dy, x, y);
            }
        }
    }
}

// A walk that grazes the furnace, diagonally into its south side or its west side, slides along that
// side (its first stretch keeps to the side, and the client is told where it turns) and goes on past
// the corner, each straight stretch of it clear of the box the furnace is drawn in.
TEST_F(SampleWorldTest, AWalkThatGrazesTheFurnaceSlidesAlongItsSide) {
    const auto furnaces = game::readStationArray(state["SmeltingStations"]["stations"], game::StationKind::Smelting);
    ASSERT_EQ(furnaces.size(), 1u);
    const auto box = pictureBox(furnaces[0]);
    ASSERT_TRUE(box);
    const auto onIt = [&](double x, double y) { return overlaps(feet, x, y, *box); };
    // Walker positions with the feet against the middle of a side, and the walk's offset.
    const struct {
        const char* side;
        double x, y, dx, dy;
        bool alongX;  // the side runs along x
    } cases[] = {
        {"south", box->x + box->w / 2 - feet.x - feet.w / 2, box->y + box->h - feet.y, -96, -96, true},
        {"west", box->x - feet.x - feet.w, box->y + box->h / 2 - feet.y - feet.h / 2, 96, -96, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        ASSERT_FALSE(onIt(c.x, c.y));
        place(c.x, c.y);
        const std::size_t echoes = count("resultCharacterWalkTo"), turns = count("resultUpdateCharacterPositionById");
        const std::size_t moves = count("resultMoveCharacter");
        walkTo(c.x + c.dx, c.y + c.dy);
        ASSERT_GT(count("resultCharacterWalkTo"), echoes);
        const json first = results["resultCharacterWalkTo"][echoes]["options"];
        EXPECT_EQ(c.alongX ? first["y"].get<double>() : first["x"].get<double>(), c.alongX ? c.y : c.x)
            << "the first stretch keeps to the side";
        EXPECT_NE(c.alongX ? first["x"].get<double>() : first["y"].get<double>(), c.alongX ? c.x : c.y);
        const json& end = results["resultMoveCharacter"].back()[0];
        EXPECT_EQ(end["reason"], "walk_end");
        EXPECT_EQ(count("resultMoveCharacter"), moves + 1);

        // The way it went: from the start through every stretch's end.
        std::vector<std::pair<double, double>> way{{c.x, c.y}};
        for (std::size_t i = echoes; i < count("resultCharacterWalkTo"); ++i)
            way.emplace_back(results["resultCharacterWalkTo"][i]["options"]["x"], results["resultCharacterWalkTo"][i]["options"]["y"]);
        ASSERT_GE(way.size(), 3u) << "a turn past the corner";
        EXPECT_EQ(count("resultUpdateCharacterPositionById") - turns, way.size() - 2) << "each turn is told";
        EXPECT_EQ(way.back(), (std::pair<double, double>{end["x"], end["y"]}));
        EXPECT_LT(way.back().second, c.y) << "on past the corner";
        for (std::size_t i = 1; i < way.size(); ++i) {
            for (int k = 0; k <= 64; ++k) {
                const double x = way[i - 1].first + (way[i].first - way[i - 1].first) * k / 64;
                const double y = way[i - 1].second + (way[i].second - way[i - 1].second) * k / 64;
                ASSERT_FALSE(onIt(x, y)) << "stretch " << i << " at " << x << ", " << y;
            }
        }
    }
}

// A walk asked for while one is under way sets off from where the walker is. On along the line it
// was walking, the client, which may be a little behind on that line, just walks on; off in
// another direction, it is told first where the walker turns, as at a turn within one walk, so
// that a straight line from behind cuts no corner.
TEST_F(SampleWorldTest, AWalkThatTurnsFromTheStretchUnderWayTellsWhereItTurnsFirst) {
    ASSERT_EQ(live->control("POST", "pace-walks", {{"ms", 0}}).value("clients", 0), 1);
    const double startX = 480, startY = 320;  // on the road, open ground west and south of it
    place(startX, startY);
    const auto walkOn = [&](double x, double y) {
        return ask("requestCharacterWalkTo", {{"character_id", kMe}, {"x", x}, {"y", y}}, "resultCharacterWalkTo");
    };
    const std::size_t turns = count("resultUpdateCharacterPositionById");
    walkOn(startX - 120, startY);
    live->control("POST", "pace-walks", {{"ms", 100}});
    walkOn(startX - 160, startY);
    EXPECT_EQ(count("resultUpdateCharacterPositionById"), turns) << "on along the same line: no turn to tell";

    live->control("POST", "pace-walks", {{"ms", 100}});
    const json south = walkOn(startX - 60, startY + 60);
    ASSERT_EQ(count("resultUpdateCharacterPositionById"), turns + 1) << "told before the walk that turns";
    const json& turn = results["resultUpdateCharacterPositionById"].back();
    EXPECT_EQ(turn["reason"], "slide");
    EXPECT_EQ(turn["y"].get<double>(), startY) << "on the line it was walking";
    EXPECT_LT(turn["x"].get<double>(), startX);
    EXPECT_GT(turn["x"].get<double>(), startX - 160);
    EXPECT_EQ(south["options"]["x"].get<double>(), startX - 60);
    EXPECT_EQ(south["options"]["y"].get<double>(), startY + 60);
}

// The copper ore lying beside the character: out of reach it is refused with the reason; within
// reach it leaves the ground for every player in the zone and goes onto the bag's ore; then it is
// gone (for a new connection too), and the copper vein is mined, not picked up.
TEST_F(SampleWorldTest, TheOreOnTheGroundIsPickedUpWithinReachOnce) {
    // Another of Ayla's characters in the zone.
    auto otherSession = live->signIn("c-1002");
    ASSERT_TRUE(otherSession) << otherSession.error();
    auto otherTransport = net::makeIxTransport(live->caFile());
    net::GameConnection other(*otherTransport, clock);
    std::vector<json> otherDestroyed;
    bool otherIn = false;
    other.on("resultDestroyObject", [&](const json& data) { otherDestroyed.push_back(data); });
    other.on("resultWorldState_MyCharacter", [&](const json&) { otherIn = true; });
    other.start(*otherSession);
    ASSERT_TRUE(waitUntil([&] { return otherIn; }, [&] { other.pump(); connection->pump(); }));
    other.enterWorld();

    const json* ore = find(state["ZoneItems"], "zi-1");
    ASSERT_NE(ore, nullptr);
    const auto notice = [&](const json& payload) {
        const json answer = ask("requestCharacterPickupZoneItem", payload, "resultsV1");
        return answer.is_array() && !answer.empty() ? answer[0].value("message", "") : std::string();
    };
    place((*ore)["x"].get<double>() + 400, (*ore)["y"].get<double>());
    EXPECT_EQ(notice(json::array({{{"zone_item_id", "zi-1"}}})), "The Copper Ore is too far away.");
    EXPECT_EQ(count("resultDestroyObject"), 0u);

    place(480, 320);
    const json taken = ask("requestCharacterPickupZoneItem", json::array({{{"zone_item_id", "zi-1"}}}),
                           "resultCreateCharacterInventoryItem");
    ASSERT_TRUE(taken.is_array() && taken.size() == 1) << taken.dump();
    const json& entry = taken[0]["inventory_item"];
    EXPECT_EQ(entry["id"], "inv-1") << "onto the ore the bag holds";
    EXPECT_EQ(entry["item_id"], "copper_ore");
    EXPECT_EQ(entry["quantity"], 1);
    EXPECT_EQ(entry["item"]["name"], "Copper Ore");
    ASSERT_TRUE(pumpUntil([&] { return count("resultDestroyObject") == 1; }));
    EXPECT_EQ(results["resultDestroyObject"][0], json::array({{{"id", "zi-1"}}}));
    ASSERT_TRUE(waitUntil([&] { return otherDestroyed.size() == 1; }, [&] { other.pump(); }));
    EXPECT_EQ(otherDestroyed[0], json::array({{{"id", "zi-1"}}}));

    EXPECT_EQ(notice(json::array({{{"zone_item_id", "zi-1"}}})), "There is nothing there to pick up.");
    EXPECT_EQ(notice(json::array({{{"zone_item_id", "zi-node-1"}}})), "The Copper Vein cannot be picked up.");
    EXPECT_EQ(count("resultCreateCharacterInventoryItem"), 1u);
    other.stop();

    connect();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(find(state["ZoneItems"], "zi-1"), nullptr);
    EXPECT_NE(find(state["ZoneItems"], "zi-node-1"), nullptr);
}

// Getting off the horse beside the pond or the furnace, with it on the side where the horse would
// stand, puts the horse on clear ground next to the rider, where a walk from the rider reaches.
TEST_F(SampleWorldTest, AHorseLeftBesideWaterOrAStationStandsOnClearGroundWithinReach) {
    ASSERT_EQ(count("resultSpritesheetRegistry"), 1u);
    const json* sheet = find(results["resultSpritesheetRegistry"][0], "horse_bay");
    ASSERT_NE(sheet, nullptr);
    const json& collider = (*sheet)["colliders"][0];
    const Box hooves{collider["x"], collider["y"], collider["width"], collider["height"]};
    const auto furnaces = game::readStationArray(state["SmeltingStations"]["stations"], game::StationKind::Smelting);
    ASSERT_EQ(furnaces.size(), 1u);
    const auto furnace = pictureBox(furnaces[0]);
    ASSERT_TRUE(furnace);
    // Where the rider's feet are level with the furnace's middle.
    const double besideFurnaceY = furnaces[0].y - feet.y - feet.h / 2;

    const struct {
        const char* where;
        double fromX, fromY, toX, toY;
        std::function<bool(const Box&, double, double)> blocked;
    } cases[] = {
        {"the west shore", 420, 480, 800, 480, [this](const Box& b, double x, double y) { return wetUnder(b, x, y); }},
        {"the furnace's west side", furnaces[0].x - 100, besideFurnaceY, furnaces[0].x, besideFurnaceY,
         [&](const Box& b, double x, double y) { return overlaps(b, x, y, *furnace); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        place(c.fromX, c.fromY);
        const json stop = walkTo(c.toX, c.toY);
        ASSERT_TRUE(stop.is_object());
        const double x = stop["x"], y = stop["y"];
        ASSERT_TRUE(c.blocked(hooves, x + 40, y)) << "the obstacle is where the horse stood before";

        ask("requestMount", {{"horse_id", "horse-c-1001"}}, "resultMountChanged");
        const std::size_t added = count("resultAddCharacter");
        ask("requestDismount", json::object(), "resultMountChanged");
        ASSERT_TRUE(pumpUntil([&] { return count("resultAddCharacter") > added; }));
        const json horse = results["resultAddCharacter"].back();
        ASSERT_EQ(horse["id"], "horse-c-1001");
        const double hx = horse["x"], hy = horse["y"];
        EXPECT_FALSE(c.blocked(hooves, hx, hy)) << hx << ", " << hy;
        EXPECT_LE(std::hypot(hx - x, hy - y), 48) << "beside the rider";
        const json toHorse = walkTo(hx, hy);
        ASSERT_TRUE(toHorse.is_object());
        EXPECT_DOUBLE_EQ(toHorse["x"].get<double>(), hx);
        EXPECT_DOUBLE_EQ(toHorse["y"].get<double>(), hy);
    }
}

// Signing in again finds the world as the character left it: the grey wolf dead, the quest turned
// in (so neither its offer nor its reward comes again), the character where it stood and still in
// its party. The test controls' reset forgets it all.
TEST_F(SampleWorldTest, SigningInAgainFindsTheWorldAsTheCharacterLeftIt) {
    for (int i = 0; i < 3; ++i)
        connection->send("requestUseAbility", {{"ability", "strike"}, {"recipient_character_id", "npc-wolf-1"}, {"x", 0}, {"y", 0}});
    ask("requestLootCorpseItem", {{"corpse_id", "npc-wolf-2"}, {"inventory_item_id", "loot-1"}}, "resultLootCorpseItemTaken");
    connection->send("requestAcceptQuest", {{"quest_id", "q-wolves"}});
    ask("requestTurnInQuest", {{"quest_id", "q-wolves"}}, "resultTurnInQuest");
    ask("requestPartyInvite", {{"target_name", "Bryn"}}, "resultPartyUpdate");
    place(610, 300);
    walkTo(640, 300);

    connect();
    ASSERT_FALSE(HasFatalFailure());
    const json* wolf = find(state["Characters"], "npc-wolf-1");
    ASSERT_NE(wolf, nullptr);
    EXPECT_TRUE(wolf->value("is_dead", false));
    const json* me = find(state["Characters"], kMe);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ((*me)["x"], 640);
    EXPECT_EQ((*me)["y"], 300);
    const json& quests = state["Quests"];
    EXPECT_TRUE(quests["quest_markers"].empty()) << quests.dump();
    bool turnedIn = false;
    for (const auto& held : quests["player_quests"])
        if (held["quest_id"] == "q-wolves") turnedIn = held["status"] == "turned_in";
    EXPECT_TRUE(turnedIn) << quests.dump();
    // Answered in order: the turn-in's reward, were there one, would come before the dialogue.
    connection->send("requestTurnInQuest", {{"quest_id", "q-wolves"}});
    EXPECT_EQ(ask("requestInteractQuestNPC", {{"npc_id", "npc-sage-1"}}, "resultQuestDialogue")["status"], "none");
    ASSERT_TRUE(pumpUntil([&] { return count("resultPartyUpdate") > 0; })) << "the party is told on connecting";
    const json& party = results["resultPartyUpdate"].back()["members"];
    EXPECT_NE(find(party, "c-bryn"), nullptr) << party.dump();
    EXPECT_EQ(count("resultTurnInQuest"), 0u) << "the reward is paid once";

    live->control("POST", "reset");
    connect();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(find(state["Characters"], "npc-wolf-1")->value("is_dead", false));
    EXPECT_EQ(state["Quests"]["quest_markers"]["npc-sage-1"], "available");
    EXPECT_EQ((*find(state["Characters"], kMe))["x"], 480);
}

}  // namespace
}  // namespace talmire::app
