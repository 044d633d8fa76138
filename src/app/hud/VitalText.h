#pragma once

#include <string>
#include <string_view>

namespace talmire::app {

// "75 / 120": both values floored and never below 0.
std::string vitalText(double value, double max);
// "HP: 75/120", rounded as vitalText.
std::string labelledVitalText(std::string_view label, double value, double max);
// value / max, or 0 when max is not above 0.
double vitalFraction(double value, double max);

}  // namespace talmire::app
