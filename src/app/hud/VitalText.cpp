#include "app/hud/VitalText.h"

#include <cmath>

#include "game/records/SaturatingMath.h"

namespace talmire::app {

namespace {

// Whole and never negative; values from the server beyond the int64 range are held at its end.
std::string wholeVital(double value) {
    if (std::isnan(value) || value < 0) return "0";
    return std::to_string(game::toInt64Saturated(std::floor(value)));
}

}  // namespace

std::string vitalText(double value, double max) { return wholeVital(value) + " / " + wholeVital(max); }

std::string labelledVitalText(std::string_view label, double value, double max) {
    return std::string(label) + ": " + wholeVital(value) + "/" + wholeVital(max);
}

double vitalFraction(double value, double max) { return max > 0 ? value / max : 0; }

}  // namespace talmire::app
