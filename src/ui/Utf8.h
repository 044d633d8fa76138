#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talmire::ui {

inline constexpr std::uint32_t kReplacementCharacter = 0xfffd;

// Decodes the character at pos and advances pos past it. A stray or cut-off sequence gives
// U+FFFD; a byte that breaks a sequence is not consumed, so it starts the next character.
// Overlong forms and surrogates are passed through. Call only while pos < text.size().
std::uint32_t utf8Next(std::string_view text, std::size_t& pos);

// Number of characters, split as utf8Next splits them.
std::size_t utf8Length(std::string_view text);

// Removes the last character back to its lead byte.
void utf8PopBack(std::string& text);

}  // namespace talmire::ui
