#include "ui/TextFit.h"

#include "ui/Utf8.h"

namespace talmire::ui {

std::vector<std::string> wrapText(std::string_view text, float maxWidth, const MeasureText& measure) {
    std::vector<std::string> lines;
    std::string line;
    std::string candidate;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;

        candidate = line;
        if (!candidate.empty()) candidate += ' ';
        candidate += word;
        if (measure(candidate) <= maxWidth) {
            line.swap(candidate);
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
        if (measure(word) <= maxWidth) {
            line = word;
            continue;
        }
        for (std::size_t pos = 0; pos < word.size();) {
            const std::size_t from = pos;
            utf8Next(word, pos);
            const std::string_view character = word.substr(from, pos - from);
            if (!line.empty()) {
                candidate = line;
                candidate += character;
                if (measure(candidate) > maxWidth) {
                    lines.push_back(line);
                    line.clear();
                }
            }
            line += character;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string elide(std::string_view text, float maxWidth, const MeasureText& measure) {
    if (measure(text) <= maxWidth) return std::string(text);
    std::string copy(text);
    std::string candidate;
    while (!copy.empty()) {
        candidate = copy;
        candidate += "...";
        if (measure(candidate) <= maxWidth) return candidate;
        utf8PopBack(copy);
    }
    return "...";
}

}  // namespace talmire::ui
