// Replays the fuzzers' seeds and every input a fuzzer ever found failing: each must give a
// result or an error, never a crash.
#include <filesystem>

#include <gtest/gtest.h>

#include "assets/ClientManifest.h"
#include "assets/GroundTilemapReader.h"
#include "assets/Image.h"
#include "core/Files.h"

namespace talmire::assets {
namespace {

std::vector<std::string> inputsOf(const char* target) {
    std::vector<std::string> inputs;
    // Inputs come from the fuzz/<target> folder under TALMIRE_TEST_DATA. Subfolders and other
    // entries that are not regular files are skipped.
    const auto dir = std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" / target;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        auto bytes = core::readFileBytes(entry.path());
        EXPECT_TRUE(bytes.has_value()) << entry.path();
        if (bytes) inputs.push_back(std::move(*bytes));
    }
    // An empty input set fails the test, so a mistyped target name cannot pass unnoticed.
    EXPECT_FALSE(inputs.empty()) << target;
    return inputs;
}

TEST(FuzzInputs, ImageDecoder) {
    for (const auto& input : inputsOf("assets_image_fuzz")) {
        const auto image = decodeImage(input);
        if (image) {
            // A decoded image must hold 4 bytes for each of its width times height pixels. The
            // width is cast to size_t before multiplying, so the product is computed in size_t.
            EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(image->width) * image->height * 4);
        }
    }
}

TEST(FuzzInputs, ClientManifest) {
    // Only the absence of a crash is checked here.
    for (const auto& input : inputsOf("assets_client_manifest_fuzz")) (void)parseClientManifest(input);
}

TEST(FuzzInputs, GroundTilemap) {
    GroundTilemapReader reader;
    for (const auto& input : inputsOf("assets_tilemap_fuzz")) {
        const auto map = reader.load(input);
        if (map) {
            // A loaded map must hold exactly width times height cells.
            EXPECT_EQ(map->cells.size(), static_cast<std::size_t>(map->width) * map->height);
        }
    }
}

}  // namespace
}  // namespace talmire::assets
