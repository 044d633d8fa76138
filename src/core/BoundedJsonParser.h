#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace talmire::core {

// Strict JSON text (RFC 8259, with nlohmann's leading byte-order mark) into the tree
// nlohmann::json::parse builds from it: the same values, numbers of the same kinds (unsigned,
// signed, float), the last of repeated member names kept. One pass that counts the tree as it
// grows (kJsonElementBytes a value or member, plus its texts' bytes) and stops at the first array
// or object nested deeper than kMaxJsonDepth and at the first value past the cap.
//
// Built for the texts peers send by the thousand a second: a text's runs of plain characters are
// copied at once, members arrive in place, and a small text costs no set-up beyond its tree.
class BoundedJsonParser {
public:
    enum class Outcome { Parsed, Invalid, TooDeep, TooLarge };

    BoundedJsonParser(std::string_view text, std::size_t maxTreeBytes);

    // Parses the whole text into `out`; once. On any outcome but Parsed, `out` holds a part.
    Outcome parse(nlohmann::json& out);
    // What the tree built so far counts.
    std::size_t treeBytes() const { return m_counted; }

private:
    // Each reads from the next token on, white space before it passed over.
    bool value(nlohmann::json& out, int depth);
    bool object(nlohmann::json& out, int depth);
    bool array(nlohmann::json& out, int depth);
    // Steps into the array or object at hand: refused past kMaxJsonDepth, else counted.
    bool enter(int depth);
    // Passes over white space and then `c`, if `c` comes next.
    bool skipPast(char c);
    bool number(nlohmann::json& out);
    bool literal(std::string_view word);
    bool text(std::string& out);
    bool escape(std::string& out);
    bool hexQuad(unsigned& out);
    void skipSpace();
    bool count(std::size_t textBytes);

    const char* m_at;
    const char* m_end;
    std::size_t m_maxTreeBytes;
    std::size_t m_counted = 0;
    Outcome m_failure = Outcome::Invalid;
};

}  // namespace talmire::core
