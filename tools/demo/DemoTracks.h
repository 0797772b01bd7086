// Synthetic but realistic tracks for the demo device and the tests: a mountain walk, a drive
// with stops (several sections), several days, push and shake points, and an optional very long
// track. Deterministic: the same options always give the same bytes.
#pragma once

#include <string>
#include <vector>

#include "device/TesRecord.h"

struct DemoTrackSpec {
  std::string name;                            // for messages only
  int year, month, day, hour, minute, second;  // UTC start
  double lat, lon;                             // start position
  int points;                                  // records
  int intervalSec;                             // seconds between points
  double speedMps;                             // mean ground speed
  double headingDeg;                           // initial heading
  double startAltM;
  double climbMPerPoint;
  int sectionEvery;  // a new section (after a stop) every n points; 0 = one section
  int pushEvery;     // a push point every n points; 0 = none
  unsigned seed;
};

std::vector<TesRecord> MakeDemoTrack(const DemoTrackSpec& spec);

// The tracks of the demo device. With `longTrackPoints` > 0 one more track of that many points.
std::vector<DemoTrackSpec> DemoTrackSet(int longTrackPoints = 0);

// Writes records as a LOG file; false on any write failure.
bool WriteLogFile(const std::string& path, const std::vector<TesRecord>& records);
// Bytes of records as a LOG file holds them.
std::string LogFileBytes(const std::vector<TesRecord>& records);
