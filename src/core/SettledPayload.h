#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/JsonFields.h"

namespace talmire::core {

// A result payload may come as a JSON value or as its JSON text inside a JSON string. It is
// settled once, where the message is decoded, so that no reader parses it again: text is parsed
// (parseBoundedJson, one level only) and replaced by its value. Text that does not parse becomes
// an unparsed payload: the text as it came, with the parser's reason; so does text that holds a
// JSON string, which no result reads: the string, as "invalid JSON", since a reader that took it
// for text would parse it again. Any other payload is left as it is. `treeBytes`, when given,
// receives the counted size of what the payload became (see kJsonElementBytes); text whose tree
// would count more than `maxTreeBytes` (what the message's own parse left of the cap) is
// unparsed as "JSON too large". `keptText`, when given, receives the text that a parsed tree
// replaced instead of it being freed, for the caller to reuse.
void settlePayload(json& payload, std::size_t* treeBytes = nullptr, std::size_t maxTreeBytes = kMaxJsonTreeBytes,
                   json* keptText = nullptr);

// An unparsed payload is a binary value, which no JSON text parses to, so that no reader takes
// it for a value of its own or for text still to be parsed.
bool isUnparsedPayload(const json& payload);
// Why the payload did not parse, or nothing when it is not an unparsed payload.
std::optional<std::string> unparsedPayloadError(const json& payload);
// The text it came as; empty when it is not an unparsed payload. Valid while the payload is.
std::string_view unparsedPayloadText(const json& payload);

}  // namespace talmire::core
