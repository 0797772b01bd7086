// LOG.BIN (88 bytes): how the logger records a track. Speeds in km/h, distances in metres, times
// in seconds whatever unit system the user chose; the LOG Mode tab converts for display.
#pragma once

#include <cstdint>

#include "device/ParamBytes.h"

constexpr uint32_t kLogHeadMarker = 0x33333333;
constexpr uint32_t kLogTailMarker = 0x44444444;

// logMethod values; 5..15 are the mix modes (5 + index of the mix entry).
enum LogMethod : uint8_t {
  LOG_METHOD_DISABLED = 0,
  LOG_METHOD_HEADING = 1,
  LOG_METHOD_SPEED = 2,
  LOG_METHOD_TIME = 3,
  LOG_METHOD_DISTANCE = 4,
  LOG_METHOD_MIX_FIRST = 5,
  LOG_METHOD_MIX_LAST = 15,
};

struct LogParamsImage : ParamBytes<88> {
  uint32_t headMarker() const { return u32<0>(); }
  void setHeadMarker(uint32_t v) { setU32<0>(v); }
  uint8_t logType() const { return u8<4>(); }  // 0 user define, 1 walk, 2 bicycle, 3 car
  void setLogType(uint8_t v) { setU8<4>(v); }
  uint8_t logMethod() const { return u8<5>(); }
  void setLogMethod(uint8_t v) { setU8<5>(v); }
  uint8_t lowestSpeed() const { return u8<6>(); }  // one byte on the device
  void setLowestSpeed(uint8_t v) { setU8<6>(v); }
  uint16_t highestSpeed() const { return u16<7>(); }
  void setHighestSpeed(uint16_t v) { setU16<7>(v); }
  uint8_t headingDegrees() const { return u8<9>(); }
  void setHeadingDegrees(uint8_t v) { setU8<9>(v); }
  uint16_t lowSpeed() const { return u16<10>(); }
  void setLowSpeed(uint16_t v) { setU16<10>(v); }
  uint16_t middleSpeed() const { return u16<12>(); }
  void setMiddleSpeed(uint16_t v) { setU16<12>(v); }
  uint16_t highSpeed() const { return u16<14>(); }
  void setHighSpeed(uint16_t v) { setU16<14>(v); }
  uint16_t lowestBandSeconds() const { return u16<16>(); }  // between Low and Lowest
  void setLowestBandSeconds(uint16_t v) { setU16<16>(v); }
  uint16_t lowBandSeconds() const { return u16<18>(); }  // between Middle and Low
  void setLowBandSeconds(uint16_t v) { setU16<18>(v); }
  uint16_t middleBandSeconds() const { return u16<20>(); }  // between High and Middle
  void setMiddleBandSeconds(uint16_t v) { setU16<20>(v); }
  uint16_t highBandSeconds() const { return u16<22>(); }  // between Highest and High
  void setHighBandSeconds(uint16_t v) { setU16<22>(v); }
  uint16_t timeIntervalSeconds() const { return u16<24>(); }
  void setTimeIntervalSeconds(uint16_t v) { setU16<24>(v); }
  uint16_t distanceMetres() const { return u16<26>(); }
  void setDistanceMetres(uint16_t v) { setU16<26>(v); }
  uint8_t writtenByPc() const { return u8<83>(); }
  void setWrittenByPc(uint8_t v) { setU8<83>(v); }
  uint32_t tailMarker() const { return u32<84>(); }
  void setTailMarker(uint32_t v) { setU32<84>(v); }
};

// The image of LOG.BIN for the whole run.
extern LogParamsImage LogParams;

// Checks the markers, type, method, intervals, heading, distance and the speed set as a whole,
// storing the (metric) repair values. True when anything was repaired.
bool RepairLogParams(LogParamsImage& p);
