// Measuring and wrapping text with the UI font.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Files.h"
#include "ui/Font.h"
#include "ui/TextFit.h"

namespace {

using talmire::ui::Font;

const Font& uiFont() {
    // The font is read once on first call, at 18 pixels, and shared by every benchmark here.
    static const std::unique_ptr<Font> font = [] {
        const auto path = std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui" / "fonts" /
                          "Barlow-Regular.ttf";
        auto bytes = talmire::core::readFileBytes(path);
        // A failed read passes empty bytes to fromBytes.
        auto loaded = Font::fromBytes(bytes.value_or(""), 18);
        return loaded ? std::move(*loaded) : nullptr;
    }();
    return *font;
}

// 10,000 chat-like lines of 20 to 80 characters.
const std::vector<std::string>& lines() {
    static const std::vector<std::string> all = [] {
        // Sixteen words, so (seed >> 16) % 16 picks each of them. One word has non-ASCII letters,
        // so byte counts differ from letter counts.
        static const char* words[] = {"the",   "Warden", "of",     "Ashfall", "sells", "iron",  "swords", "and",
                                      "sturdy", "shields", "near", "market", "square", "today", "Héloïse", "42g"};
        std::vector<std::string> result;
        // A fixed seed with a linear congruential step makes the same 10,000 lines on every run.
        unsigned seed = 7;
        for (int i = 0; i < 10000; ++i) {
            std::string line;
            // Gives 20 to 80 bytes. For example, i = 5 gives 20 + 65 % 61 = 24. Words are added
            // until the size is at least the target, so a line can overrun it by its last word.
            const std::size_t target = 20 + (i * 13) % 61;
            while (line.size() < target) {
                seed = seed * 1103515245 + 12345;
                if (!line.empty()) line += ' ';
                line += words[(seed >> 16) % 16];
            }
            result.push_back(line);
        }
        return result;
    }();
    return all;
}

const std::string& paragraph() {
    static const std::string text = [] {
        std::string result;
        for (const auto& line : lines()) {
            // Lines are joined with spaces until 5000 bytes are reached, then the text is cut to
            // exactly 5000, which can end it mid-word.
            if (result.size() >= 5000) break;
            result += line + ' ';
        }
        return result.substr(0, 5000);
    }();
    return text;
}

// Adapts the font's measure to the width function that wrapText takes.
float measureWidth(std::string_view text) { return uiFont().measure(text).w; }

void MeasureLines(benchmark::State& state) {
    // Accumulates over every iteration, so SetBytesProcessed gets the total bytes measured.
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& line : lines()) {
            benchmark::DoNotOptimize(uiFont().measure(line));
            bytes += static_cast<std::int64_t>(line.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines().size()));
    state.SetBytesProcessed(bytes);
}
BENCHMARK(MeasureLines)->Unit(benchmark::kMillisecond);

void WrapLines(benchmark::State& state) {
    for (auto _ : state) {
        // Wraps each line to 200 pixels, so longer lines break into several.
        for (const auto& line : lines()) benchmark::DoNotOptimize(talmire::ui::wrapText(line, 200, measureWidth));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines().size()));
}
BENCHMARK(WrapLines)->Unit(benchmark::kMillisecond);

void MeasureParagraph(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(uiFont().measure(paragraph()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(paragraph().size()));
}
BENCHMARK(MeasureParagraph)->Unit(benchmark::kMicrosecond);

void WrapParagraph(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        auto wrapped = talmire::ui::wrapText(paragraph(), 360, measureWidth);
        // Keeps the last pass's line count for the counter.
        count = wrapped.size();
        benchmark::DoNotOptimize(wrapped);
    }
    state.counters["lines"] = static_cast<double>(count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(paragraph().size()));
}
BENCHMARK(WrapParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
