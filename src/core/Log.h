#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace talmire::core {

enum LogLevel : int { kDebug = 0, kInfo = 1, kWarn = 2, kError = 3 };

// The process-wide logger. Lines go to stderr as "[level] text"; the session cookie's value
// never reaches the output. Safe to call from any thread.
class Logger {
public:
    static Logger& instance();

    void write(int level, std::string_view text);

private:
    Logger() = default;

    std::mutex mutex;
    int minLevel = kInfo;
    std::vector<std::string> redactKeys{"connect.sid"};
};

void log(int level, std::string_view text);

// Replaces every value of `key` in cookie form (key=value) or JSON form ("key":"value")
// by "<redacted>".
void redactKey(std::string& text, std::string_view key);

const char* logLevelName(int level);

}  // namespace talmire::core
