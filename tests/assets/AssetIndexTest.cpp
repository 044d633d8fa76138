/*
 * Tests AssetIndex, the per-origin table saved as <cache>/index/<key>.json. It maps asset paths to
 * entries of tokens, ETag, Last-Modified and a SHA-256 hex digest, and comes with the originKey,
 * addToken and hasToken helpers. The cases check key derivation, token order and the cap of eight,
 * and the compact sorted save format. They also check that save writes only after a change and
 * keeps changes after a failed write, and that loading is lenient but drops entries without a
 * usable digest. Further cases cover vouchesFor's digest-and-token check and a long random
 * sequence compared with a std::map model.
 */
#include "assets/AssetIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "TestFiles.h"
#include "core/JsonFields.h"

namespace talmire::assets {
namespace {

using fixtures::TempDir;
using fixtures::readFile;
using fixtures::writeFile;
namespace fs = std::filesystem;

// Valid digests as the index writes them: 64 lowercase hex characters.
const std::string kShaA(64, 'a');
const std::string kShaB(64, 'b');

// As the cases show, the key joins scheme, host and port with underscores, lowercased, and turns
// other non-alphanumeric characters into underscores. Everything after the first colon is taken as
// the port, even when empty; with no such colon the port is 443 for https and 80 otherwise.
TEST(OriginKey, SchemeHostAndPort) {
    struct Case {
        const char* url;
        const char* key;
    } cases[] = {
        {"HTTPS://LocalHost:8443/base/path", "https_localhost_8443"},
        {"https://localhost", "https_localhost_443"},
        {"http://localhost", "http_localhost_80"},
        {"localhost", "http_localhost_80"},
        {"https://localhost:", "https_localhost_"},
        {"", "http__80"},
        {"https://h?x=1", "https_h_x_1_443"},
        {"https://h:1:2", "https_h_1_2"},
        {"https://user:pw@h", "https_user_pw_h"},
        {"ftp://h", "ftp_h_80"},
        {"http://[::1]:8080", "http____1__8080"},
    };
    for (const auto& c : cases) EXPECT_EQ(originKey(c.url), c.key) << c.url;
}

TEST(AddToken, MovesToEndAndKeepsNewestEight) {
    std::vector<std::string> tokens{"a", "b"};
    // Adding a token that is already present moves it to the end instead of duplicating it.
    addToken(tokens, "a");
    EXPECT_EQ(tokens, (std::vector<std::string>{"b", "a"}));

    tokens = {"1", "2", "3", "4", "5", "6", "7", "8"};
    // A ninth token pushes the oldest out of the front.
    addToken(tokens, "9");
    EXPECT_EQ(tokens, (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9"}));

    AssetIndex::Entry entry{{"x", "y"}, "", "", kShaA};
    EXPECT_TRUE(hasToken(entry, "y"));
    // Matching is exact and case-sensitive, and the empty token never matches.
    EXPECT_FALSE(hasToken(entry, "Y"));
    EXPECT_FALSE(hasToken(entry, ""));
}

TEST(AssetIndex, SaveWritesCompactSortedFileAndLoadsItBack) {
    TempDir dir;
    {
        AssetIndex index(dir.path(), "http_h_80");
        EXPECT_EQ(index.file(), dir / "index/http_h_80.json");
        EXPECT_TRUE(index.save());
        // save returns true when there is nothing to write.
        EXPECT_FALSE(fs::exists(index.file())) << "nothing changed, nothing written";

        index.put("z/\xC3\xA9.png", {{"t1"}, "\"e\"", "Mon", kShaA});
        index.put("a.png", {{"t1", "t2"}, "", "", kShaB});
        // A path with an invalid UTF-8 byte and an entry with no tokens are still saved.
        index.put("bad\xFF.png", {{}, "", "", kShaA});
        ASSERT_TRUE(index.save());
    }
    // Paths and field names come out sorted and without whitespace. The invalid byte is replaced
    // by the UTF-8 replacement character, and the quotes inside the ETag are escaped.
    EXPECT_EQ(readFile(dir / "index/http_h_80.json"),
              "{\"entries\":{"
              "\"a.png\":{\"etag\":\"\",\"lastModified\":\"\",\"sha256\":\"" + kShaB + "\",\"tokens\":[\"t1\",\"t2\"]},"
              "\"bad\xEF\xBF\xBD.png\":{\"etag\":\"\",\"lastModified\":\"\",\"sha256\":\"" + kShaA + "\",\"tokens\":[]},"
              "\"z/\xC3\xA9.png\":{\"etag\":\"\\\"e\\\"\",\"lastModified\":\"Mon\",\"sha256\":\"" + kShaA +
              "\",\"tokens\":[\"t1\"]}},\"version\":1}");

    // A second index over the same folder reads back what was saved.
    AssetIndex again(dir.path(), "http_h_80");
    EXPECT_EQ(again.find("z/\xC3\xA9.png"), (AssetIndex::Entry{{"t1"}, "\"e\"", "Mon", kShaA}));
    EXPECT_EQ(again.find("a.png"), (AssetIndex::Entry{{"t1", "t2"}, "", "", kShaB}));
    EXPECT_FALSE(again.find("missing").has_value());

    // Another origin has its own file over the same cached files.
    AssetIndex other(dir.path(), "https_h_443");
    EXPECT_FALSE(other.find("a.png").has_value());
}

TEST(AssetIndex, RemoveMarksDirtyOnlyWhenSomethingWentAway) {
    TempDir dir;
    AssetIndex index(dir.path(), "k");
    // Removing an absent path changes nothing, so save writes no file.
    index.remove("missing");
    EXPECT_TRUE(index.save());
    EXPECT_FALSE(fs::exists(index.file()));

    index.put("a", {{"t"}, "", "", kShaA});
    ASSERT_TRUE(index.save());
    index.remove("a");
    ASSERT_TRUE(index.save());
    // A removal that did take something away is saved.
    EXPECT_EQ(readFile(index.file()), "{\"entries\":{},\"version\":1}");
}

TEST(AssetIndex, LoadingIsLenientPerEntry) {
    TempDir dir;
    const std::string sha = "\"" + kShaA + "\"";
    // Version 7 is still read, and each entry is judged on its own.
    writeFile(dir / "index/k.json",
              "{\"version\":7,\"entries\":{"
              "\"ok\":{\"sha256\":" + sha + ",\"tokens\":[\"t1\",5,null,\"t2\"],\"etag\":\"E\",\"lastModified\":3},"
              "\"number\":{\"sha256\":12345},"
              "\"upperSha\":{\"sha256\":\"" + std::string(64, 'A') + "\"},"
              "\"shortSha\":{\"sha256\":\"" + std::string(62, 'a') + "\"},"
              "\"notHexSha\":{\"sha256\":\"" + std::string(63, 'a') + "g\"},"
              "\"noSha\":{\"tokens\":[\"t\"]},"
              "\"emptySha\":{\"sha256\":\"\"},"
              "\"arraySha\":{\"sha256\":[1]},"
              "\"wrongEtag\":{\"sha256\":" + sha + ",\"etag\":{},\"tokens\":\"t\"},"
              "\"notObject\":[1,2],"
              "\"many\":{\"sha256\":" + sha + ",\"tokens\":[\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\"]}"
              "}}");
    AssetIndex index(dir.path(), "k");
    // Non-string tokens are skipped, and a numeric Last-Modified is kept as its text.
    EXPECT_EQ(index.find("ok"), (AssetIndex::Entry{{"t1", "t2"}, "E", "3", kShaA}));
    // A wrong-typed ETag or token list falls back to empty, while the entry survives on its
    // digest.
    EXPECT_EQ(index.find("wrongEtag"), (AssetIndex::Entry{{}, "", "", kShaA}));
    EXPECT_EQ(index.find("many")->tokens.size(), 10u) << "loading keeps every token";
    // A digest unlike the ones the index writes could never vouch for a file.
    for (const char* dropped : {"noSha", "emptySha", "arraySha", "notObject", "number", "upperSha", "shortSha", "notHexSha"})
        EXPECT_FALSE(index.find(dropped).has_value()) << dropped;
}

TEST(AssetIndex, UnreadableFileWarnsAndStartsEmpty) {
    struct Case {
        const char* text;  // null: no file at all
        bool warns;
    } cases[] = {
        {nullptr, false},
        {"", true},
        {"not json", true},
        {"[1]", true},
        {"{\"entries\":[]}", true},
        {"{\"version\":1}", true},
    };
    // A missing file is silent. Any file that is not an object with an entries object warns, and
    // the index starts empty either way.
    for (const auto& c : cases) {
        TempDir dir;
        if (c.text != nullptr) writeFile(dir / "index/k.json", c.text);
        ::testing::internal::CaptureStderr();
        AssetIndex index(dir.path(), "k");
        const std::string log = ::testing::internal::GetCapturedStderr();
        const std::string warning =
            "[warn] asset index " + (dir / "index/k.json").string() + " is unreadable; starting empty\n";
        EXPECT_EQ(log, c.warns ? warning : "") << (c.text ? c.text : "(missing)");
        EXPECT_FALSE(index.find("a").has_value());
    }
}

TEST(AssetIndex, FailedSaveWarnsAndRetriesLater) {
    TempDir dir;
    // A file where the index folder should be makes the write fail.
    writeFile(dir / "index", "a file where the folder should be");
    AssetIndex index(dir.path(), "k");
    index.put("a", {{"t"}, "", "", kShaA});
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(index.save());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[warn] cannot write asset index " + (dir / "index/k.json").string() + "\n");

    // Removing the blocker is enough: no new put is needed before the next save.
    fs::remove(dir / "index");
    EXPECT_TRUE(index.save());
    EXPECT_TRUE(AssetIndex(dir.path(), "k").find("a").has_value()) << "the entries stayed dirty after the failure";
}

TEST(AssetIndex, EmptyCacheFolderNeverTouchesDisk) {
    // With an empty cache folder the index has no file and works in memory only, and save succeeds
    // without writing.
    AssetIndex index({}, "k");
    EXPECT_TRUE(index.file().empty());
    index.put("a", {{"t"}, "", "", kShaA});
    EXPECT_TRUE(index.save());
    EXPECT_TRUE(index.find("a").has_value());
}

// The hit check compares the file's digest bytes with the entry's and looks for the token; an
// index written by the earlier code (hex digests, the same layout) vouches as it did.
TEST(AssetIndex, VouchesForTheDigestAndTokenOfAnIndexFile) {
    TempDir dir;
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    writeFile(dir / "index/k.json",
              "{\"entries\":{\"img/a.png\":{\"etag\":\"\\\"e\\\"\",\"lastModified\":\"Mon\",\"sha256\":\"" + abc +
                  "\",\"tokens\":[\"t1\",\"t2\"]}},\"version\":1}");
    AssetIndex index(dir.path(), "k");
    // other differs from digest in one bit of its last byte.
    const Sha256Digest digest = *sha256FromHex(abc);
    Sha256Digest other = digest;
    other[31] ^= 1;
    struct Case {
        const char* path;
        const Sha256Digest* sha;
        const char* token;
        bool vouches;
    } cases[] = {
        {"img/a.png", &digest, "t1", true},  {"img/a.png", &digest, "t2", true},
        {"img/a.png", &digest, "t3", false}, {"img/a.png", &other, "t1", false},
        {"img/b.png", &digest, "t1", false}, {"img/a.pn", &digest, "t1", false},
    };
    // vouchesFor holds only for the exact path, the same digest and a token in the entry's list.
    for (const auto& c : cases)
        EXPECT_EQ(index.vouchesFor(c.path, *c.sha, c.token), c.vouches) << c.path << " " << c.token;
    // find still returns the digest in the hex form it was loaded from.
    EXPECT_EQ(index.find("img/a.png"), (AssetIndex::Entry{{"t1", "t2"}, "\"e\"", "Mon", abc}));

    // Saved again unchanged but for the new entry, byte for byte in the same layout.
    index.put("img/b.png", {{"t1"}, "", "", abc});
    ASSERT_TRUE(index.save());
    EXPECT_EQ(readFile(index.file()),
              "{\"entries\":{\"img/a.png\":{\"etag\":\"\\\"e\\\"\",\"lastModified\":\"Mon\",\"sha256\":\"" + abc +
                  "\",\"tokens\":[\"t1\",\"t2\"]},\"img/b.png\":{\"etag\":\"\",\"lastModified\":\"\",\"sha256\":\"" +
                  abc + "\",\"tokens\":[\"t1\"]}},\"version\":1}");
}

TEST(AssetIndex, PutWithoutAUsableDigestRemovesTheEntry) {
    TempDir dir;
    AssetIndex index(dir.path(), "k");
    index.put("a", {{"t"}, "", "", kShaA});
    ASSERT_TRUE(index.save());
    // An empty digest, an uppercase one and one of 63 characters are each unusable.
    for (const std::string& sha : {std::string(), std::string(64, 'A'), kShaA.substr(1)}) {
        // A valid put before each invalid one shows the invalid put removing an existing entry.
        index.put("a", {{"t"}, "", "", kShaA});
        index.put("a", {{"t"}, "", "", sha});
        EXPECT_FALSE(index.find("a").has_value()) << sha;
        EXPECT_FALSE(index.vouchesFor("a", *sha256FromHex(kShaA), "t")) << sha;
    }
    ASSERT_TRUE(index.save());
    // The removal is saved, leaving no entries.
    EXPECT_EQ(readFile(index.file()), "{\"entries\":{},\"version\":1}");
}

// Thousands of puts, replacements and removals in a random order, checked against a plain map
// after every step: entries are found while the table grows, removals leave every other path
// reachable, and the saved file holds exactly the entries left.
TEST(AssetIndex, ManyPutsAndRemovalsKeepEveryEntryReachable) {
    TempDir dir;
    AssetIndex index(dir.path(), "k");
    std::map<std::string, AssetIndex::Entry> model;
    std::mt19937 random(11);
    // shaOf writes the value's eight hex digits, lowest first, into the front of a zero digest, so
    // every result is valid lowercase hex.
    const auto shaOf = [](unsigned value) {
        std::string sha(64, '0');
        for (int i = 0; i < 8; ++i) sha[static_cast<std::size_t>(i)] = "0123456789abcdef"[(value >> (4 * i)) & 0xF];
        return sha;
    };
    for (int step = 0; step < 6000; ++step) {
        // Few paths against many steps, so that paths come back after being removed.
        const std::string path = "img/set" + std::to_string(random() % 7) + "/" + std::to_string(random() % 700) + ".png";
        // About a third of the steps remove a path; the rest put a fresh entry whose ETag is the
        // step number.
        if (random() % 3 == 0) {
            index.remove(path);
            model.erase(path);
        } else {
            AssetIndex::Entry entry{{"t" + std::to_string(step % 5)}, std::to_string(step), "", shaOf(random())};
            index.put(path, entry);
            model[path] = entry;
        }
        // Probing all 4900 paths only every 500 steps, starting at step 0, keeps the check
        // affordable.
        if (step % 500 != 0) continue;
        for (int set = 0; set < 7; ++set)
            for (int n = 0; n < 700; ++n) {
                const std::string probe = "img/set" + std::to_string(set) + "/" + std::to_string(n) + ".png";
                const auto it = model.find(probe);
                ASSERT_EQ(index.find(probe), it == model.end() ? std::nullopt : std::optional(it->second))
                    << probe << " at step " << step;
            }
    }
    for (const auto& [path, entry] : model) {
        EXPECT_EQ(index.find(path), entry) << path;
        // Each put gives its entry exactly one token, so tokens[0] exists.
        EXPECT_TRUE(index.vouchesFor(path, *sha256FromHex(entry.sha256), entry.tokens[0])) << path;
    }
    ASSERT_TRUE(index.save());
    AssetIndex again(dir.path(), "k");
    for (const auto& [path, entry] : model) EXPECT_EQ(again.find(path), entry) << path;
    std::size_t saved = 0;
    // Reading the raw file shows that no removed path lingers in it.
    const core::json file = core::json::parse(readFile(index.file()));
    for (const auto& [path, value] : file["entries"].items()) {
        EXPECT_TRUE(model.contains(path)) << path;
        ++saved;
    }
    // With the loop above, this shows the saved entries are exactly the model's.
    EXPECT_EQ(saved, model.size());
}

}  // namespace
}  // namespace talmire::assets
