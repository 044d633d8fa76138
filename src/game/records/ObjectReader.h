#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/JsonFields.h"
#include "game/records/ReadResult.h"

namespace talmire::game {

using json = core::json;

struct InventoryItem;

// The farthest from the origin a place in the world may lie, in world pixels. Far beyond any zone,
// and far enough inside the int range that drawing arithmetic on it cannot overflow.
inline constexpr double kMaxWorldCoordinate = 1e7;

// The farthest from 0 a size, offset, radius, rate, time or angle of something drawn may lie: far
// beyond any real sprite sheet or emitter, and small enough that its sums and products with a
// place in the world stay finite.
inline constexpr double kMaxSpriteMeasure = 1e6;

// Whether a number read from the server is finite and lies within `limit` of 0 either way.
inline bool isWithin(double value, double limit) { return std::fabs(value) <= limit; }

// Any record reader: one JSON value in, the record or its first error out. Every record reader
// has this shape, so each of them can read the elements of an array.
template <class T>
using ElementReader = ReadResult<T> (*)(const json& value);

// Told of the first error of each object reader of this thread that fails. Only the protocol tests
// watch: with no observer set, a failing reader pays one thread-local load.
class ReadFailureObserver {
public:
    virtual ~ReadFailureObserver() = default;
    virtual void failed(const std::string& error) = 0;
};

// Sets this thread's observer (null for none) and returns the one it replaces.
ReadFailureObserver* observeReadFailures(ReadFailureObserver* observer);

// Reads the members of one JSON object. A missing member and a null member are the same case and
// give the read's default; a member of a kind the read cannot take records
// "field '<key>' has the wrong type" and gives the default. Only the first error recorded counts;
// reading goes on after it with defaults. The value must outlive the reader; it is never copied.
class ObjectReader {
public:
    ObjectReader(const json& value, std::string_view context);
    ObjectReader(json&& value, std::string_view context) = delete;  // it would dangle
    ObjectReader(ObjectReader&&) = default;
    ObjectReader& operator=(ObjectReader&&) = default;
    ~ObjectReader();
    // A reader of a value its caller hands over: takeString moves texts out of it instead of
    // copying them. The value must outlive the reader.
    static ObjectReader takingFrom(json& value, std::string_view context);

    const json& value() const { return *m_value; }

    // The member's value, or null when the value is not an object, lacks the key or holds null.
    const json* find(const char* key) const;
    // As find, for a read that gives its default when the member is missing.
    const json* findOrDefault(const char* key) const {
        const json* field = find(key);
        if (field == nullptr) core::noteDefaultedField(*m_value, key);
        return field;
    }

    void fail(std::string error);

    // Records "<key>: <inner error>" when the nested read failed.
    template <class T>
    void noteError(const ReadResult<T>& result, std::string_view key) {
        if (!result.has_value()) fail(std::string(key) + ": " + result.error());
    }

    void take(std::string& destination, ReadResult<std::string> result, std::string fallback);

    bool optionalBool(const char* key);
    std::int64_t optionalInt(const char* key, std::int64_t fallback);
    // As optionalInt, saturated to the int32 range.
    std::int32_t optionalInt32(const char* key, std::int32_t fallback);
    double optionalNumber(const char* key, double fallback);
    // As optionalInt and optionalNumber, but a missing or null member gives none.
    std::optional<std::int64_t> presentInt(const char* key);
    std::optional<double> presentNumber(const char* key);
    // As optionalNumber, but a value that is not within `limit` (isWithin) records
    // "field '<key>' is out of range" and gives the fallback.
    double optionalNumberWithin(const char* key, double fallback, double limit);
    // As presentNumber, with the range check of optionalNumberWithin; a value out of range gives none.
    std::optional<double> presentNumberWithin(const char* key, double limit);
    // optionalNumberWithin for a place in the world.
    double optionalPosition(const char* key, double fallback) {
        return optionalNumberWithin(key, fallback, kMaxWorldCoordinate);
    }
    // Records the out-of-range error of `key` when `value`, read by other means, is not within
    // `limit`; returns whether it is.
    bool checkWithin(const char* key, double value, double limit);
    std::string optionalString(const char* key);
    // As optionalString; a reader made by takingFrom moves a text member out of its value (the
    // member is left empty) where this one copies it. For the long texts a record keeps.
    std::string takeString(const char* key);
    // As optionalString; an empty text records "missing '<key>'".
    std::string requireString(const char* key);

    // A missing or null member gives an empty list; a failing list records
    // "<key>: <key>[<index>]: <error>" or "<key>: <key> is not an array" and gives an empty list.
    template <class Reader>
    auto optionalArray(const char* key, Reader&& read);
    // optionalArray with the inventory entry reader; defined beside that reader.
    std::vector<InventoryItem> optionalInventoryItemArray(const char* key);

    // A member that must hold a record: missing or null records "missing '<key>'"; a record that
    // fails records "<key>: <error>". Either way the caller gets a default record.
    template <class Reader>
    auto requiredObject(const char* key, Reader&& read);

    // How many occupied slots of the large-object index were passed over, in building it and in
    // lookups: the work a lookup costs beyond one hash, which stays near one per member whatever
    // names the object's members have.
    std::size_t probes() const { return m_probes; }

    bool hasError() const { return m_error.has_value(); }
    const std::string& error() const { return *m_error; }
    // The first error recorded was a number out of range, here or in a nested reader passed on
    // with noteNested: the record is well formed but holds a value no caller can use.
    bool errorIsRange() const { return m_errorIsRange; }
    // Records "<key>: <inner error>" when the nested reader has an error, keeping its kind.
    void noteNested(const ObjectReader& inner, std::string_view key);

    // The record when nothing was recorded, else the first error.
    template <class T>
    ReadResult<std::remove_cvref_t<T>> finish(T&& record) const {
        if (m_error) return std::unexpected(*m_error);
        return std::forward<T>(record);
    }

private:
    // A large object's members by the hash of their names, made at the first lookup: a record
    // of many members is read by as many lookups, and the member map's ordered compares cost
    // more than hashing each name once.
    struct IndexSlot {
        std::size_t hash = 0;
        const json::object_t::value_type* member = nullptr;
    };
    const json* findIndexed(std::string_view name) const;
    // The tables of this thread's finished readers, kept for the next large object: a list of
    // records would otherwise allocate and free a table for each record.
    static std::vector<std::vector<IndexSlot>>& spareIndexes();

    const json* m_value;
    // The same value when the caller handed it over (takingFrom), else null.
    json* m_taken = nullptr;
    std::optional<std::string> m_error;
    bool m_errorIsRange = false;
    mutable std::vector<IndexSlot> m_index;
    mutable std::size_t m_probes = 0;
};

// One record read by `read` from the reader of `value` it is given: a value its caller only
// looks at is read by a plain reader, one it hands over (not const) by a takingFrom reader, so
// that one reader of a record's members serves both its read and its take function.
template <class Value, class Read>
    requires std::same_as<std::remove_const_t<Value>, json>
auto readRecord(Value& value, std::string_view context, Read&& read) {
    ObjectReader reader = [&] {
        if constexpr (std::is_const_v<Value>) return ObjectReader(value, context);
        else return ObjectReader::takingFrom(value, context);
    }();
    return read(reader);
}

template <class Reader, class Value = const json>
using ElementOf = typename std::invoke_result_t<Reader&, Value&>::value_type;

// Reads every element of a JSON array in order, handing each record to `take` as it is read; the
// first failing element ends the read with "<name>[<index>]: <error>", and a value that is not an
// array gives "<name> is not an array". The records taken before a failure stay with the taker.
// An array its caller hands over (not const) gives its elements to `read` as json&, so that a
// reader made for it may take their texts.
template <class Value, class Reader, class Taker>
    requires std::same_as<std::remove_const_t<Value>, json>
ReadResult<void> readArrayInto(Value& value, std::string_view name, Reader&& read, Taker&& take) {
    using T = ElementOf<Reader, Value>;
    if (!value.is_array()) return std::unexpected(std::string(name) + " is not an array");
    std::size_t index = 0;
    for (Value& element : value) {
        ReadResult<T> result = read(element);
        if (!result) {
            return std::unexpected(std::string(name) + "[" + std::to_string(index) + "]: " + result.error());
        }
        take(std::move(*result));
        ++index;
    }
    return {};
}

// As readArrayInto, every record collected in a list.
template <class Value, class Reader, class T = ElementOf<Reader, std::remove_reference_t<Value>>>
    requires std::same_as<std::remove_cvref_t<Value>, json>
ReadResult<std::vector<T>> readArray(Value&& value, std::string_view name, Reader&& read) {
    std::vector<T> elements;
    if (value.is_array()) elements.reserve(value.size());
    auto read_ = readArrayInto(value, name, read, [&elements](T&& record) { elements.push_back(std::move(record)); });
    if (!read_) return std::unexpected(std::move(read_.error()));
    return elements;
}

template <class Reader>
auto ObjectReader::optionalArray(const char* key, Reader&& read) {
    using T = ElementOf<Reader>;
    const json* member = findOrDefault(key);
    if (member == nullptr) return std::vector<T>{};
    auto result = readArray(*member, key, std::forward<Reader>(read));
    noteError(result, key);
    if (!result) return std::vector<T>{};
    return std::move(*result);
}

template <class Reader>
auto ObjectReader::requiredObject(const char* key, Reader&& read) {
    using T = ElementOf<Reader>;
    const json* member = find(key);
    if (member == nullptr) {
        fail(std::string("missing '") + key + "'");
        return T{};
    }
    ReadResult<T> result = read(*member);
    noteError(result, key);
    if (!result) return T{};
    return std::move(*result);
}

// A result payload as a JSON value: a string payload holds JSON text and is parsed (one level
// only, with core::parseBoundedJson; its error when it does not parse); a payload the connection
// settled as unparsed (core::settlePayload) gives its reason without being parsed again; any
// other payload is taken as it is, and must come from a bounded parse.
ReadResult<json> readPayloadJson(const json& payload);

// Whether readPayloadJson has work to do: the payload is JSON text, parsed or not yet.
bool isPayloadText(const json& payload);

// readPayloadJson for a reader that only looks: a payload that already is a value is read where
// it lies (a copy of a 15 MB text would cost its frame milliseconds), JSON text is parsed into
// this. Reads like a ReadResult<json>; the payload must outlive it, and it never moves.
class PayloadJson {
public:
    explicit PayloadJson(const json& payload);
    PayloadJson(const PayloadJson&) = delete;
    PayloadJson& operator=(const PayloadJson&) = delete;

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    const json& operator*() const { return *m_value; }
    const json* operator->() const { return m_value; }
    const std::string& error() const { return m_error; }
    std::string& error() { return m_error; }

private:
    json m_parsed;
    const json* m_value = nullptr;
    std::string m_error;
};

// Element 0 of a payload that must be a non-empty array, as a view into the payload (never a
// copy); otherwise context + " is not a non-empty array".
ReadResult<const json*> singlePayloadObject(const json& payload, const std::string& context);

// The payload's non-empty "message" text, if it has one.
std::optional<std::string> readOptionalMessage(const json& payload);
// As readOptionalMessage, from a payload its caller hands over: the text is moved out of it.
std::optional<std::string> takeOptionalMessage(json& payload);

// Integers the records keep in 32 bits saturate instead of wrapping.
std::int32_t saturateInt32(std::int64_t value);

}  // namespace talmire::game
