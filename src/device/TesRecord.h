// The logger's LOG record (*.TES files are bare arrays of it) and its packed UTC time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/Time.h"

constexpr uint16_t TES_FLAG_NEW_TRACK = 0x0001;  // first point of a new track section
constexpr uint16_t TES_FLAG_PUSH = 0x0002;       // the user pressed the log button
constexpr uint16_t TES_FLAG_SHAKE_ON = 0x0004;   // the motion sensor switched the logger on

constexpr size_t kTesRecordSize = 16;

struct TesRecord {
  uint16_t flags = 0;
  uint32_t time = 0;      // TesTime
  int32_t latitude = 0;   // degrees x 1e7
  int32_t longitude = 0;  // degrees x 1e7
  int16_t altitude = 0;   // metres
};

// Little-endian, independent of the host and of alignment.
TesRecord ReadTesRecord(const unsigned char* p);
void WriteTesRecord(const TesRecord& r, unsigned char* p);

// TesTime: year-2000 (6 bits) month (4) day (5) hour (5) minute (6) second (6), most significant first.
uint32_t PackTesTime(int yearMinus2000, int month, int day, int hour, int minute, int second);
CalendarTime UnpackTesTime(uint32_t t);  // year as year - 2000, no zone applied

// Unpacks t and shifts it by g_dZoneHours into local calendar fields (year as year - 2000).
// Every value decodes the same way, 0 included (it unpacks to month 0 and day 0).
CalendarTime DecodeTesTime(uint32_t t);
// The same in the given zone (hours east of UTC).
CalendarTime DecodeTesTime(uint32_t t, double zoneHours);

// A record whose time fields lie in their ranges and whose position is on the globe.
bool IsPlausibleTesTime(uint32_t t);
bool IsPlausibleTesRecord(const TesRecord& r);
