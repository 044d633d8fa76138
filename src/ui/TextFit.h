#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talmire::ui {

// Returns the width of a text; callers build one on Font::measure.
using MeasureText = std::function<float(std::string_view)>;

// Breaks text into lines no wider than maxWidth at blanks (' ' only; callers split paragraphs
// at '\n' first). A word wider than a line is broken between characters. Empty and all-blank
// texts give no lines.
std::vector<std::string> wrapText(std::string_view text, float maxWidth, const MeasureText& measure);

// The text when it fits, else as much of it as fits followed by "...", or "..." alone.
std::string elide(std::string_view text, float maxWidth, const MeasureText& measure);

}  // namespace talmire::ui
