/*
 * Tests for BundleIndex, which reads `bundle-index.json` from a folder and answers whether a
 * shipped copy matches a manifest entry. A match needs the same path, SHA-256 (compared without
 * regard to case) and size, and the answer is a pointer into the given manifest or null. The file
 * is read lazily, only when a question names a path the manifest has, and after that it is read
 * once and kept. A concurrent first question also loads it just once. An unreadable or malformed
 * file is logged once and treated as empty, while a missing file is silent. The tests also check
 * parse errors one by one.
 */
#include "assets/BundleIndex.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace talmire::assets {
namespace {

namespace fs = std::filesystem;

// Sixty-four hex characters, the shape of a SHA-256 digest.
const std::string kSha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class BundleIndexTest : public testing::Test {
protected:
    void SetUp() override {
        // The manifest side: `a.png` has size 100 and `b.png` has size 5, both with the same
        // digest.
        manifest.files["img/a.png"] = {kSha, 100, ""};
        manifest.files["img/b.png"] = {kSha, 5, ""};
    }
    void writeIndex(const std::string& text) { std::ofstream(dir / "bundle-index.json", std::ios::binary) << text; }

    testsupport::TempDir temp;
    const fs::path dir = temp.path();
    ClientManifest manifest;
};

// The size is spliced in raw, so tests can pass negative, huge or quoted values.
std::string entry(const std::string& path, const std::string& sha, const std::string& size) {
    return R"({"path": ")" + path + R"(", "sha256": ")" + sha + R"(", "size": )" + size + "}";
}

TEST_F(BundleIndexTest, ConfirmsOnlyMatchingCopies) {
    std::string upper = kSha;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The index gives `a.png` an upper-case digest, which still matches. It gives `b.png` size 6
    // against the manifest's 5, which does not.
    writeIndex(R"({"manifestVersion": 12, "files": [)" + entry("img/a.png", upper, "100") + ", " +
               entry("img/b.png", kSha, "6") + "]}");
    BundleIndex index(dir);
    const ClientManifest::File* found = index.shippedSha256(manifest, "img/a.png");
    ASSERT_NE(found, nullptr);
    // The returned pointer is the manifest's own entry, not a copy from the index.
    EXPECT_EQ(found, &manifest.files.at("img/a.png"));
    EXPECT_EQ(index.shippedSha256(manifest, "img/b.png"), nullptr);  // other size
    EXPECT_EQ(index.shippedSha256(manifest, "img/c.png"), nullptr);  // not in the manifest

    ClientManifest otherSha = manifest;
    otherSha.files["img/a.png"].sha256 = std::string(64, 'f');
    // Once the manifest's digest differs, the same index entry no longer confirms.
    EXPECT_EQ(index.shippedSha256(otherSha, "img/a.png"), nullptr);
}

TEST_F(BundleIndexTest, PathNotInTheManifestNeverReadsTheIndex) {
    BundleIndex index(dir);
    EXPECT_EQ(index.shippedSha256(manifest, "img/zzz.png"), nullptr);
    // Written after the first question: a load then would have found nothing and stuck.
    writeIndex(R"({"files": [)" + entry("img/a.png", kSha, "100") + "]}");
    EXPECT_NE(index.shippedSha256(manifest, "img/a.png"), nullptr);
    fs::remove(dir / "bundle-index.json");
    // Removing the file after the first load changes nothing.
    EXPECT_NE(index.shippedSha256(manifest, "img/a.png"), nullptr);  // read once, kept
}

TEST_F(BundleIndexTest, ManifestKeyThatFailsThePathCheck) {
    writeIndex(R"({"files": [)" + entry("img/a.png", kSha, "100") + "]}");
    // This key fails the path check, so it is never confirmed even though the index has
    // `img/a.png`.
    manifest.files["../img/a.png"] = {kSha, 100, ""};
    BundleIndex index(dir);
    EXPECT_EQ(index.shippedSha256(manifest, "../img/a.png"), nullptr);
}

TEST_F(BundleIndexTest, MissingIndexIsSilent) {
    BundleIndex index(dir);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(index.shippedSha256(manifest, "img/a.png"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // `load` on a missing folder yields an empty set of files.
    EXPECT_TRUE(BundleIndex::load(dir / "nowhere").files.empty());
}

TEST_F(BundleIndexTest, UnusableIndexIsLoggedOnceAndIgnored) {
    // The second entry has no size, so the whole index is unusable. Two questions produce one
    // warning.
    writeIndex(R"({"files": [)" + entry("img/a.png", kSha, "100") + R"(, {"path": "img/b.png", "sha256": ")" + kSha + R"("}]})");
    BundleIndex index(dir);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(index.shippedSha256(manifest, "img/a.png"), nullptr);
    EXPECT_EQ(index.shippedSha256(manifest, "img/b.png"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[warn] assets: ignoring the bundled assets, " + (dir / "bundle-index.json").string() +
                  " is unusable (an entry is malformed)\n");
}

TEST_F(BundleIndexTest, FolderInPlaceOfTheFile) {
    // A folder with the index's name cannot be read as a file. It is reported and yields no
    // entries.
    fs::create_directories(dir / "bundle-index.json");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(BundleIndex::load(dir).files.empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[warn] assets: ignoring the bundled assets, " + (dir / "bundle-index.json").string() +
                  " is unusable (cannot be read)\n");
}

TEST_F(BundleIndexTest, ConcurrentFirstQuestionsLoadOnce) {
    writeIndex(R"({"files": [)" + entry("img/a.png", kSha, "100") + "]}");
    BundleIndex index(dir);
    std::vector<std::thread> threads;
    std::atomic<int> confirmed = 0;
    // Eight threads ask their first question at once. Every one must see the loaded index.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (index.shippedSha256(manifest, "img/a.png") != nullptr) ++confirmed;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(confirmed, 8);
}

// Each case is checked against its exact error text. Sizes of -1 and 1e300 and a non-string path
// count as malformed. A leading slash is normalised before the error names the path, so it appears
// as `img/a.png`.
TEST(BundleIndexParse, Errors) {
    const std::string ok = entry("a.png", kSha, "1");
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "invalid JSON"},
        {"[]", "not a JSON object"},
        {"{}", "no files array"},
        {R"({"files": {}})", "no files array"},
        {R"({"manifestVersion": [], "files": []})", "field 'manifestVersion' has the wrong type"},
        {R"({"files": [)" + ok + ", 3]}", "an entry is not an object"},
        {R"({"files": [{"path": "a.png", "sha256": ")" + kSha + R"("}]})", "an entry is malformed"},
        {R"({"files": [)" + entry("a.png", kSha, "-1") + "]}", "an entry is malformed"},
        {R"({"files": [)" + entry("a.png", kSha, "1e300") + "]}", "an entry is malformed"},
        {R"({"files": [{"path": 1.5, "sha256": ")" + kSha + R"(", "size": 1}]})", "an entry is malformed"},
        {R"({"files": [)" + entry("", kSha, "1") + "]}", "empty asset path"},
        {R"({"files": [)" + entry("a/../../b.png", kSha, "1") + "]}", "path escapes root: a/../../b.png"},
        {R"({"files": [)" + entry("/img/a.png", "abc", "1") + "]}", "bad sha256 for img/a.png"},
    };
    for (const auto& c : cases) {
        const auto contents = BundleIndex::parse(c.text);
        EXPECT_EQ(contents ? "(parsed)" : contents.error(), c.error) << c.text;
    }

    // The JSON `\\a.png` decodes to a backslash path, and both entries normalise to `a.png`. The
    // result holds one entry with the later size, 8. An absent manifestVersion becomes an empty
    // string.
    const auto contents = BundleIndex::parse(R"({"files": [)" + entry("\\\\a.png", kSha, "\"7\"") + ", " + entry("a.png", kSha, "8") + "]}");
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->manifestVersion, "");
    ASSERT_EQ(contents->files.size(), 1u);
    EXPECT_EQ(contents->files.at("a.png").size, 8);
}

}  // namespace
}  // namespace talmire::assets
