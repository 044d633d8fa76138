#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace talmire::core {

using json = nlohmann::json;

// Strict parse that never throws; any malformed text gives "invalid JSON".
std::expected<json, std::string> parseJson(std::string_view text);

// Values nested deeper than this are refused before parsing: nothing we read nests that far,
// and a deeper value would make every recursive copy or dump of it a stack risk.
inline constexpr int kMaxJsonDepth = 256;

// What a parsed tree is counted to take: kJsonElementBytes for each value and each object
// member, plus the bytes of its texts and member names. The fixed cost stands for the value, the
// node or slot holding it and its allocation, so that a text of many small values (`[{},{},...]`,
// about 21 times its length as a tree) counts what its tree takes, not its length.
inline constexpr std::size_t kJsonElementBytes = 64;
// A text whose tree would count more than this is refused while it is built.
inline constexpr std::size_t kMaxJsonTreeBytes = 64u << 20;

// parseJson for text from a peer, the one parse every peer's text goes through: text nested
// deeper than kMaxJsonDepth gives "JSON nested too deeply", and text whose tree would count more
// than `maxTreeBytes` (never more than kMaxJsonTreeBytes) gives "JSON too large", both without
// building the rest of the tree. A parse of text that came inside another parsed tree is given
// what that tree left of the cap, so that one message counts within one cap. `treeBytes`, when
// given, receives the counted size of the tree built.
std::expected<json, std::string> parseBoundedJson(std::string_view text, std::size_t* treeBytes = nullptr,
                                                  std::size_t maxTreeBytes = kMaxJsonTreeBytes);

// How many times this thread has called parseBoundedJson: lets a test see which thread parses.
std::uint64_t boundedParsesOnThisThread();

// The member `name` when `value` is an object that has it, else null.
const json* findField(const json& value, const char* name);

std::string wrongTypeError(const char* name);

// The lenient member readers every record reader is built on: a missing member (or a value
// that is not an object) gives the fallback; a member of a type that cannot be read as the
// target, or a number outside the target's range, gives wrongTypeError(name).
std::expected<bool, std::string> readBoolField(const json& object, const char* name, bool fallback);
std::expected<std::int64_t, std::string> readIntField(const json& object, const char* name,
                                                      std::int64_t fallback);
std::expected<double, std::string> readDoubleField(const json& object, const char* name, double fallback);
std::expected<std::string, std::string> readStringField(const json& object, const char* name,
                                                        std::string fallback);

// Told of each member a lenient reader of this thread gave its default for because the object
// lacks it (a member present as null is not absent; a look for a member that may or may not be
// there is not a default). Only the protocol tests watch: with no observer set, the readers pay
// one thread-local load on a missing member.
class AbsentFieldObserver {
public:
    virtual ~AbsentFieldObserver() = default;
    virtual void absent(const json& object, const char* name) = 0;
};

namespace detail {
extern constinit thread_local AbsentFieldObserver* absentFieldObserver;
}

// Sets this thread's observer (null for none) and returns the one it replaces.
AbsentFieldObserver* observeAbsentFields(AbsentFieldObserver* observer);

void tellAbsentField(const json& object, const char* name);

// Called by a reader that gives a default because it found no member `name`: the observer hears
// of it when `object` is an object without that member (null members are not absent).
inline void noteDefaultedField(const json& object, const char* name) {
    if (detail::absentFieldObserver != nullptr) tellAbsentField(object, name);
}

}  // namespace talmire::core
