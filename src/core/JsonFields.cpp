/*
 * Parses JSON text, either plainly or under the depth and tree-size caps of the bounded parser,
 * and reads typed members with fallbacks. The member readers look a member up with findField and
 * hand a found one to the value readers of JsonValues. On a missing member they tell this thread's
 * absent-field observer, if one is set, before returning the fallback. The observer pointer and
 * the parse counter are thread-local, so each thread sees only its own parses and defaults.
 */
#include "core/JsonFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/BoundedJsonParser.h"
#include "core/JsonValues.h"

namespace talmire::core {

std::expected<json, std::string> parseJson(std::string_view text) {
    // With exceptions off, nlohmann returns a discarded value instead of throwing on malformed
    // text.
    json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::unexpected("invalid JSON");
    return value;
}

namespace {

// Counts brackets outside strings; the text need not be valid JSON.
bool nestedTooDeeply(std::string_view text) {
    // A backslash skips the next character, so an escaped quote does not end the string. Closing
    // brackets may take the depth below zero on invalid text.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With kMaxJsonDepth at 256, the 257th bracket still open returns true.
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

constinit thread_local std::uint64_t boundedParses = 0;

}  // namespace

std::expected<json, std::string> parseBoundedJson(std::string_view text, std::size_t* treeBytes,
                                                  std::size_t maxTreeBytes) {
    ++boundedParses;
    json value;
    // The caller's cap is clamped, so a request for 100 MiB still stops at 64 MiB.
    BoundedJsonParser parser(text, std::min(maxTreeBytes, kMaxJsonTreeBytes));
    const auto outcome = parser.parse(value);
    // Any failed parse reports 0, so a caller that subtracts this from a remaining cap loses
    // nothing on failure.
    if (treeBytes != nullptr) *treeBytes = outcome == BoundedJsonParser::Outcome::Parsed ? parser.treeBytes() : 0;
    if (outcome == BoundedJsonParser::Outcome::Parsed) return value;
    if (outcome == BoundedJsonParser::Outcome::TooLarge) return std::unexpected("JSON too large");
    // The message is the one the bracket count gives, whether the parse stopped at the depth or
    // at a fault.
    if (nestedTooDeeply(text)) return std::unexpected("JSON nested too deeply");
    return std::unexpected("invalid JSON");
}

std::uint64_t boundedParsesOnThisThread() { return boundedParses; }

// Starts null on every thread, so the readers skip tellAbsentField until a test sets an observer.
constinit thread_local AbsentFieldObserver* detail::absentFieldObserver = nullptr;

AbsentFieldObserver* observeAbsentFields(AbsentFieldObserver* observer) {
    AbsentFieldObserver* previous = detail::absentFieldObserver;
    detail::absentFieldObserver = observer;
    return previous;
}

const json* findField(const json& value, const char* name) {
    // Arrays, scalars and null all give null here, so the readers treat a non-object like a
    // missing member and return the fallback.
    if (!value.is_object()) return nullptr;
    const auto it = value.find(std::string_view(name));
    return it == value.end() ? nullptr : &*it;
}

void tellAbsentField(const json& object, const char* name) {
    // Reached only through noteDefaultedField, which has already seen that an observer is set. A
    // non-object, or an object that holds the member even as null, reports nothing.
    if (object.is_object() && !object.contains(std::string_view(name))) detail::absentFieldObserver->absent(object, name);
}

std::string wrongTypeError(const char* name) {
    return std::string("field '") + name + "' has the wrong type";
}

std::expected<bool, std::string> readBoolField(const json& object, const char* name, bool fallback) {
    const json* field = findField(object, name);
    if (field == nullptr) {
        // A member present as null is found, so it goes to readBoolValue and fails as the wrong
        // type instead of defaulting.
        noteDefaultedField(object, name);
        return fallback;
    }
    return readBoolValue(*field, name);
}

std::expected<std::int64_t, std::string> readIntField(const json& object, const char* name,
                                                      std::int64_t fallback) {
    const json* field = findField(object, name);
    if (field == nullptr) {
        noteDefaultedField(object, name);
        // For example, {"n":"42"} gives 42 through readIntValue, and {} gives the fallback.
        return fallback;
    }
    return readIntValue(*field, name);
}

std::expected<double, std::string> readDoubleField(const json& object, const char* name, double fallback) {
    const json* field = findField(object, name);
    if (field == nullptr) {
        noteDefaultedField(object, name);
        return fallback;
    }
    return readDoubleValue(*field, name);
}

std::expected<std::string, std::string> readStringField(const json& object, const char* name,
                                                        std::string fallback) {
    const json* field = findField(object, name);
    if (field == nullptr) {
        noteDefaultedField(object, name);
        // Returning the by-value parameter moves it into the result.
        return fallback;
    }
    return readStringValue(*field, name);
}

}  // namespace talmire::core
