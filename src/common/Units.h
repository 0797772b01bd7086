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

// A range of whole figures a field takes.
struct WholeRange {
  long long min, max;
};
namespace units_detail {
constexpr long long Floor(double x) {
  const auto t = static_cast<long long>(x);
  return static_cast<double>(t) > x ? t - 1 : t;
}
constexpr long long Ceil(double x) {
  const auto t = static_cast<long long>(x);
  return static_cast<double>(t) < x ? t + 1 : t;
}
}  // namespace units_detail
// What a field takes for a device range of whole metres (km/h): in feet (mph) when imperial, the
// range converted and rounded inward, so that every entry, converted back and truncated as the
// device's whole units are, lands inside the device's range.
constexpr WholeRange EnteredLengthRange(WholeRange metres, bool imperial) {
  if (!imperial) return metres;
  return {units_detail::Ceil(static_cast<double>(metres.min) * kFeetPerMetre),
          units_detail::Floor(static_cast<double>(metres.max) * kFeetPerMetre)};
}
constexpr WholeRange EnteredSpeedRange(WholeRange kmh, bool imperial) {
  if (!imperial) return kmh;
  return {units_detail::Ceil(static_cast<double>(kmh.min) / kKmPerMile),
          units_detail::Floor(static_cast<double>(kmh.max) / kKmPerMile)};
}
// An entry as the device keeps it: metres (km/h) truncated toward zero when imperial.
constexpr long long StoredLength(long long entry, bool imperial) {
  return imperial ? static_cast<long long>(static_cast<double>(entry) / kFeetPerMetre) : entry;
}
constexpr long long StoredSpeed(long long entry, bool imperial) {
  return imperial ? static_cast<long long>(static_cast<double>(entry) * kKmPerMile) : entry;
}
