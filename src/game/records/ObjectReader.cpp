/*
 * Reads typed members out of JSON objects for record readers, keeping only the first error and
 * going on with defaults. Each read finds its member by scanning a small object or, for a larger
 * one, through a linear-probing hash table built on the first lookup and returned to a per-thread
 * pool when the reader is destroyed. Every failure goes through fail, which keeps the first
 * message and tells this thread's observer, if one is set. Payload helpers parse JSON text
 * payloads once, and pull "message" texts out, moving them when the caller hands the payload over.
 */
#include "game/records/ObjectReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "core/JsonValues.h"
#include "core/SettledPayload.h"

namespace talmire::game {

namespace {
// Being constinit, it needs no dynamic initialisation; being thread_local, each thread has its own
// observer and sees only its own readers' failures.
constinit thread_local ReadFailureObserver* readFailureObserver = nullptr;
}  // namespace

ReadFailureObserver* observeReadFailures(ReadFailureObserver* observer) {
    ReadFailureObserver* previous = readFailureObserver;
    readFailureObserver = observer;
    return previous;
}

ObjectReader::ObjectReader(const json& value, std::string_view context) : m_value(&value) {
    // The reader is still made: find then returns null for every key, so every read gives its
    // default while this error stays the first.
    if (!value.is_object()) fail(std::string(context) + " is not an object");
}

ObjectReader::~ObjectReader() {
    // Readers nest (a record's reader reads its members with readers of their own), so a few are kept.
    constexpr std::size_t kKeptTables = 8;
    // A reader that never built an index has no storage worth keeping.
    if (m_index.capacity() == 0) return;
    auto& spare = spareIndexes();
    if (spare.size() >= kKeptTables) return;
    m_index.clear();
    // Cleared but not shrunk, so the next large object reuses its capacity.
    spare.push_back(std::move(m_index));
}

std::vector<std::vector<ObjectReader::IndexSlot>>& ObjectReader::spareIndexes() {
    thread_local std::vector<std::vector<IndexSlot>> spare;
    return spare;
}

ObjectReader ObjectReader::takingFrom(json& value, std::string_view context) {
    // Built through the const constructor, so it gets the same object check; m_taken only marks
    // that takeString may move texts out.
    ObjectReader reader(std::as_const(value), context);
    reader.m_taken = &value;
    return reader;
}

const json* ObjectReader::find(const char* key) const {
    // Objects of up to this many members are scanned: a scan that compares lengths first costs
    // less than the member map's ordered compares, and most records the server sends are small.
    constexpr std::size_t kScannedMembers = 8;
    // Guards readers whose value failed the constructor's object check.
    if (!m_value->is_object()) return nullptr;
    const std::string_view name(key);
    const auto& members = m_value->get_ref<const json::object_t&>();
    const json* found = nullptr;
    if (members.size() <= kScannedMembers) {
        for (const auto& [memberName, member] : members) {
            // Lengths are compared first, so most non-matching names are rejected without reading
            // their bytes.
            if (memberName.size() == name.size() && std::equal(name.begin(), name.end(), memberName.begin())) {
                found = &member;
                break;
            }
        }
    } else {
        found = findIndexed(name);
    }
    // A member holding null counts as missing, so every read gives its default for it.
    return found == nullptr || found->is_null() ? nullptr : found;
}

namespace {

// A hash of every byte of a member name, eight at a time, from a start drawn once per process:
// names the server chooses can neither pile into one probe chain by sharing their length and
// ends nor be worked out in advance to meet in one hash.
std::size_t nameHash(std::string_view name) {
    constexpr std::uint64_t kMix = 0xFF51AFD7ED558CCDull;
    const auto mix = [](std::uint64_t hash, std::uint64_t word) {
        hash = (hash ^ word) * kMix;
        return hash ^ (hash >> 32);
    };
    // Built from two draws of random_device on the first call; function-local static
    // initialisation is done once even across threads.
    static const std::uint64_t seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    // The length is mixed into the start: "ab" and "ab" followed by a zero byte end in the same
    // padded last word, but start apart.
    std::uint64_t hash = seed ^ (name.size() * 0x9E3779B97F4A7C15ull);
    const char* at = name.data();
    std::size_t left = name.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        hash = mix(hash, word);
    }
    // A tail of one to seven bytes is zero-padded into one last word.
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, left);
        hash = mix(hash, word);
    }
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

}  // namespace

const json* ObjectReader::findIndexed(std::string_view name) const {
    const auto& members = m_value->get_ref<const json::object_t&>();
    const auto hashOf = nameHash;
    // Built once per reader. With 40 members the slots go 16, 32, 64, 128, stopping at 128, the
    // first power of two at least 80.
    if (m_index.empty()) {
        // A power of two at least twice the members, so that probes stay short.
        std::size_t slots = 16;
        while (slots < 2 * members.size()) slots *= 2;
        // A spare table from a finished reader is reused so that its allocation is not repeated;
        // assign then sizes and clears it.
        if (auto& spare = spareIndexes(); !spare.empty()) {
            m_index = std::move(spare.back());
            spare.pop_back();
        }
        m_index.assign(slots, IndexSlot{});
        for (const auto& member : members) {
            const std::size_t hash = hashOf(member.first);
            // slots is a power of two, so the mask keeps the low bits as the start slot.
            std::size_t at = hash & (slots - 1);
            // Linear probing: each occupied slot passed over counts in m_probes.
            for (; m_index[at].member != nullptr; at = (at + 1) & (slots - 1)) ++m_probes;
            m_index[at] = {hash, &member};
        }
    }
    const std::size_t mask = m_index.size() - 1;
    const std::size_t hash = hashOf(name);
    // At most half the slots are filled, so an empty slot always ends the probe.
    for (std::size_t at = hash & mask; m_index[at].member != nullptr; at = (at + 1) & mask) {
        ++m_probes;
        // The stored full hash is compared before the name, so most passed slots cost no string
        // compare.
        if (m_index[at].hash == hash && m_index[at].member->first == name) return &m_index[at].member->second;
    }
    return nullptr;
}

void ObjectReader::fail(std::string error) {
    // Only the first error is kept, and the observer is told of it only once per reader.
    if (m_error) return;
    if (readFailureObserver != nullptr) readFailureObserver->failed(error);
    m_error = std::move(error);
}

void ObjectReader::take(std::string& destination, ReadResult<std::string> result, std::string fallback) {
    if (result) {
        destination = std::move(*result);
    } else {
        fail(std::move(result.error()));
        destination = std::move(fallback);
    }
}

// The value readers below treat a null member as a wrong type; the object reader never hands them one.
bool ObjectReader::optionalBool(const char* key) {
    const json* field = findOrDefault(key);
    if (field == nullptr) return false;
    auto result = core::readBoolValue(*field, key);
    if (!result) {
        fail(std::move(result.error()));
        return false;
    }
    return *result;
}

std::int64_t ObjectReader::optionalInt(const char* key, std::int64_t fallback) {
    const json* field = findOrDefault(key);
    if (field == nullptr) return fallback;
    auto result = core::readIntValue(*field, key);
    if (!result) {
        fail(std::move(result.error()));
        return fallback;
    }
    return *result;
}

std::int32_t ObjectReader::optionalInt32(const char* key, std::int32_t fallback) {
    // Example: a member of 3000000000 gives 2147483647.
    return saturateInt32(optionalInt(key, fallback));
}

double ObjectReader::optionalNumber(const char* key, double fallback) {
    const json* field = findOrDefault(key);
    if (field == nullptr) return fallback;
    // An integer member converts to double here as well.
    if (field->is_number()) return field->get<double>();  // the common case, without the general read's result
    auto result = core::readDoubleValue(*field, key);
    if (!result) {
        fail(std::move(result.error()));
        return fallback;
    }
    return *result;
}

std::optional<std::int64_t> ObjectReader::presentInt(const char* key) {
    if (find(key) == nullptr) return std::nullopt;
    // find already saw a value, so the fallback 0 is given only when the member has the wrong
    // type, which records that error.
    return optionalInt(key, 0);
}

std::optional<double> ObjectReader::presentNumber(const char* key) {
    if (find(key) == nullptr) return std::nullopt;
    return optionalNumber(key, 0.0);
}

double ObjectReader::optionalNumberWithin(const char* key, double fallback, double limit) {
    const double value = optionalNumber(key, fallback);
    // Example: with limit 1e7, a member of 2e7 records the range error and gives the fallback.
    return checkWithin(key, value, limit) ? value : fallback;
}

std::optional<double> ObjectReader::presentNumberWithin(const char* key, double limit) {
    std::optional<double> value = presentNumber(key);
    if (value && !checkWithin(key, *value, limit)) return std::nullopt;
    return value;
}

bool ObjectReader::checkWithin(const char* key, double value, double limit) {
    if (isWithin(value, limit)) return true;
    // The flag follows the kept error only when this error is the first, since fail drops later
    // ones.
    if (!m_error) m_errorIsRange = true;
    fail(std::string("field '") + key + "' is out of range");
    return false;
}

void ObjectReader::noteNested(const ObjectReader& inner, std::string_view key) {
    if (!inner.hasError()) return;
    // Takes the inner reader's kind only when this is the first error, matching the message fail
    // keeps.
    if (!m_error) m_errorIsRange = inner.errorIsRange();
    fail(std::string(key) + ": " + inner.error());
}

std::string ObjectReader::optionalString(const char* key) {
    const json* field = findOrDefault(key);
    if (field == nullptr) return {};
    // Most members are texts: copied straight, without the general read's result and fallback.
    if (field->is_string()) return field->get_ref<const std::string&>();
    std::string text;
    // A member of the wrong type records its error through take and gives an empty text.
    take(text, core::readStringValue(*field, key), std::string());
    return text;
}

namespace {

// The text of a string member of a value its caller handed over, moved out; the member is left empty.
std::string moveText(json& member) {
    // The moved-from string is cleared so that the member is left empty rather than in a
    // moved-from state.
    std::string& text = member.get_ref<std::string&>();
    std::string moved = std::move(text);
    text.clear();
    return moved;
}

}  // namespace

std::string ObjectReader::takeString(const char* key) {
    // A plain reader copies, as optionalString does.
    if (m_taken == nullptr) return optionalString(key);
    const json* field = findOrDefault(key);
    if (field == nullptr) return {};
    // A member of the wrong type is handed to optionalString, which records the error.
    if (!field->is_string()) return optionalString(key);
    // The member lies inside the value handed over, which is not const.
    return moveText(*const_cast<json*>(field));
}

std::string ObjectReader::requireString(const char* key) {
    std::string text = optionalString(key);
    // A present but empty text counts as missing; after a wrong-type error, this one is dropped as
    // not the first.
    if (text.empty()) fail(std::string("missing '") + key + "'");
    return text;
}

ReadResult<json> readPayloadJson(const json& payload) {
    // Only this one level of text is parsed.
    if (payload.is_string()) return core::parseBoundedJson(payload.get_ref<const std::string&>());
    if (auto error = core::unparsedPayloadError(payload)) return std::unexpected(std::move(*error));
    return payload;
}

bool isPayloadText(const json& payload) { return payload.is_string() || core::isUnparsedPayload(payload); }

PayloadJson::PayloadJson(const json& payload) {
    if (!isPayloadText(payload)) {
        // A payload that is already a value is read where it lies, without a copy.
        m_value = &payload;
        return;
    }
    auto parsed = readPayloadJson(payload);
    if (!parsed) {
        m_error = std::move(parsed.error());
        return;
    }
    m_parsed = std::move(*parsed);
    // m_value points into this object itself, so it must not be copied or moved.
    m_value = &m_parsed;
}

std::optional<std::string> readOptionalMessage(const json& payload) {
    const PayloadJson value(payload);
    if (!value || !value->is_object()) return std::nullopt;
    const auto it = value->find("message");
    // A null message is the same as none.
    if (it == value->end() || it->is_null()) return std::nullopt;
    auto text = core::readStringField(*value, "message", std::string());
    // A message of the wrong type or an empty one gives none.
    if (!text || text->empty()) return std::nullopt;
    return std::move(*text);
}

std::optional<std::string> takeOptionalMessage(json& payload) {
    // A payload that is not an object may be JSON text; the read path parses it.
    if (!payload.is_object()) return readOptionalMessage(payload);
    const auto it = payload.find("message");
    // A missing or non-string message is left to the read path, which gives none for it.
    if (it == payload.end() || !it->is_string()) return readOptionalMessage(payload);
    // An empty text gives none and is left in place.
    if (it->get_ref<const std::string&>().empty()) return std::nullopt;
    return moveText(*it);
}

std::int32_t saturateInt32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

ReadResult<const json*> singlePayloadObject(const json& payload, const std::string& context) {
    // Only the first element is given; any others are ignored.
    if (!payload.is_array() || payload.empty()) return std::unexpected(context + " is not a non-empty array");
    return &payload.front();
}

}  // namespace talmire::game
