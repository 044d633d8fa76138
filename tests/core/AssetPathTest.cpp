/*
 * Runs checkAssetPath over a table of inputs: accepted ones must come back with the normalised
 * path and the version string, refused ones with the exact error text. Backslashes become slashes
 * and a leading slash is dropped, while "..a" is an ordinary name. In these cases a version is
 * read from v=7 only when it comes first in the query.
 */
#include "core/AssetPath.h"

#include <gtest/gtest.h>

namespace talmire::core {
namespace {

TEST(AssetPath, NormalisesOrRefuses) {
    using namespace std::string_literals;
    struct Case {
        std::string in;
        std::string path;     // empty when an error is expected
        std::string version;  // or the error text
    } cases[] = {
        {"img\\a.png", "img/a.png", ""},
        {"/img/a.png", "img/a.png", ""},
        {"img/..a.png", "img/..a.png", ""},
        {"./a//b.png", "./a//b.png", ""},
        {"a.png?v=7&x=1", "a.png", "7"},
        {"a.png?x=1&v=7", "a.png", ""},
        {"a.png?v=", "a.png", ""},
        {"/", "", "empty asset path"},
        {"///", "", "UNC or device path: ///"},
        {"", "", "empty asset path"},
        {"?v=7", "", "empty asset path"},
        {"img/../a.png", "", "path escapes root: img/../a.png"},
        {"\\..\\a.png", "", "path escapes root: ../a.png"},
        {"a/..", "", "path escapes root: a/.."},
        {"C:/x.png", "", "drive-qualified path: C:/x.png"},
        {"\\\\server\\x", "", "UNC or device path: //server/x"},
        {"a\0b"s, "", "asset path contains NUL"},
    };
    for (const auto& c : cases) {
        // Error messages show the path after slashes are normalised, as in "../a.png" from a
        // backslash input.
        const auto ref = checkAssetPath(c.in);
        if (c.path.empty()) {
            ASSERT_FALSE(ref.has_value()) << c.in;
            EXPECT_EQ(ref.error(), c.version) << c.in;
        } else {
            // The streamed error is evaluated only when the check fails, which is when the result
            // holds one.
            ASSERT_TRUE(ref.has_value()) << c.in << ": " << ref.error();
            EXPECT_EQ(ref->path, c.path) << c.in;
            EXPECT_EQ(ref->version, c.version) << c.in;
        }
    }
}

}  // namespace
}  // namespace talmire::core
