/*
 * Tests the socket.io decoding and encoding helpers without a transport. The helpers are
 * socketUrl, handleEnginePacket with its frame kinds, fields and error texts, the string-event
 * fast path parseStringEvent, the JSON string scanner scanJsonString, the outgoing packet
 * builders, and GameConnection::decodeFrame with its shared tree cap and payload reuse. Most tests
 * are tables run one call per case, comparing the decoded value or the exact error text. The last
 * test replays stored inputs from the test data folder through both decoders, and through
 * compactJson when they decode.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/SettledPayload.h"
#include "net/GameConnection.h"
#include "net/SocketIoClient.h"
#include "ZerosText.h"

namespace talmire::net {
namespace {

TEST(SocketIoDecoding, SocketUrl) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://127.0.0.1:8080", "ws://127.0.0.1:8080/socket.io/?EIO=4&transport=websocket"},
        {"https://game.example///", "wss://game.example/socket.io/?EIO=4&transport=websocket"},
        {"HTTPS://game.example", "HTTPS://game.example/socket.io/?EIO=4&transport=websocket"},
        {"ws://h/", "ws://h/socket.io/?EIO=4&transport=websocket"},
        {"", "/socket.io/?EIO=4&transport=websocket"},
    };
    // Only lowercase http and https become ws and wss. Other schemes, including uppercase ones,
    // pass through unchanged. Trailing slashes collapse to one, and an empty base yields just the
    // path.
    for (const auto& c : cases) EXPECT_EQ(SocketIoClient::socketUrl(c.in), c.out) << c.in;
}

TEST(SocketIoDecoding, ErrorTexts) {
    // Three hundred nested arrays inside the event are well-formed JSON but go past the decoder's
    // depth limit, which has an error text of its own.
    const std::string deep = "42[\"x\"," + std::string(300, '[') + std::string(300, ']') + "]";
    struct Case {
        std::string frame;
        const char* error;
    } cases[] = {
        {"", "empty frame"},
        {"5", "unsupported engine.io packet type"},
        {"x", "unsupported engine.io packet type"},
        {"0", "invalid JSON"},
        {R"(0{"pingInterval":"x"})", "malformed open packet"},
        {R"(0{"sid":[]})", "malformed open packet"},
        {R"(0{"pingTimeout":1e300})", "malformed open packet"},
        {"4", "socket.io packet without a type"},
        {"40{", "invalid JSON"},
        {"42", "invalid JSON"},
        {"42{}", "socket.io event is not [\"name\", ...]"},
        {"42[]", "socket.io event is not [\"name\", ...]"},
        {"42[1]", "socket.io event is not [\"name\", ...]"},
        {"43[]", "unsupported socket.io packet type"},
        {"45[]", "unsupported socket.io packet type"},
        {"46[]", "unsupported socket.io packet type"},
        {"4x", "unsupported socket.io packet type"},
        {"42/chat,[\"a\"]", "invalid JSON"},
        {"4212[\"a\"]", "invalid JSON"},
        // Bad strings that the fast path refuses must fail in the general path as well.
        {"42[\"a\",\"\\ud800\"]", "invalid JSON"},
        {"42[\"a\",\"\\udc00\"]", "invalid JSON"},
        {"42[\"a\",\"\xc0\xaf\"]", "invalid JSON"},
        {"42[\"a\",\"\xed\xa0\x80\"]", "invalid JSON"},
        {"42[\"a\",\"\xf4\x90\x80\x80\"]", "invalid JSON"},
        {"42[\"a\",\"\x01\"]", "invalid JSON"},
        {deep, "JSON nested too deeply"},
    };
    // Each frame is refused with its exact reason. A namespace or an ack id after 42 is reported
    // as invalid JSON rather than as an unsupported form, and a pingTimeout too large for an
    // integer makes the open packet malformed.
    for (const auto& c : cases) {
        auto decoded = SocketIoClient::handleEnginePacket(c.frame);
        ASSERT_FALSE(decoded.has_value()) << c.frame;
        EXPECT_EQ(decoded.error(), c.error) << c.frame;
    }
}

TEST(SocketIoDecoding, PacketKinds) {
    struct Case {
        const char* frame;
        FrameKind kind;
    } cases[] = {
        {"1", FrameKind::EngineClose},
        {"2", FrameKind::Ping},
        {"3", FrameKind::Pong},
        {"6", FrameKind::Noop},
        {"40", FrameKind::Connect},
        {"40{\"sid\":\"s\"}", FrameKind::Connect},
        {"40{\"sid\":7}", FrameKind::Connect},
        {"41", FrameKind::Disconnect},
        {"41garbage", FrameKind::Disconnect},
        {"44", FrameKind::ConnectError},
        {"44{not json", FrameKind::ConnectError},
    };
    // Anything after 41 is ignored. 44 with unparsable data still decodes as ConnectError, with
    // null data. 40 accepts a sid that is not a string.
    for (const auto& c : cases) {
        auto decoded = SocketIoClient::handleEnginePacket(c.frame);
        ASSERT_TRUE(decoded.has_value()) << c.frame << ": " << decoded.error();
        EXPECT_EQ(decoded->kind, c.kind) << c.frame;
    }
    EXPECT_EQ(SocketIoClient::handleEnginePacket("40{\"sid\":\"s\"}")->sid, "s");
    EXPECT_TRUE(SocketIoClient::handleEnginePacket("44{not json")->data.is_null());
    EXPECT_EQ(SocketIoClient::handleEnginePacket("44{\"message\":\"no\"}")->data, json({{"message", "no"}}));

    // The open packet's sid and both ping values are read as given, before the client clamps them.
    auto open = SocketIoClient::handleEnginePacket(R"(0{"sid":"a","pingInterval":25000,"pingTimeout":20000})");
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->kind, FrameKind::EngineOpen);
    EXPECT_EQ(open->sid, "a");
    EXPECT_EQ(open->pingInterval, 25000);
    EXPECT_EQ(open->pingTimeout, 20000);
}

TEST(SocketIoDecoding, EventsThroughBothPaths) {
    struct Case {
        const char* frame;
        const char* name;
        json data;
        json extra;
        bool fastPath;
    } cases[] = {
        {R"(42["chat","hi"])", "chat", "hi", nullptr, true},
        {R"(42[ "chat","hi"])", "chat", "hi", nullptr, false},
        {R"(42["chat","hi",1])", "chat", "hi", 1, false},
        {R"(42["chat","hi",1,2])", "chat", "hi", 1, false},
        {R"(42["chat"])", "chat", nullptr, nullptr, false},
        {R"(42["chat",{"a":[1,2]}])", "chat", json({{"a", {1, 2}}}), nullptr, false},
        {R"(42["chat", "hi"])", "chat", "hi", nullptr, false},
        {R"(42["chat","hi"] )", "chat", "hi", nullptr, false},
        {R"(42["\u00e9","\ud83d\ude00\/\"\\\b\f\n\r\t"])", "\xc3\xa9", "\xf0\x9f\x98\x80/\"\\\b\f\n\r\t", nullptr, true},
        {"42[\"\xe2\x82\xac\",\"\xf0\x9f\x98\x80\"]", "\xe2\x82\xac", "\xf0\x9f\x98\x80", nullptr, true},
        {R"(42["a","\u0041\u00FF"])", "a", "A\xc3\xbf", nullptr, true},
    };
    // Every case decodes the same way through handleEnginePacket. fastPath says whether
    // parseStringEvent alone accepts the frame. It does so only for exactly 42, a name string and
    // one data string, with no spaces and no further elements, and it still decodes escapes.
    for (const auto& c : cases) {
        auto decoded = SocketIoClient::handleEnginePacket(c.frame);
        ASSERT_TRUE(decoded.has_value()) << c.frame << ": " << decoded.error();
        EXPECT_EQ(decoded->kind, FrameKind::Event) << c.frame;
        EXPECT_EQ(decoded->name, c.name) << c.frame;
        EXPECT_EQ(decoded->data, c.data) << c.frame;
        EXPECT_EQ(decoded->extra, c.extra) << c.frame;
        DecodedFrame fast;
        EXPECT_EQ(parseStringEvent(c.frame, fast), c.fastPath) << c.frame;
    }
}

TEST(SocketIoDecoding, ScanJsonStringRefusesBadStrings) {
    const char* bad[] = {
        "\"abc",            // unterminated
        "abc\"",            // no opening quote
        "\"a\tb\"",         // raw control character
        "\"\\x\"",          // unknown escape
        "\"\\u12\"",        // short \u
        "\"\\u12G4\"",      // bad hex digit
        "\"\\ud800\"",      // high surrogate alone
        "\"\\ud800\\u0041\"",  // high surrogate with a non-low partner
        "\"\\udc00\"",      // low surrogate alone
        "\"\\",             // escape at the end
        "\"\x80\"",         // stray continuation byte
        "\"\xc1\xbf\"",     // overlong two-byte
        "\"\xe0\x9f\xbf\"", // overlong three-byte
        "\"\xf0\x8f\xbf\xbf\"",  // overlong four-byte
        "\"\xed\xb0\x80\"", // encoded surrogate
        "\"\xf4\x90\x80\x80\"",  // above U+10FFFF
        "\"\xf5\x80\x80\x80\"",  // bad lead
        "\"\xc3\"",         // cut short before the quote
        "\"\xe2\x82",       // cut short at the end
        "\"\xc3\x28\"",     // bad continuation
    };
    // Each bad string makes scanJsonString return npos.
    for (const char* text : bad) {
        std::string out;
        EXPECT_EQ(scanJsonString(text, 0, out), std::string::npos) << text;
    }
    std::string out;
    // Starting at the given index, scanJsonString returns the index just past the closing quote
    // and writes the unescaped text to out. Here the quote at 1 closes at 4, so it returns 5.
    EXPECT_EQ(scanJsonString("x\"ab\"y", 1, out), 5u);
    EXPECT_EQ(out, "ab");
    // An escaped surrogate pair in uppercase hex is joined into one code point, and the return of
    // 14 is the whole input length.
    EXPECT_EQ(scanJsonString("\"\\uD83D\\uDE00\"", 0, out), 14u);
    EXPECT_EQ(out, "\xf0\x9f\x98\x80");
    // Raw multibyte text passes through unchanged, and the return of 9 is the whole input.
    EXPECT_EQ(scanJsonString("\"\xf4\x8f\xbf\xbf\xef\xbf\xbf\"", 0, out), 9u);
    // A start past the end of the text returns npos.
    EXPECT_EQ(scanJsonString("\"\"", 5, out), std::string::npos);
}

TEST(SocketIoDecoding, FastPathRefusesNearMisses) {
    const char* frames[] = {
        R"(42)", R"(42{"a","b"})", R"(42["a"])", R"(42["a",1])", R"(42["a","b",])",
        R"(42["a","b"]x)", R"(42["a" ,"b"])", R"(42["a","b")", R"(42["a","b","c"])",
    };
    // Each near miss lacks something the fast path requires: a string as the second element,
    // exactly two elements, no space and no trailing text.
    for (const char* frame : frames) {
        DecodedFrame out;
        EXPECT_FALSE(parseStringEvent(frame, out)) << frame;
    }
}

TEST(SocketIoDecoding, OutgoingPackets) {
    EXPECT_EQ(socketIoConnectPacket("0.8.2"), R"(40{"client_version":"0.8.2"})");
    EXPECT_EQ(socketIoDisconnectPacket(), "41");
    EXPECT_EQ(socketIoEventPacket("requestWorldState", "Zones"), R"(42["requestWorldState","Zones"])");
    // Event packets sort object keys and replace invalid bytes instead of refusing them, in the
    // event name as well.
    EXPECT_EQ(socketIoEventPacket("say", json{{"text", "h\xc3\xa9 \xff"}, {"n", {1, 2}}}),
              "42[\"say\",{\"n\":[1,2],\"text\":\"h\xc3\xa9 \xef\xbf\xbd\"}]");
    EXPECT_EQ(socketIoEventPacket("bad\xfe", nullptr), "42[\"bad\xef\xbf\xbd\",null]");
}

TEST(SocketIoDecoding, LargeFramesDecode) {
    std::string big = "42[\"bulk\",[";
    // Two hundred thousand elements and, below, an 8 MiB string both decode. Neither an element
    // count nor a text length of that size hits a limit on its own.
    for (int i = 0; i < 200000; ++i) big += i ? ",\"item\"" : "\"item\"";
    big += "]]";
    auto decoded = SocketIoClient::handleEnginePacket(big);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->data.size(), 200000u);

    const std::string longText = "42[\"bulk\",\"" + std::string(8 << 20, 'x') + "\"]";
    decoded = SocketIoClient::handleEnginePacket(longText);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->data.get_ref<const std::string&>().size(), 8u << 20);
}

// A frame whose payload is JSON text is one message: its own parse and the payload's tree count
// within one cap together, however the frame's bytes are split between the text and the rest
// (here the extra). Zeros fill the trees.
TEST(SocketIoDecoding, ASettledPayloadGetsWhatTheFramesParseLeftOfTheCap) {
    constexpr std::size_t kElement = core::kJsonElementBytes;
    const std::string name = "resultFlood";
    // The extra takes six tenths of the cap's elements. A payload of the same size fits under the
    // cap alone but not beside the extra.
    constexpr std::size_t kExtraZeros = core::kMaxJsonTreeBytes / kElement * 6 / 10;
    // The frame's array, its name and its extra; what is left of the cap is the payload's.
    const std::size_t rest = 2 * kElement + name.size() + (kExtraZeros + 1) * kElement;
    // This is the element count left after rest, minus one element for the payload's own array. A
    // payload this size brings treeBytes exactly to the cap.
    const std::size_t fillsWhatIsLeft = (core::kMaxJsonTreeBytes - rest) / kElement - 1;  // with its array
    struct Case {
        const char* what;
        std::size_t payloadZeros;
        bool parses;
    } cases[] = {
        {"a payload under the cap alone, past it beside the extra", kExtraZeros, false},
        {"a payload that fits beside the extra", kExtraZeros / 2, true},
        {"a payload that fills what the extra left", fillsWhatIsLeft, true},
        {"one value past it", fillsWhatIsLeft + 1, false},
    };
    const std::string extraText = testing::zerosText(kExtraZeros);
    for (const Case& c : cases) {
        const std::string payloadText = testing::zerosText(c.payloadZeros);
        const std::string frame = "42[\"" + name + "\",\"" + payloadText + "\"," + extraText + "]";
        DecodedFrame decoded;
        ASSERT_TRUE(GameConnection::decodeFrame(frame, decoded).has_value()) << c.what;
        EXPECT_LE(decoded.treeBytes, core::kMaxJsonTreeBytes) << c.what;
        if (c.parses) {
            ASSERT_TRUE(decoded.data.is_array()) << c.what;
            EXPECT_EQ(decoded.data.size(), c.payloadZeros) << c.what;
            // A parsed payload costs one element per zero plus one for its array, on top of rest.
            EXPECT_EQ(decoded.treeBytes, rest + (c.payloadZeros + 1) * kElement) << c.what;
        } else {
            EXPECT_EQ(core::unparsedPayloadError(decoded.data), "JSON too large") << c.what;
            // A refused payload stays as its text, costing one element plus the text's bytes, so
            // treeBytes remains under the cap.
            EXPECT_EQ(decoded.treeBytes, rest + kElement + payloadText.size()) << c.what << ": the text as it came";
        }
    }
}

TEST(SocketIoDecoding, EventAfterEventThroughOneFrameGivesEachItsOwnPayload) {
    // The connection decodes every event into one frame and the client swaps each payload out; a
    // small text is kept for the next event to be scanned into, a large one is let go.
    std::string large = "[0";
    // The large text holds 2501 numbers. It parses, but it is too big to be kept as spare text.
    for (int i = 0; i < 2500; ++i) large += ",1";
    large += "]";
    const struct Case {
        std::string text;
        json payload;  // what the event gets; null: the text as unparsed "invalid JSON"
        bool kept;
    } cases[] = {
        {R"({"character_id":"a long enough character name","x":1})",
         {{"character_id", "a long enough character name"}, {"x", 1}}, true},
        {"[1,2]", {1, 2}, true},
        {R"("only text")", nullptr, false},
        {large, json::parse(large), false},
        {R"({"y":2})", {{"y", 2}}, true},
        {R"({"character_id":"b"})", {{"character_id", "b"}}, true},
    };
    DecodedFrame frame;
    json handed;
    for (const Case& c : cases) {
        // Each payload is sent as a JSON string, so decodeFrame parses that string's contents as
        // the event's payload.
        ASSERT_TRUE(GameConnection::decodeFrame(socketIoEventPacket("result", json(c.text)), frame).has_value()) << c.text;
        // Swapping data out, as the client does, leaves in the frame whatever handed held before,
        // ready for the next decode.
        handed.swap(frame.data);
        if (c.payload.is_null()) {
            EXPECT_EQ(core::unparsedPayloadError(handed), "invalid JSON") << c.text;
        } else {
            EXPECT_EQ(handed, c.payload) << c.text;
        }
        // Spare text is kept only after a small text that parsed. The plain string, which is
        // reported as invalid JSON, and the large text leave none.
        EXPECT_EQ(frame.spareText.is_string(), c.kept) << c.text;
    }
}

// Inputs the fuzz target once failed on (and its seeds) must decode without harm forever.
TEST(SocketIoDecoding, KeptFuzzCasesReplay) {
    const std::filesystem::path folder = std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" / "net_socketio_fuzz";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        auto decoded = SocketIoClient::handleEnginePacket(bytes.str());
        // Decoded data also goes through compactJson, so serializing what was decoded is exercised
        // too.
        if (decoded) (void)compactJson(decoded->data);
        DecodedFrame settled;
        // The same bytes also go through decodeFrame, whose payload handling differs from
        // handleEnginePacket's.
        if (GameConnection::decodeFrame(bytes.str(), settled)) (void)compactJson(settled.data);
        ++replayed;
    }
    // Without this check, an empty folder would pass with nothing replayed.
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace talmire::net
