#include "core/JsonFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/JsonValues.h"

namespace talmire::core {

std::expected<json, std::string> parseJson(std::string_view text) {
    json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::unexpected("invalid JSON");
    return value;
}

namespace {

// Counts brackets outside strings; the text need not be valid JSON.
bool nestedTooDeeply(std::string_view text) {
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
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Builds the value exactly as json::parse does, counting what the tree takes as it grows, and
// stops the parse at the first array or object nested deeper than kMaxJsonDepth or at the first
// value past kMaxJsonTreeBytes: one pass over the text instead of a bracket scan first.
class BoundedDomBuilder {
public:
    BoundedDomBuilder(json& result, std::size_t maxTreeBytes)
        : dom(result, /*allow_exceptions=*/false), maxTreeBytes(maxTreeBytes) {}

    bool null() { return count(0) && dom.null(); }
    bool boolean(bool value) { return count(0) && dom.boolean(value); }
    bool number_integer(json::number_integer_t value) { return count(0) && dom.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return count(0) && dom.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        return count(0) && dom.number_float(value, text);
    }
    bool string(json::string_t& value) { return count(value.size()) && dom.string(value); }
    bool binary(json::binary_t& value) { return count(value.size()) && dom.binary(value); }
    bool start_object(std::size_t size) { return ++depth <= kMaxJsonDepth && count(0) && dom.start_object(size); }
    bool key(json::string_t& value) { return count(value.size()) && dom.key(value); }
    bool end_object() {
        --depth;
        return dom.end_object();
    }
    bool start_array(std::size_t size) { return ++depth <= kMaxJsonDepth && count(0) && dom.start_array(size); }
    bool end_array() {
        --depth;
        return dom.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
        return dom.parse_error(position, token, error);
    }

    std::size_t treeBytes() const { return counted; }
    bool tooLarge() const { return counted > maxTreeBytes; }

private:
    bool count(std::size_t textBytes) {
        counted += kJsonElementBytes + textBytes;
        return !tooLarge();
    }

    nlohmann::detail::json_sax_dom_parser<json> dom;
    const std::size_t maxTreeBytes;
    int depth = 0;
    std::size_t counted = 0;
};

constinit thread_local std::uint64_t boundedParses = 0;

}  // namespace

std::expected<json, std::string> parseBoundedJson(std::string_view text, std::size_t* treeBytes,
                                                  std::size_t maxTreeBytes) {
    ++boundedParses;
    json value;
    BoundedDomBuilder builder(value, std::min(maxTreeBytes, kMaxJsonTreeBytes));
    const bool parsed = json::sax_parse(text.begin(), text.end(), &builder);
    if (treeBytes != nullptr) *treeBytes = parsed ? builder.treeBytes() : 0;
    if (parsed) return value;
    if (builder.tooLarge()) return std::unexpected("JSON too large");
    // The message is the one the bracket count gives, whether the parse stopped at the depth or
    // at a fault.
    if (nestedTooDeeply(text)) return std::unexpected("JSON nested too deeply");
    return std::unexpected("invalid JSON");
}

std::uint64_t boundedParsesOnThisThread() { return boundedParses; }

constinit thread_local AbsentFieldObserver* detail::absentFieldObserver = nullptr;

AbsentFieldObserver* observeAbsentFields(AbsentFieldObserver* observer) {
    AbsentFieldObserver* previous = detail::absentFieldObserver;
    detail::absentFieldObserver = observer;
    return previous;
}

const json* findField(const json& value, const char* name) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(std::string_view(name));
    return it == value.end() ? nullptr : &*it;
}

void tellAbsentField(const json& object, const char* name) {
    if (object.is_object() && !object.contains(std::string_view(name))) detail::absentFieldObserver->absent(object, name);
}

std::string wrongTypeError(const char* name) {
    return std::string("field '") + name + "' has the wrong type";
}

std::expected<bool, std::string> readBoolField(const json& object, const char* name, bool fallback) {
    const json* field = findField(object, name);
    if (field == nullptr) {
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
        return fallback;
    }
    return readStringValue(*field, name);
}

}  // namespace talmire::core
