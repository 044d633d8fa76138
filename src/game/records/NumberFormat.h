#pragma once

#include <cstdint>
#include <string>

namespace talmire::game {

// The number-to-text rule of every game text: whole values below 1e15 in magnitude print
// without a decimal point ("3", "-4"), anything else with up to 15 significant digits.
std::string formatNumber(double value);

// Milliseconds as seconds in formatNumber's form: 2500 gives "2.5", 30000 gives "30".
std::string formatSeconds(std::int64_t milliseconds);

// A value kept in hundredths, printed with two decimals: 1000 gives "10.00".
std::string formatHundredths(double hundredths);

// "+3" for a gain, "-3" for a loss, "" for no change.
std::string formatSignedNumber(double value);
// Rounded to two decimals (halves away from zero), then in formatNumber's form.
std::string formatRounded2(double value);
// A value kept in hundredths, as formatRounded2 of value / 100.
std::string formatRounded2(std::int64_t hundredths);

}  // namespace talmire::game
