#include "core/SettledPayload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace talmire::core {
namespace {

TEST(SettledPayload, TextIsParsedOnceAndWhatDoesNotParseIsKeptWithItsReason) {
    struct Case {
        json payload;
        json value;            // what it settles to, when it parses
        const char* reason;    // else why not
    } cases[] = {
        {json{{"a", 1}}, json{{"a", 1}}, nullptr},
        {json(R"({"a":[1,2]})"), json{{"a", {1, 2}}}, nullptr},
        {json(" [1] "), json{1}, nullptr},
        {json("7"), json(7), nullptr},
        {json("null"), json(nullptr), nullptr},
        // One level only: text of a JSON string is no payload, whatever the string holds.
        {json(R"("{\"a\":1}")"), nullptr, "invalid JSON"},
        {json(R"("plain words")"), nullptr, "invalid JSON"},
        {json("hello"), nullptr, "invalid JSON"},
        {json(R"({"a":1)"), nullptr, "invalid JSON"},
        {json(std::string(300, '[')), nullptr, "JSON nested too deeply"},
        {json(""), nullptr, "invalid JSON"},
    };
    for (auto& c : cases) {
        const std::string text = c.payload.is_string() ? c.payload.get<std::string>() : c.payload.dump();
        json payload = c.payload;
        const std::uint64_t parses = boundedParsesOnThisThread();
        settlePayload(payload);
        EXPECT_LE(boundedParsesOnThisThread() - parses, 1u) << text;
        if (c.reason == nullptr) {
            EXPECT_EQ(payload, c.value) << text;
            EXPECT_FALSE(isUnparsedPayload(payload)) << text;
            continue;
        }
        ASSERT_TRUE(isUnparsedPayload(payload)) << text;
        EXPECT_EQ(unparsedPayloadError(payload), c.reason) << text;
        EXPECT_FALSE(payload.is_string()) << text;
        // Settled again, it stays as it is: nothing parses it twice.
        const std::uint64_t before = boundedParsesOnThisThread();
        settlePayload(payload);
        EXPECT_EQ(boundedParsesOnThisThread(), before) << text;
        EXPECT_TRUE(isUnparsedPayload(payload)) << text;
    }
    // The kept text is the one that came, or the string it held.
    json words = json(R"("plain words")");
    settlePayload(words);
    EXPECT_EQ(unparsedPayloadText(words), "plain words");
    json hello = "hello";
    settlePayload(hello);
    EXPECT_EQ(unparsedPayloadText(hello), "hello");
    EXPECT_FALSE(unparsedPayloadError(json("hello")).has_value());
    EXPECT_FALSE(isUnparsedPayload(json::binary({1, 2})));
}

TEST(SettledPayload, CountsTheTreeItLeaves) {
    std::size_t counted = 1;
    json value = json{{"a", 1}};
    settlePayload(value, &counted);
    EXPECT_EQ(counted, 0u) << "a value is not parsed";
    json text = "[{},{}]";
    settlePayload(text, &counted);
    EXPECT_EQ(counted, 3 * kJsonElementBytes);
    json bad = "[{}";
    settlePayload(bad, &counted);
    EXPECT_EQ(counted, kJsonElementBytes + 3) << "the kept text";
    // Given less than the cap (what the message's own parse left of it), a tree past that is refused.
    for (const std::size_t room : {3 * kJsonElementBytes, 3 * kJsonElementBytes - 1}) {
        json fits = "[{},{}]";
        settlePayload(fits, &counted, room);
        const bool parsed = room == 3 * kJsonElementBytes;
        EXPECT_EQ(unparsedPayloadError(fits), parsed ? std::nullopt : std::optional<std::string>("JSON too large"));
        EXPECT_EQ(counted, parsed ? 3 * kJsonElementBytes : kJsonElementBytes + 7) << room;
    }
}

}  // namespace
}  // namespace talmire::core
