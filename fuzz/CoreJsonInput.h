#pragma once
// Any bytes into the bounded parse of peer text, beside nlohmann's own strict parse of the same
// bytes: both must accept the text or both refuse it, and an accepted text must give the same
// tree, down to each number's kind. Shared by the fuzz target and the tests that replay its kept
// inputs and walk the cases.
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/JsonFields.h"

namespace talmire::core {

// Whether two trees hold the same values of the same kinds: json's own == takes 1, 1u and 1.0
// for one value, and -0.0 for 0.0.
inline bool sameTree(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case json::value_t::object: {
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameTree(*i, *j)) return false;
        return true;
    }
    case json::value_t::array: {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameTree(a[i], b[i])) return false;
        return true;
    }
    case json::value_t::number_float:
        return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    default:
        return a == b;
    }
}

// What the two parses disagree on, if anything. Text nested deeper than the bounded parse takes
// is left out: only it refuses that.
inline std::optional<std::string> jsonParseDisagreement(std::string_view bytes) {
    const auto ours = parseBoundedJson(bytes);
    if (!ours && ours.error() == "JSON nested too deeply") return std::nullopt;
    const json theirs = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (theirs.is_discarded()) {
        if (ours) return "accepted what nlohmann refuses: " + ours->dump();
        return std::nullopt;
    }
    if (!ours) return "refused (" + ours.error() + ") what nlohmann reads as " + theirs.dump();
    if (!sameTree(*ours, theirs)) return "read " + ours->dump() + " where nlohmann reads " + theirs.dump();
    return std::nullopt;
}

}  // namespace talmire::core
