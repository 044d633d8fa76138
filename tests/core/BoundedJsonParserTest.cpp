/*
 * Checks the bounded JSON parser against nlohmann's parser, asserting on every input that
 * jsonParseDisagreement reports nothing (nullopt). The first test runs a hand-written table of
 * edge cases and also pins parseBoundedJson's own verdict on each one. The second replays the
 * inputs kept for the core_json_parse_fuzz target. It then mutates each kept input thousands of
 * times and requires agreement on every variant.
 */
#include "core/BoundedJsonParser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/JsonFields.h"
#include "fuzz/CoreJsonInput.h"
#include "game/FuzzReplay.h"

namespace talmire::core {
namespace {

TEST(BoundedJsonParser, ReadsWhatNlohmannReadsAndRefusesWhatItRefuses) {
    struct Case {
        std::string text;
        // True when parseBoundedJson must return a value for this text.
        bool parses;
    } cases[] = {
        // Numbers of each kind, at the edges of the integer ranges and past them.
        {"[0,-0,7,-7,0.5,-0.0,1e2,1E+2,1e-2,2.5e-3]", true},
        {"[9223372036854775807,9223372036854775808,-9223372036854775808,-9223372036854775809]", true},
        {"[18446744073709551615,18446744073709551616,123456789012345678901234567890]", true},
        {"[1e308,4.9e-324,1e-400,-1e-400,0.1,3.141592653589793238462643383279]", true},
        {"[1e309]", false}, {"[-1e400]", false},
        {"01", false}, {"-", false}, {"+1", false}, {".5", false}, {"1.", false}, {"1e", false},
        {"1e+", false}, {"-01", false}, {"0x10", false}, {"1.e5", false}, {"NaN", false}, {"Infinity", false},
        // Texts: escapes, surrogate pairs, every length of UTF-8 and the bytes each refuses.
        {R"(["\"\\\/\b\f\n\r\t","\u0000\u00e9\u20AC\ud83d\ude00","a\u0041b"])", true},
        {"[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80\"]", true},
        {R"(["\ud800"])", false}, {R"(["\udc00"])", false}, {R"(["\ud800\u0041"])", false},
        {R"(["\ud800x"])", false}, {R"(["\u12"])", false}, {R"(["\x"])", false}, {R"(["\u00G0"])", false},
        {"[\"a\tb\"]", false}, {"[\"a\x01\"]", false}, {"[\"abc]", false}, {"\"\\", false},
        {"[\"\xC0\xAF\"]", false}, {"[\"\xC1\xBF\"]", false}, {"[\"\xE0\x80\xAF\"]", false},
        {"[\"\xED\xA0\x80\"]", false}, {"[\"\xF0\x80\x80\x80\"]", false}, {"[\"\xF4\x90\x80\x80\"]", false},
        {"[\"\xF5\x80\x80\x80\"]", false}, {"[\"\x80\"]", false}, {"[\"\xC3\"]", false}, {"[\"\xE2\x82\"]", false},
        {"[\"\xFF\"]", false},
        // Objects: repeated names (the last kept), names out of order, empty ones.
        {R"({"b":1,"a":{"x":[]},"b":[2,{"c":null}],"":true})", true},
        {R"({"z":1,"y":2,"x":3,"a":4,"m":5})", true},
        {R"({"a":{"a":{"a":1},"a":2}})", true},
        {"{}", true}, {"[]", true}, {"{ }", true}, {" [ ] ", true}, {"[{},[],\"\",0,true,false,null]", true},
        {"{\"a\"}", false}, {"{\"a\":}", false}, {"{a:1}", false}, {"{\"a\":1,}", false}, {"{,}", false},
        {"[1,]", false}, {"[,1]", false}, {"[1 2]", false}, {"{\"a\":1 \"b\":2}", false}, {"[", false}, {"{", false},
        {"]", false}, {"[}", false}, {"{]", false}, {"{\"a\":1}}", false},
        // Whole texts: any value at the top, the byte-order mark, white space and what follows.
        {"7", true}, {"\"x\"", true}, {"null", true}, {" \t\r\n1\n", true}, {"\xEF\xBB\xBF{}", true},
        {"", false}, {" ", false}, {"\xEF\xBB{}", false}, {"\xEF{}", false}, {"{} {}", false}, {"1 x", false},
        {"nul", false}, {"tru", false}, {"True", false}, {"nulll", false}, {std::string("[1,\0]", 5), false},
        // A NUL byte where a token would start ends the text.
        {std::string("[1]\0 x", 6), true},
        {"// c\n{}", false}, {"{'a':1}", false}, {"[1\x0B]", false},
    };
    // Both checks run on every case. A change that made both parsers refuse a valid text would
    // pass the first check, but the second one catches it.
    for (const auto& c : cases) {
        EXPECT_EQ(jsonParseDisagreement(c.text), std::nullopt) << c.text;
        EXPECT_EQ(parseBoundedJson(c.text).has_value(), c.parses) << c.text;
    }
}

// Every kept input, and a walk of many damaged copies of them: bytes dropped, repeated, swapped
// for the ones the grammar turns on.
TEST(BoundedJsonParser, AgreesWithNlohmannOnDamagedTexts) {
    // The kept inputs, copied into owned strings so the mutation loop below can use them after
    // replay returns.
    std::vector<std::string> seeds;
    // The lambda runs once for each kept input, and each input is first checked as it is. The
    // count returned is used below as the number of seeds.
    const int replayed = game::testing::replayKeptInputs("core_json_parse_fuzz", [&](std::string_view bytes, const auto& file) {
        EXPECT_EQ(jsonParseDisagreement(bytes), std::nullopt) << file;
        seeds.emplace_back(bytes);
    });
    // With no kept inputs the mutation walk would run zero rounds and pass trivially, so an empty
    // corpus fails here.
    ASSERT_GT(replayed, 0);

    // Fragments that land on grammar decisions: quotes, escapes and surrogate escapes, structural
    // characters, number parts, an exponent past double range, an integer one past the unsigned
    // 64-bit maximum, bytes the UTF-8 checks refuse, DEL and NUL.
    const std::string pieces[] = {"\"", "\\", "\\u", "\\ud83d", "\\ude00", "{", "}", "[", "]", ":", ",", "-",
                                  "0", "9", ".", "e", "+", "1e400", " ", "\xC3", "\xA9", "\xED\xA0\x80", "\xF4",
                                  "\x7F", std::string(1, '\0'), "true", "null", "18446744073709551616"};
    // A fixed seed makes every run produce the same variants, so a text printed by a failing
    // assertion can be reproduced.
    std::mt19937 random(20261216);
    int variants = 0;
    for (const auto& seed : seeds) {
        for (int round = 0; round < 4000; ++round) {
            std::string text = seed;
            // Each variant gets one to three edits. The loop stops early if erasing empties the
            // text, because random() % text.size() would then divide by zero.
            for (int edits = 1 + static_cast<int>(random() % 3); edits > 0 && !text.empty(); --edits) {
                const std::size_t at = random() % text.size();
                const std::string& piece = pieces[random() % std::size(pieces)];
                switch (random() % 3) {
                // Erases one to three bytes; erase clamps the count at the end of the string.
                case 0: text.erase(at, 1 + random() % 3); break;
                case 1: text.insert(at, piece); break;
                // Swaps the single byte at `at` for the whole piece, so the text may grow.
                default: text.replace(at, 1, piece); break;
                }
            }
            ++variants;
            const auto disagreement = jsonParseDisagreement(text);
            // ASSERT rather than EXPECT stops at the first disagreement instead of reporting
            // thousands.
            ASSERT_EQ(disagreement, std::nullopt) << text;
        }
    }
    // Every seed must have run all 4000 rounds. There is one seed for each replayed input, so the
    // total is 4000 times the replayed count.
    EXPECT_EQ(variants, 4000 * replayed);
}

}  // namespace
}  // namespace talmire::core
