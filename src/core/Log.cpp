/*
 * Writes log lines to stderr through one lazily built Logger and masks the values of its
 * configured keys first. The level check and the copy of the keys happen under the mutex. Masking
 * and printing happen outside it, so a slow write does not hold other threads at the lock.
 */
#include "core/Log.h"

#include <cstdio>

namespace talmire::core {

namespace {

constexpr std::string_view kRedacted = "<redacted>";
constexpr std::string_view kJsonSeparator = "\":\"";

}  // namespace

Logger& Logger::instance() {
    static Logger logger;
    return logger;
}

void Logger::write(int level, std::string_view text) {
    std::vector<std::string> keys;
    {
        std::lock_guard lock(mutex);
        if (level < minLevel) return;
        keys = redactKeys;
    }
    std::string line(text);
    for (const auto& key : keys) redactKey(line, key);
    std::fprintf(stderr, "[%s] %s\n", logLevelName(level), line.c_str());
}

void log(int level, std::string_view text) { Logger::instance().write(level, text); }

const char* logLevelName(int level) {
    switch (level) {
        case kDebug: return "debug";
        case kInfo: return "info";
        case kWarn: return "warn";
        case kError: return "error";
        default: return "?";
    }
}

void redactKey(std::string& text, std::string_view key) {
    if (key.empty()) return;
    std::size_t found = text.find(key);
    while (found != std::string::npos) {
        const std::size_t start = found + key.size();
        std::size_t valueBegin = std::string::npos;
        std::size_t valueEnd = std::string::npos;
        // In cookie form the value ends at the first newline, space, double quote, ampersand,
        // apostrophe or semicolon, or at the end of the text. For example, "key=abc; x" masks
        // "abc".
        if (start < text.size() && text[start] == '=') {
            valueBegin = start + 1;
            valueEnd = text.find_first_of(std::string_view("\n\r \"&';"), valueBegin);
        } else if (text.compare(start, kJsonSeparator.size(), kJsonSeparator) == 0) {
            valueBegin = start + kJsonSeparator.size();
            valueEnd = text.find('"', valueBegin);
        }
        if (valueBegin != std::string::npos) {
            if (valueEnd == std::string::npos) valueEnd = text.size();
            // An already masked value is left alone, so masking the same text twice changes
            // nothing.
            if (std::string_view(text).substr(valueBegin, valueEnd - valueBegin) != kRedacted)
                text.replace(valueBegin, valueEnd - valueBegin, kRedacted);
        }
        // The search resumes just after the key, which lies before the value, so a replacement
        // that changes the text's length never makes it skip text.
        found = text.find(key, start);
    }
}

}  // namespace talmire::core
