#include "assets/AssetIndex.h"

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace talmire::assets {
namespace {

using fixtures::TempDir;
using fixtures::readFile;
using fixtures::writeFile;
namespace fs = std::filesystem;

const std::string kShaA(64, 'a');
const std::string kShaB(64, 'b');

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
    addToken(tokens, "a");
    EXPECT_EQ(tokens, (std::vector<std::string>{"b", "a"}));

    tokens = {"1", "2", "3", "4", "5", "6", "7", "8"};
    addToken(tokens, "9");
    EXPECT_EQ(tokens, (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9"}));

    AssetIndex::Entry entry{{"x", "y"}, "", "", kShaA};
    EXPECT_TRUE(hasToken(entry, "y"));
    EXPECT_FALSE(hasToken(entry, "Y"));
    EXPECT_FALSE(hasToken(entry, ""));
}

TEST(AssetIndex, SaveWritesCompactSortedFileAndLoadsItBack) {
    TempDir dir;
    {
        AssetIndex index(dir.path(), "http_h_80");
        EXPECT_EQ(index.file(), dir / "index/http_h_80.json");
        EXPECT_TRUE(index.save());
        EXPECT_FALSE(fs::exists(index.file())) << "nothing changed, nothing written";

        index.put("z/\xC3\xA9.png", {{"t1"}, "\"e\"", "Mon", kShaA});
        index.put("a.png", {{"t1", "t2"}, "", "", kShaB});
        index.put("bad\xFF.png", {{}, "", "", kShaA});
        ASSERT_TRUE(index.save());
    }
    EXPECT_EQ(readFile(dir / "index/http_h_80.json"),
              "{\"entries\":{"
              "\"a.png\":{\"etag\":\"\",\"lastModified\":\"\",\"sha256\":\"" + kShaB + "\",\"tokens\":[\"t1\",\"t2\"]},"
              "\"bad\xEF\xBF\xBD.png\":{\"etag\":\"\",\"lastModified\":\"\",\"sha256\":\"" + kShaA + "\",\"tokens\":[]},"
              "\"z/\xC3\xA9.png\":{\"etag\":\"\\\"e\\\"\",\"lastModified\":\"Mon\",\"sha256\":\"" + kShaA +
              "\",\"tokens\":[\"t1\"]}},\"version\":1}");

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
    index.remove("missing");
    EXPECT_TRUE(index.save());
    EXPECT_FALSE(fs::exists(index.file()));

    index.put("a", {{"t"}, "", "", kShaA});
    ASSERT_TRUE(index.save());
    index.remove("a");
    ASSERT_TRUE(index.save());
    EXPECT_EQ(readFile(index.file()), "{\"entries\":{},\"version\":1}");
}

TEST(AssetIndex, LoadingIsLenientPerEntry) {
    TempDir dir;
    const std::string sha = "\"" + kShaA + "\"";
    writeFile(dir / "index/k.json",
              "{\"version\":7,\"entries\":{"
              "\"ok\":{\"sha256\":" + sha + ",\"tokens\":[\"t1\",5,null,\"t2\"],\"etag\":\"E\",\"lastModified\":3},"
              "\"number\":{\"sha256\":12345},"
              "\"noSha\":{\"tokens\":[\"t\"]},"
              "\"emptySha\":{\"sha256\":\"\"},"
              "\"arraySha\":{\"sha256\":[1]},"
              "\"wrongEtag\":{\"sha256\":" + sha + ",\"etag\":{},\"tokens\":\"t\"},"
              "\"notObject\":[1,2],"
              "\"many\":{\"sha256\":" + sha + ",\"tokens\":[\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\"]}"
              "}}");
    AssetIndex index(dir.path(), "k");
    EXPECT_EQ(index.find("ok"), (AssetIndex::Entry{{"t1", "t2"}, "E", "3", kShaA}));
    EXPECT_EQ(index.find("number"), (AssetIndex::Entry{{}, "", "", "12345"}));
    EXPECT_EQ(index.find("wrongEtag"), (AssetIndex::Entry{{}, "", "", kShaA}));
    EXPECT_EQ(index.find("many")->tokens.size(), 10u) << "loading keeps every token";
    for (const char* dropped : {"noSha", "emptySha", "arraySha", "notObject"})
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
    writeFile(dir / "index", "a file where the folder should be");
    AssetIndex index(dir.path(), "k");
    index.put("a", {{"t"}, "", "", kShaA});
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(index.save());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[warn] cannot write asset index " + (dir / "index/k.json").string() + "\n");

    fs::remove(dir / "index");
    EXPECT_TRUE(index.save());
    EXPECT_TRUE(AssetIndex(dir.path(), "k").find("a").has_value()) << "the entries stayed dirty after the failure";
}

TEST(AssetIndex, EmptyCacheFolderNeverTouchesDisk) {
    AssetIndex index({}, "k");
    EXPECT_TRUE(index.file().empty());
    index.put("a", {{"t"}, "", "", kShaA});
    EXPECT_TRUE(index.save());
    EXPECT_TRUE(index.find("a").has_value());
}

}  // namespace
}  // namespace talmire::assets
