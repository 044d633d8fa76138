#include "core/JsonFields.h"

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

}  // namespace

std::expected<json, std::string> parseBoundedJson(std::string_view text) {
    if (nestedTooDeeply(text)) return std::unexpected("JSON nested too deeply");
    return parseJson(text);
}

const json* findField(const json& value, const char* name) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(name);
    return it == value.end() ? nullptr : &*it;
}

std::string wrongTypeError(const char* name) {
    return std::string("field '") + name + "' has the wrong type";
}

std::expected<bool, std::string> readBoolField(const json& object, const char* name, bool fallback) {
    const json* field = findField(object, name);
    if (field == nullptr) return fallback;
    return readBoolValue(*field, name);
}

std::expected<std::int64_t, std::string> readIntField(const json& object, const char* name,
                                                      std::int64_t fallback) {
    const json* field = findField(object, name);
    if (field == nullptr) return fallback;
    return readIntValue(*field, name);
}

std::expected<double, std::string> readDoubleField(const json& object, const char* name, double fallback) {
    const json* field = findField(object, name);
    if (field == nullptr) return fallback;
    return readDoubleValue(*field, name);
}

std::expected<std::string, std::string> readStringField(const json& object, const char* name,
                                                        std::string fallback) {
    const json* field = findField(object, name);
    if (field == nullptr) return fallback;
    return readStringValue(*field, name);
}

}  // namespace talmire::core
