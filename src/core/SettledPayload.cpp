/*
 * Settles a payload that arrived as JSON text into its parsed value. Text that does not parse
 * becomes a binary value whose subtype records the reason, and the size of the result is counted.
 * The helpers below recognise such binary values and give back their reason and original bytes.
 * Encoding and decoding share one reason table.
 */
#include "core/SettledPayload.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace talmire::core {

namespace {

// The binary subtype of an unparsed payload is its reason's place here, from 1.
constexpr std::array<std::string_view, 3> kReasons{"invalid JSON", "JSON nested too deeply", "JSON too large"};

// An unknown reason string maps to 1, the "invalid JSON" code, so every unparsed payload gets a
// subtype inside the table; for example "JSON too large" gives 3.
std::uint64_t reasonCode(std::string_view error) {
    for (std::size_t i = 0; i < kReasons.size(); ++i)
        if (kReasons[i] == error) return i + 1;
    return 1;
}

json unparsed(const std::string& text, std::string_view error) {
    return json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), reasonCode(error));
}

}  // namespace

void settlePayload(json& payload, std::size_t* treeBytes, std::size_t maxTreeBytes, json* keptText) {
    std::size_t counted = 0;
    if (payload.is_string()) {
        auto parsed = parseBoundedJson(payload.get_ref<const std::string&>(), &counted, maxTreeBytes);
        if (!parsed) {
            payload = unparsed(payload.get_ref<const std::string&>(), parsed.error());
        } else if (parsed->is_string()) {
            // A JSON string decoded from the text is stored as unparsed, so that no reader parses
            // it a second time.
            payload = unparsed(parsed->get_ref<const std::string&>(), kReasons[0]);
        } else {
            if (keptText != nullptr) *keptText = std::move(payload);
            payload = std::move(*parsed);
        }
    }
    // An unparsed payload counts the fixed element cost plus its byte length, replacing what the
    // parse counted; a non-string payload left as it is counts zero.
    if (isUnparsedPayload(payload)) counted = kJsonElementBytes + payload.get_binary().size();
    if (treeBytes != nullptr) *treeBytes = counted;
}

bool isUnparsedPayload(const json& payload) {
    // The subtype must lie in 1 to 3, so a binary value with no subtype or another subtype is not
    // taken for an unparsed payload.
    return payload.is_binary() && payload.get_binary().has_subtype() && payload.get_binary().subtype() >= 1 &&
           payload.get_binary().subtype() <= kReasons.size();
}

std::optional<std::string> unparsedPayloadError(const json& payload) {
    if (!isUnparsedPayload(payload)) return std::nullopt;
    return std::string(kReasons[payload.get_binary().subtype() - 1]);
}

std::string_view unparsedPayloadText(const json& payload) {
    if (!isUnparsedPayload(payload)) return {};
    const auto& bytes = payload.get_binary();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace talmire::core
