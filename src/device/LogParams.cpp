/*
 * Holds the run's LOG.BIN image and repairs it one check at a time. Each failing check stores a
 * fixed metric default, and the result tells whether any did.
 */
#include "device/LogParams.h"

#include "common/Settings.h"

LogParamsImage LogParams;

namespace {
const bool kReset = RegisterGlobalsReset([] { LogParams = LogParamsImage{}; });

bool InRange(unsigned v, unsigned lo, unsigned hi) {
  return v >= lo && v <= hi;
}
}  // namespace

bool RepairLogParams(LogParamsImage& p) {
  bool repaired = false;
  // Runs store only when the value is invalid and remembers that something changed.
  auto fix = [&repaired](bool valid, auto&& store) {
    if (!valid) {
      store();
      repaired = true;
    }
  };
  fix(p.headMarker() == kLogHeadMarker, [&] { p.setHeadMarker(kLogHeadMarker); });
  fix(p.tailMarker() == kLogTailMarker, [&] { p.setTailMarker(kLogTailMarker); });
  // Types 0..4 are kept, anything else becomes 3.
  fix(p.logType() <= 4, [&] { p.setLogType(3); });
  fix(p.logMethod() <= LOG_METHOD_MIX_LAST, [&] { p.setLogMethod(LOG_METHOD_HEADING); });
  // Only 0 fails, and it becomes 5 seconds.
  fix(p.timeIntervalSeconds() >= 1, [&] { p.setTimeIntervalSeconds(5); });
  fix(InRange(p.headingDegrees(), 1, 179), [&] { p.setHeadingDegrees(10); });
  fix(InRange(p.highBandSeconds(), 1, 3600), [&] { p.setHighBandSeconds(10); });
  fix(InRange(p.middleBandSeconds(), 1, 3600), [&] { p.setMiddleBandSeconds(8); });
  fix(InRange(p.lowBandSeconds(), 1, 3600), [&] { p.setLowBandSeconds(5); });
  fix(InRange(p.lowestBandSeconds(), 1, 3600), [&] { p.setLowestBandSeconds(2); });
  fix(InRange(p.distanceMetres(), 1, 5000), [&] { p.setDistanceMetres(100); });
  // The speed limits only make sense together, so one bad limit resets all five.
  const bool speedsValid = InRange(p.highestSpeed(), 5, 2002) && InRange(p.highSpeed(), 4, 2000) &&
                           InRange(p.middleSpeed(), 3, 1998) && InRange(p.lowSpeed(), 1, 1997);
  fix(speedsValid, [&] {
    p.setHighestSpeed(100);
    p.setHighSpeed(70);
    p.setMiddleSpeed(40);
    p.setLowSpeed(10);
    p.setLowestSpeed(1);
  });
  return repaired;
}
