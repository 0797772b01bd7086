/*
 * Converts the logger's 16-byte record to and from its little-endian bytes, and packs, unpacks and
 * checks the bit-packed time held in its time field. Reading and writing use the same offsets
 * (flags 0, time 2, latitude 6, longitude 10, altitude 14), so a written record reads back
 * unchanged.
 */
#include "device/TesRecord.h"

TesRecord ReadTesRecord(const unsigned char* p) {
  // Bytes are combined by shifts, so the host's byte order and alignment do not matter; p must
  // point at kTesRecordSize readable bytes.
  auto u16 = [](const unsigned char* q) { return static_cast<uint16_t>(q[0] | (q[1] << 8)); };
  auto u32 = [](const unsigned char* q) {
    return static_cast<uint32_t>(q[0]) | (static_cast<uint32_t>(q[1]) << 8) | (static_cast<uint32_t>(q[2]) << 16) |
           (static_cast<uint32_t>(q[3]) << 24);
  };
  TesRecord r;
  r.flags = u16(p);
  r.time = u32(p + 2);
  // Reading the bytes unsigned and then casting gives two's complement: FF FF FF FF becomes -1.
  r.latitude = static_cast<int32_t>(u32(p + 6));
  r.longitude = static_cast<int32_t>(u32(p + 10));
  r.altitude = static_cast<int16_t>(u16(p + 14));
  return r;
}

void WriteTesRecord(const TesRecord& r, unsigned char* p) {
  auto put16 = [](unsigned char* q, uint16_t v) {
    q[0] = static_cast<unsigned char>(v);
    q[1] = static_cast<unsigned char>(v >> 8);
  };
  auto put32 = [](unsigned char* q, uint32_t v) {
    for (int i = 0; i < 4; ++i) q[i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put16(p, r.flags);
  put32(p + 2, r.time);
  put32(p + 6, static_cast<uint32_t>(r.latitude));
  put32(p + 10, static_cast<uint32_t>(r.longitude));
  put16(p + 14, static_cast<uint16_t>(r.altitude));
}

// Each value is masked to its width before the shift, so it cannot spill into its neighbour: month
// 17 is stored as 1. Year fills bits 31..26 and second bits 5..0.
uint32_t PackTesTime(int y, int mo, int d, int h, int mi, int s) {
  return (static_cast<uint32_t>(y & 0x3F) << 26) | (static_cast<uint32_t>(mo & 0x0F) << 22) |
         (static_cast<uint32_t>(d & 0x1F) << 17) | (static_cast<uint32_t>(h & 0x1F) << 12) |
         (static_cast<uint32_t>(mi & 0x3F) << 6) | static_cast<uint32_t>(s & 0x3F);
}

CalendarTime UnpackTesTime(uint32_t t) {
  CalendarTime c;
  c.year = static_cast<int>((t >> 26) & 0x3F);
  c.month = static_cast<int>((t >> 22) & 0x0F);
  c.day = static_cast<int>((t >> 17) & 0x1F);
  c.hour = static_cast<int>((t >> 12) & 0x1F);
  c.minute = static_cast<int>((t >> 6) & 0x3F);
  c.second = static_cast<int>(t & 0x3F);
  return c;
}

CalendarTime DecodeTesTime(uint32_t t) {
  CalendarTime c = UnpackTesTime(t);
  ShiftByZone(c);
  return c;
}

CalendarTime DecodeTesTime(uint32_t t, double zoneHours) {
  CalendarTime c = UnpackTesTime(t);
  ShiftByZone(c, zoneHours);
  return c;
}

// Hour 24..31 and minute or second 60..63 fit their bit widths, so PackTesTime accepts them; this
// check rejects them, and also month 0 or day 0.
bool IsPlausibleTesTime(uint32_t t) {
  const CalendarTime c = UnpackTesTime(t);
  return c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= DaysInMonth(c.year, c.month) && c.hour <= 23 &&
         c.minute <= 59 && c.second <= 59;
}

// Bounds are ±90 and ±180 degrees times 1e7; flags and altitude are not checked.
bool IsPlausibleTesRecord(const TesRecord& r) {
  return IsPlausibleTesTime(r.time) && r.latitude >= -900000000 && r.latitude <= 900000000 &&
         r.longitude >= -1800000000 && r.longitude <= 1800000000;
}
