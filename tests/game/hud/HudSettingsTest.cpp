/*
 * Checks that HudSettings reads a JSON file key by key and writes it back, using a fresh temporary
 * folder in each test. When loading, each key has its own type rule and range: wrong types are
 * skipped, out-of-range values are clamped or dropped, and any file that is missing, too large, a
 * directory or not valid JSON gives the defaults. When saving, only the keys that hold a value are
 * written, in name order with two-space indent, and missing parent folders are created. A failed
 * save returns one of two fixed error texts.
 */
#include "game/hud/HudSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/TempDir.h"

namespace talmire::game {
namespace {

using testsupport::TempDir;

// The file is truncated and written in binary so that each case fully replaces the last one and
// the byte count is exact, which the 8192/8193 size check depends on.
void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Reads the whole file unchanged, so the saved layout can be compared byte for byte, including
// indentation and the final newline.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts from a default HudSettings and applies one lambda, so an expected value differs from the
// defaults only in the fields it sets. The lambdas chain assignments with the comma operator to
// keep each case on one line.
HudSettings with(auto change) {
    HudSettings s;
    change(s);
    return s;
}

// From the table: the flags accept only JSON booleans, and the zoom level accepts only integers,
// clamped to 0..2 even at 64-bit extremes. Frame positions take integers or decimals that fit a
// float. Row counts below their minimum are dropped (inventory 2, abilities 3, factions 2, journal
// 5) and are capped at 200. A root that is not an object, a truncated or empty file, and any key
// that fails to parse give the defaults.
TEST(HudSettings, ReadsEachKeyByItsRule) {
    const HudSettings defaults;
    struct Case {
        std::string text;
        HudSettings expected;
    } cases[] = {
        {R"({"radar_visible": false, "show_guild_tags": false})",
         with([](HudSettings& s) { s.radarVisible = false, s.showGuildTags = false; })},
        {R"({"radar_visible": 0, "show_guild_tags": "no"})", defaults},
        {R"({"radar_zoom_level": 7})", with([](HudSettings& s) { s.radarZoomLevel = 2; })},
        {R"({"radar_zoom_level": -3})", with([](HudSettings& s) { s.radarZoomLevel = 0; })},
        {R"({"radar_zoom_level": 1.5})", defaults},
        {R"({"radar_zoom_level": 2.0})", defaults},
        {R"({"radar_zoom_level": "2"})", defaults},
        {R"({"radar_zoom_level": 18446744073709551615})", with([](HudSettings& s) { s.radarZoomLevel = 2; })},
        {R"({"radar_zoom_level": -9223372036854775808})", with([](HudSettings& s) { s.radarZoomLevel = 0; })},
        {R"({"radar_zoom_level": 4294967296})", with([](HudSettings& s) { s.radarZoomLevel = 2; })},
        {R"({"party_frame_x": 120, "party_frame_y": 120.5})",
         with([](HudSettings& s) { s.partyFrameX = 120.0f, s.partyFrameY = 120.5f; })},
        {R"({"party_frame_x": -4, "party_frame_y": "8"})", with([](HudSettings& s) { s.partyFrameX = -4.0f; })},
        // Beyond what a float holds: left empty. (1e400 does not even parse: the whole file is ignored.)
        {R"({"party_frame_x": 1e300, "party_frame_y": -3.5e38})", defaults},
        {R"({"party_frame_x": 1e400, "radar_visible": false})", defaults},
        {R"({"party_frame_x": 3.4e38, "party_frame_y": 18446744073709551615})",
         with([](HudSettings& s) { s.partyFrameX = 3.4e38f, s.partyFrameY = 18446744073709551615.0f; })},
        {R"({"inventory_rows": 1, "abilities_rows": 2, "factions_rows": 1, "journal_lines": 4})", defaults},
        {R"({"inventory_rows": 2, "abilities_rows": 3, "factions_rows": 2, "journal_lines": 5})",
         with([](HudSettings& s) { s.inventoryRows = 2, s.abilitiesRows = 3, s.factionsRows = 2, s.journalLines = 5; })},
        {R"({"inventory_rows": 500, "abilities_rows": 201, "factions_rows": 200, "journal_lines": 4294967296})",
         with([](HudSettings& s) {
             // 500, 201 and 4294967296 are all brought down to 200, and 200 itself is kept, so the
             // four row counts share one upper bound.
             s.inventoryRows = 200, s.abilitiesRows = 200, s.factionsRows = 200, s.journalLines = 200;
         })},
        {R"({"inventory_rows": 18446744073709551615, "journal_lines": -9223372036854775808})",
         with([](HudSettings& s) { s.inventoryRows = 200; })},
        {R"({"inventory_rows": 6.0, "abilities_rows": "7", "factions_rows": null, "journal_lines": [12]})", defaults},
        {R"({"inventory_rows": 6, "unknown": {"radar_visible": false}})", with([](HudSettings& s) { s.inventoryRows = 6; })},
        {R"([{"radar_visible": false}])", defaults},
        {R"({"radar_visible": false)", defaults},
        {"", defaults},
    };
    // One file path is reused for every case, and each case overwrites the file before it is
    // loaded.
    TempDir folder;
    const auto file = folder / "hud-settings.json";
    for (const Case& c : cases) {
        writeText(file, c.text);
        // Streaming the case text means a failure names the input that caused it.
        EXPECT_EQ(HudSettings::load(file), c.expected) << c.text;
    }
}

// The valid body is padded with spaces to an exact total size: at 8192 bytes radar_visible reads
// as false, while at 8193 the file is rejected and the default true comes back.
TEST(HudSettings, MissingOversizedAndUnreadableFilesGiveTheDefaults) {
    TempDir folder;
    const auto file = folder / "hud-settings.json";
    const std::string body = R"({"radar_visible": false})";
    // Padding is computed as size minus the body length, so the body alone must stay shorter than
    // 8192 bytes.
    for (const std::size_t size : {8192u, 8193u}) {
        writeText(file, body + std::string(size - body.size(), ' '));
        EXPECT_EQ(HudSettings::load(file).radarVisible, size == 8193) << size;
    }
    // A missing file, a path that is a directory and an empty path all load as plain defaults,
    // with no error reported.
    EXPECT_EQ(HudSettings::load(folder / "missing.json"), HudSettings{});
    EXPECT_EQ(HudSettings::load(folder.path()), HudSettings{});
    EXPECT_EQ(HudSettings::load(""), HudSettings{});
}

// Saving creates both missing parent folders. Default settings write only three keys, because the
// frame positions and row counts hold no value until set.
TEST(HudSettings, SavesTheSetKeysInOrderAndReadsThemBack) {
    TempDir folder;
    const auto file = folder / "nested" / "deeper" / "hud-settings.json";
    ASSERT_TRUE(HudSettings::save(file, HudSettings{}).has_value());
    EXPECT_EQ(readText(file),
              "{\n"
              "  \"radar_visible\": true,\n"
              "  \"radar_zoom_level\": 1,\n"
              "  \"show_guild_tags\": true\n"
              "}\n");

    // Setting every field makes all ten keys appear. They are sorted by name, not kept in field
    // order, and 64.0f keeps its ".0" in the text.
    HudSettings full;
    full.radarVisible = false;
    full.radarZoomLevel = 2;
    full.partyFrameX = 120.5f;
    full.partyFrameY = 64.0f;
    full.inventoryRows = 7;
    full.abilitiesRows = 9;
    full.factionsRows = 3;
    full.journalLines = 12;
    full.showGuildTags = false;
    ASSERT_TRUE(HudSettings::save(file, full).has_value());
    EXPECT_EQ(readText(file),
              "{\n"
              "  \"abilities_rows\": 9,\n"
              "  \"factions_rows\": 3,\n"
              "  \"inventory_rows\": 7,\n"
              "  \"journal_lines\": 12,\n"
              "  \"party_frame_x\": 120.5,\n"
              "  \"party_frame_y\": 64.0,\n"
              "  \"radar_visible\": false,\n"
              "  \"radar_zoom_level\": 2,\n"
              "  \"show_guild_tags\": false\n"
              "}\n");
    // Loading what was just saved must reproduce every field, so the writer and reader agree on
    // names and formats.
    EXPECT_EQ(HudSettings::load(file), full);

    // An odd fraction survives the trip as the same float; a level out of range is saved clamped.
    HudSettings odd;
    // 0.1 has no exact float form, so the saved text must carry enough digits to read back the
    // identical float.
    odd.partyFrameX = 0.1f;
    odd.radarZoomLevel = 9;
    ASSERT_TRUE(HudSettings::save(file, odd).has_value());
    const HudSettings back = HudSettings::load(file);
    EXPECT_EQ(back.partyFrameX, 0.1f);
    EXPECT_EQ(back.radarZoomLevel, 2);

    // Only the renamed file is left in the folder.
    int entries = 0;
    // The loop variable is unused because only the count matters. A count of one shows the save
    // leaves no extra file beside the target.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// A regular file standing where a folder is needed makes directory creation fail. A directory
// standing where the file should go makes the write fail. Each failure has its own text.
TEST(HudSettings, SaveFailuresAreReportedWithTheirTexts) {
    TempDir folder;
    writeText(folder / "blocker", "a file, not a folder");
    const auto blocked = HudSettings::save(folder / "blocker" / "hud-settings.json", HudSettings{});
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error(), "Cannot create the HUD settings directory.");

    std::filesystem::create_directories(folder / "taken.json");
    const auto taken = HudSettings::save(folder / "taken.json", HudSettings{});
    ASSERT_FALSE(taken.has_value());
    EXPECT_EQ(taken.error(), "Cannot save the HUD settings.");

    // An empty path is reported as success, not as an error.
    EXPECT_TRUE(HudSettings::save("", HudSettings{}).has_value());
}

}  // namespace
}  // namespace talmire::game
