#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talmire::game {

// Byte-wise text rules shared by the forms and the chat. Every byte is classified as an unsigned
// value, so the bytes of UTF-8 characters are never mistaken for letters or white space.

// White space as the C locale's isspace knows it: space, tab, newline, vertical tab, form feed
// and carriage return.
bool isWhiteSpaceByte(unsigned char byte);
bool isAsciiAlphanumeric(unsigned char byte);

// A copy without leading and trailing white space.
std::string trimmed(std::string_view text);

// A copy with "A" to "Z" turned into lower case; every other byte stays as it is.
std::string lowerCase(std::string_view text);
// A copy with "a" to "z" turned into upper case; every other byte stays as it is.
std::string upperCaseAscii(std::string_view text);
// A copy with its first byte upper-cased when it is "a" to "z" ("summer" reads "Summer").
std::string capitalizeFirst(std::string_view text);

// The length the player sees, in UTF-16 code units over UTF-8 bytes: continuation bytes count
// nothing, lead bytes of four-byte characters count 2, every other byte 1.
std::size_t utf16Length(std::string_view text);

// The longest front of the text that holds at most `limit` UTF-16 code units, as utf16Length
// counts them, and ends before a lead byte: a character is never split, and one cut off by the
// end of the text is left out.
std::string_view cutToUtf16Units(std::string_view text, std::size_t limit);

}  // namespace talmire::game
