// The imperial units' factors, and how a device value is shown in the units the user chose.
// Every figure in feet, miles or miles per hour is made with these factors; the one output format
// whose readers expect a factor of their own keeps it beside its writer.
#pragma once

inline constexpr double kFeetPerMetre = 3.28084;
inline constexpr double kKmPerMile = 1.60934;

// A device's whole metres (km/h) as shown: feet (mph) truncated toward zero when imperial. The
// result is whole and never cut to the width of the device's field (65535 m is 215009 ft).
constexpr long long ShownLength(long long metres, bool imperial) {
  return imperial ? static_cast<long long>(static_cast<double>(metres) * kFeetPerMetre) : metres;
}
constexpr long long ShownSpeed(long long kmh, bool imperial) {
  return imperial ? static_cast<long long>(static_cast<double>(kmh) / kKmPerMile) : kmh;
}
