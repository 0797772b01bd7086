// The field checks of SYS.BIN and LOG.BIN, the u-blox frame check and checksum, the payload
// copies of the GPS tabs and the text fields of SYS.BIN.
#include <algorithm>
#include <cstring>
#include <functional>

#include "common/Settings.h"
#include "demo/DemoParams.h"
#include "device/ParamFiles.h"
#include "support/TestSupport.h"

namespace {

using krvtest::ReadFile;

// Valid images as the demo device holds them.
class ParamChecksTest : public krvtest::CoreTest {
 protected:
  // Loads the demo device's three parameter images and requires that none of them needs repair, so
  // any repair in a test comes from that test's own change.
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_EQ(WriteDemoParameterFiles(tmp.str()), "");
    const std::string s = ReadFile(tmp / "SYS.BIN"), l = ReadFile(tmp / "LOG.BIN"), g = ReadFile(tmp / "GPS.BIN");
    std::memcpy(sys.data(), s.data(), sys.kSize);
    std::memcpy(log.data(), l.data(), log.kSize);
    std::memcpy(gps.data(), g.data(), gps.kSize);
    ASSERT_FALSE(RepairSysParams(sys));
    ASSERT_FALSE(RepairLogParams(log));
    ASSERT_FALSE(RepairGpsParams(gps));
  }
  SysParamsImage sys;
  LogParamsImage log;
  GpsParamsImage gps;
};

// Each case sets one SYS.BIN field, repairs, and checks the return value, the value read back, and
// that no byte outside [offset, offset + width) changed. For example, a zone of ±1400 hundredths
// is kept and ±1401 becomes 0; no-motion 59 or 7201 becomes 300, while 7200 is kept; auto-off 3601
// becomes 600.
TEST_F(ParamChecksTest, SysFieldsOutsideTheirRangeGetTheirRepairValue) {
  const struct {
    const char* what;
    size_t offset, width;  // the field; no other byte may change
    std::function<void(SysParamsImage&)> set;
    std::function<long(const SysParamsImage&)> get;
    long expected;
    bool repaired;
  } cases[] = {
      {"zone 1400", 141, 2, [](auto& p) { p.setZoneHundredths(1400); }, [](auto& p) { return p.zoneHundredths(); },
       1400, false},
      {"zone -1400", 141, 2, [](auto& p) { p.setZoneHundredths(-1400); }, [](auto& p) { return p.zoneHundredths(); },
       -1400, false},
      {"zone 1401", 141, 2, [](auto& p) { p.setZoneHundredths(1401); }, [](auto& p) { return p.zoneHundredths(); }, 0,
       true},
      {"zone -1401", 141, 2, [](auto& p) { p.setZoneHundredths(-1401); }, [](auto& p) { return p.zoneHundredths(); }, 0,
       true},
      {"setting57 3", 57, 1, [](auto& p) { p.setSetting57(3); }, [](auto& p) { return p.setting57(); }, 1, true},
      {"setting57 10", 57, 1, [](auto& p) { p.setSetting57(10); }, [](auto& p) { return p.setting57(); }, 10, false},
      {"setting57 0", 57, 1, [](auto& p) { p.setSetting57(0); }, [](auto& p) { return p.setting57(); }, 1, true},
      {"no motion 59", 58, 2, [](auto& p) { p.setNoMotionSeconds(59); }, [](auto& p) { return p.noMotionSeconds(); },
       300, true},
      {"no motion 7200", 58, 2, [](auto& p) { p.setNoMotionSeconds(7200); },
       [](auto& p) { return p.noMotionSeconds(); }, 7200, false},
      {"no motion 7201", 58, 2, [](auto& p) { p.setNoMotionSeconds(7201); },
       [](auto& p) { return p.noMotionSeconds(); }, 300, true},
      {"auto off 0", 60, 2, [](auto& p) { p.setAutoOffSeconds(0); }, [](auto& p) { return p.autoOffSeconds(); }, 0,
       false},
      {"auto off 3601", 60, 2, [](auto& p) { p.setAutoOffSeconds(3601); }, [](auto& p) { return p.autoOffSeconds(); },
       600, true},
      {"shake mode 2", 55, 1, [](auto& p) { p.setShakeMode(2); }, [](auto& p) { return p.shakeMode(); }, 0, true},
      {"language 4", 143, 1, [](auto& p) { p.setLanguage(4); }, [](auto& p) { return p.language(); }, 4, false},
      {"language 5", 143, 1, [](auto& p) { p.setLanguage(5); }, [](auto& p) { return p.language(); }, 0, true},
      {"units 2", 144, 1, [](auto& p) { p.setUnits(2); }, [](auto& p) { return p.units(); }, 0, true},
      {"head marker", 0, 4, [](auto& p) { p.setHeadMarker(0); }, [](auto& p) { return long(p.headMarker()); },
       0x11111111, true},
      {"tail marker", 145, 4, [](auto& p) { p.setTailMarker(0x22222223); },
       [](auto& p) { return long(p.tailMarker()); }, 0x22222222, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SysParamsImage p = sys;
    c.set(p);
    EXPECT_EQ(RepairSysParams(p), c.repaired);
    EXPECT_EQ(c.get(p), c.expected);
    // The byte comparison shows that a repair writes only the bad field and never rewrites its
    // neighbours.
    for (size_t i = 0; i < p.kSize; ++i) {
      if (i >= c.offset && i < c.offset + c.width) continue;
      EXPECT_EQ(p.bytes[i], sys.bytes[i]) << "byte " << i;
    }
  }
}

// Same pattern for LOG.BIN without the byte check. Log type 4 is kept but 5 becomes 3, the method
// is kept up to 15, and a time interval of 0 becomes 5; the markers case passes only when both
// markers are restored to their constants.
TEST_F(ParamChecksTest, LogFieldsOutsideTheirRangeGetTheirRepairValue) {
  const struct {
    const char* what;
    std::function<void(LogParamsImage&)> set;
    std::function<long(const LogParamsImage&)> get;
    long expected;
    bool repaired;
  } cases[] = {
      {"log type 4 (no control offers it)", [](auto& p) { p.setLogType(4); }, [](auto& p) { return p.logType(); }, 4,
       false},
      {"log type 5", [](auto& p) { p.setLogType(5); }, [](auto& p) { return p.logType(); }, 3, true},
      {"method 15", [](auto& p) { p.setLogMethod(15); }, [](auto& p) { return p.logMethod(); }, 15, false},
      {"method 16", [](auto& p) { p.setLogMethod(16); }, [](auto& p) { return p.logMethod(); }, 1, true},
      {"time 0", [](auto& p) { p.setTimeIntervalSeconds(0); }, [](auto& p) { return p.timeIntervalSeconds(); }, 5,
       true},
      {"time 65535", [](auto& p) { p.setTimeIntervalSeconds(65535); }, [](auto& p) { return p.timeIntervalSeconds(); },
       65535, false},
      {"heading 0", [](auto& p) { p.setHeadingDegrees(0); }, [](auto& p) { return p.headingDegrees(); }, 10, true},
      {"heading 180", [](auto& p) { p.setHeadingDegrees(180); }, [](auto& p) { return p.headingDegrees(); }, 10, true},
      {"high band 3601", [](auto& p) { p.setHighBandSeconds(3601); }, [](auto& p) { return p.highBandSeconds(); }, 10,
       true},
      {"middle band 0", [](auto& p) { p.setMiddleBandSeconds(0); }, [](auto& p) { return p.middleBandSeconds(); }, 8,
       true},
      {"low band 0", [](auto& p) { p.setLowBandSeconds(0); }, [](auto& p) { return p.lowBandSeconds(); }, 5, true},
      {"lowest band 3600", [](auto& p) { p.setLowestBandSeconds(3600); }, [](auto& p) { return p.lowestBandSeconds(); },
       3600, false},
      {"lowest band 0", [](auto& p) { p.setLowestBandSeconds(0); }, [](auto& p) { return p.lowestBandSeconds(); }, 2,
       true},
      {"distance 5001", [](auto& p) { p.setDistanceMetres(5001); }, [](auto& p) { return p.distanceMetres(); }, 100,
       true},
      {"lowest speed has no check of its own", [](auto& p) { p.setLowestSpeed(250); },
       [](auto& p) { return p.lowestSpeed(); }, 250, false},
      {"markers", [](auto& p) { p.setHeadMarker(1), p.setTailMarker(2); },
       [](auto& p) { return long(p.headMarker() == kLogHeadMarker && p.tailMarker() == kLogTailMarker); }, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogParamsImage p = log;
    c.set(p);
    EXPECT_EQ(RepairLogParams(p), c.repaired);
    EXPECT_EQ(c.get(p), c.expected);
  }
}

// Any one bad speed limit, whether too high, too low or zero, resets all five speeds to
// 100/70/40/10/1. The time, distance and heading are set to values unlike their repair values (77,
// 333, 45) to prove the reset stays within the speeds.
TEST_F(ParamChecksTest, OneBadSpeedLimitResetsAllFiveAndNothingElse) {
  const std::function<void(LogParamsImage&)> bad[] = {
      [](auto& p) { p.setHighSpeed(2001); },    [](auto& p) { p.setHighestSpeed(4); },
      [](auto& p) { p.setHighestSpeed(2003); }, [](auto& p) { p.setMiddleSpeed(2); },
      [](auto& p) { p.setLowSpeed(0); },        [](auto& p) { p.setLowSpeed(1998); },
  };
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(i);
    LogParamsImage p = log;
    // A lowest speed of 3 is valid alone, yet it must come back as 1, because it is one of the
    // five that are reset.
    p.setLowestSpeed(3);
    p.setTimeIntervalSeconds(77);
    p.setDistanceMetres(333);
    p.setHeadingDegrees(45);
    bad[i](p);
    ASSERT_TRUE(RepairLogParams(p));
    EXPECT_EQ(p.highestSpeed(), 100);
    EXPECT_EQ(p.highSpeed(), 70);
    EXPECT_EQ(p.middleSpeed(), 40);
    EXPECT_EQ(p.lowSpeed(), 10);
    EXPECT_EQ(p.lowestSpeed(), 1);
    EXPECT_EQ(p.timeIntervalSeconds(), 77);
    EXPECT_EQ(p.distanceMetres(), 333);
    EXPECT_EQ(p.headingDegrees(), 45);
  }
}

TEST_F(ParamChecksTest, LogRepairValuesAreMetricWhateverTheUnits) {
  sys.setUnits(1);
  // Imperial units are put into the run's SysParams; the repaired distance is still the metric
  // 100.
  SysParams = sys;
  LogParamsImage p = log;
  p.setDistanceMetres(0);
  ASSERT_TRUE(RepairLogParams(p));
  EXPECT_EQ(p.distanceMetres(), 100);
}

TEST(UbxFrames, DefaultFramesPassTheCheckAndTheirChecksumIsStable) {
  // For every slot, the stored default frame must pass the frame check at its slot size, and
  // rebuilding it with MakeDefaultUbxFrame plus UbxChecksum must give the same bytes.
  for (unsigned i = 0; i < kUbxSlotCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(DefaultUbxFrame(i), nullptr);
    EXPECT_TRUE(CheckUbxMessage(DefaultUbxFrame(i), static_cast<uint16_t>(kUbxSlots[i].size)));
    GpsParamsImage g;
    MakeDefaultUbxFrame(g, i);
    ASSERT_TRUE(UbxChecksum(g, i));
    EXPECT_EQ(std::memcmp(g.slot(i), DefaultUbxFrame(i), kUbxSlots[i].size), 0);
  }
  // Slot indexes run 0 to kUbxSlotCount - 1; index 7 has no default frame.
  EXPECT_EQ(DefaultUbxFrame(7), nullptr);
  // The slots tile the file after the 22 header bytes.
  size_t at = 22;
  // Each slot must start where the previous one ended, and the last must end at the image's size;
  // no gaps, no overlap.
  for (const UbxSlot& s : kUbxSlots) {
    EXPECT_EQ(s.offset, at);
    at += s.size;
  }
  EXPECT_EQ(at, GpsParamsImage::kSize);
}

// Each named default writes its own slot of the run's image and leaves the other six alone.
TEST_F(ParamChecksTest, EachNamedDefaultFillsOnlyItsSlotOfTheRunsImage) {
  const struct {
    void (*make)(GpsParamsImage&);
    unsigned slot;
  } cases[] = {{MakeDefaultUbxGll, UBX_SLOT_GLL},   {MakeDefaultUbxVtg, UBX_SLOT_VTG},
               {MakeDefaultUbxZda, UBX_SLOT_ZDA},   {MakeDefaultUbxNavx5, UBX_SLOT_NAVX5},
               {MakeDefaultUbxNav5, UBX_SLOT_NAV5}, {MakeDefaultUbxTp, UBX_SLOT_TP},
               {MakeDefaultUbxSbas, UBX_SLOT_SBAS}};
  // The run's image is zeroed before each case, so an equal result means the function wrote its
  // own slot and left every other byte zero.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    GpsParams = GpsParamsImage{};
    c.make(GpsParams);
    GpsParamsImage expected;
    std::memcpy(expected.slot(c.slot), DefaultUbxFrame(c.slot), kUbxSlots[c.slot].size);
    EXPECT_EQ(GpsParams.bytes, expected.bytes);
  }
  GpsParams = GpsParamsImage{};
  MakeDefaultUbxSbas();  // no argument: the run's image
  EXPECT_EQ(std::memcmp(GpsParams.slot(UBX_SLOT_SBAS), DefaultUbxFrame(UBX_SLOT_SBAS), 16), 0);
}

// A copy of the 16-byte SBAS default is damaged one way per case; the buffer has 17 bytes so that
// the slot-size-17 case reads a zero byte and not past the array.
TEST(UbxFrames, FrameCheckRefusesEveryDamage) {
  const uint8_t* good = DefaultUbxFrame(UBX_SLOT_SBAS);  // 16 bytes
  const struct {
    const char* what;
    std::function<void(uint8_t*)> damage;
    uint16_t slotSize;
    bool valid;
  } cases[] = {
      {"untouched", [](uint8_t*) {}, 16, true},
      {"class 13 accepted when the checksum fits",
       [](uint8_t* f) {
         f[2] = 13;
         // After the class changes, the Fletcher checksum is recomputed into bytes 14 and 15, so
         // class 13 passes on its own merits, while classes 0 and 14 fail even with a fitting
         // checksum.
         UbxFletcher(f, 8, &f[14], &f[15]);
       },
       16, true},
      {"first sync", [](uint8_t* f) { f[0] = 0xB4; }, 16, false},
      {"second sync", [](uint8_t* f) { f[1] = 0x00; }, 16, false},
      {"class 0", [](uint8_t* f) { f[2] = 0; }, 16, false},
      {"class 14", [](uint8_t* f) { f[2] = 14; }, 16, false},
      {"CK_A", [](uint8_t* f) { f[14] ^= 1; }, 16, false},
      {"CK_B", [](uint8_t* f) { f[15] ^= 0x80; }, 16, false},
      {"payload byte", [](uint8_t* f) { f[7] ^= 1; }, 16, false},
      {"length beyond the slot", [](uint8_t* f) { f[4] = 9; }, 16, false},
      {"slot larger than the frame", [](uint8_t*) {}, 17, false},
      {"slot too small for any frame", [](uint8_t*) {}, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t f[17] = {};
    std::memcpy(f, good, 16);
    c.damage(f);
    EXPECT_EQ(CheckUbxMessage(f, c.slotSize), c.valid);
  }
  // A null frame is refused rather than read.
  EXPECT_FALSE(CheckUbxMessage(nullptr, 16));
}

TEST_F(ParamChecksTest, PayloadCopiesReachTheImageOnlyThroughStore) {
  GpsParams = gps;
  // CopyUbxPayloads copies the image's payloads into g_ubxEdit; the values checked are those of
  // the demo image.
  CopyUbxPayloads();
  EXPECT_EQ(g_ubxEdit.fixMode(), 3);
  EXPECT_EQ(g_ubxEdit.tpInterval(), 1000000u);
  EXPECT_EQ(g_ubxEdit.tpLength(), 800000u);
  EXPECT_EQ(g_ubxEdit.minSVs(), 3);
  EXPECT_EQ(g_ubxEdit.outputRate(UBX_SLOT_VTG), 0);

  g_ubxEdit.setSbasMode(1);
  g_ubxEdit.setPAcc(49);
  // Edits in g_ubxEdit leave GpsParams unchanged until StoreUbxPayload writes one slot.
  EXPECT_EQ(GpsParams.bytes, gps.bytes);  // not yet stored

  // Storing SBAS writes its payload and recomputes its checksum: the frame still passes the check,
  // its checksum bytes differ from before, and NAV5 is unchanged because it was not stored yet.
  ASSERT_TRUE(StoreUbxPayload(UBX_SLOT_SBAS));
  EXPECT_EQ(GpsParams.slotPayload(UBX_SLOT_SBAS)[0], 1);
  EXPECT_TRUE(CheckUbxMessage(GpsParams.slot(UBX_SLOT_SBAS), 16));
  EXPECT_NE(std::memcmp(GpsParams.slot(UBX_SLOT_SBAS) + 14, gps.slot(UBX_SLOT_SBAS) + 14, 2), 0);
  EXPECT_EQ(std::memcmp(GpsParams.slot(UBX_SLOT_NAV5), gps.slot(UBX_SLOT_NAV5), 44), 0);

  ASSERT_TRUE(StoreUbxPayload(UBX_SLOT_NAV5));
  // The pAcc edit lands at offset 18 of the NAV5 payload, and only once NAV5 itself is stored.
  EXPECT_EQ(GetLe16(GpsParams.slotPayload(UBX_SLOT_NAV5) + 18), 49);
  EXPECT_TRUE(CheckUbxMessage(GpsParams.slot(UBX_SLOT_NAV5), 44));

  EXPECT_FALSE(StoreUbxPayload(7));
  EXPECT_FALSE(UbxChecksum(7));
  // A slot whose length does not fill it is left alone (the checksum would land elsewhere).
  GpsParams.slot(UBX_SLOT_TP)[4] = 0x30;
  const GpsParamsImage before = GpsParams;
  EXPECT_FALSE(UbxChecksum(UBX_SLOT_TP));
  EXPECT_FALSE(StoreUbxPayload(UBX_SLOT_TP));
  EXPECT_EQ(GpsParams.bytes, before.bytes);
}

TEST_F(ParamChecksTest, TextFieldsHoldNineteenBytesAndAreNeverOverrun) {
  SysParamsImage p = sys;
  // A text field holds 19 bytes plus a terminator: the device name ends at byte 23 and the info
  // field begins at byte 24.
  EXPECT_TRUE(p.setDeviceNameText("ABCDEFGHIJKLMNOPQRS"));  // 19
  EXPECT_EQ(p.deviceNameText(), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(p.bytes[23], 0);
  const SysParamsImage before = p;
  // A 20-byte name is refused whole, with no byte changed, rather than cut to 19.
  EXPECT_FALSE(p.setDeviceNameText("ABCDEFGHIJKLMNOPQRST"));  // 20
  EXPECT_EQ(p.bytes, before.bytes);
  EXPECT_TRUE(p.setDeviceNameText(""));
  EXPECT_EQ(p.deviceNameBytes(), "");
  EXPECT_EQ(p.deviceInfoText(), "Demo logger");  // the neighbouring field is untouched

  // Ten CJK characters need 20 bytes in a double-byte code page: refused, not cut.
  g_strCodePage = "CP950";
  EXPECT_FALSE(p.setDeviceInfoText("一二三四五六七八九十"));
  EXPECT_TRUE(p.setDeviceInfoText("一二三四五六七八九"));
  EXPECT_EQ(p.deviceInfoBytes().size(), 18u);
  EXPECT_EQ(p.deviceInfoText(), "一二三四五六七八九");

  // A field the logger filled to the end reads as 19 bytes; terminateTexts makes that final.
  std::memset(p.data() + 4, 'x', 20);
  EXPECT_EQ(p.deviceNameBytes(), std::string(19, 'x'));
  const uint8_t infoStart = p.bytes[24];
  p.terminateTexts();
  EXPECT_EQ(p.bytes[23], 0);
  EXPECT_EQ(p.bytes[24], infoStart);
}

TEST(PinScramble, StoredValuesAreDistinctAndNeverNoPassword) {
  std::vector<int32_t> values;
  // Every PIN from 0 to 9999 is scrambled and sorted; adjacent_find proves no two share a stored
  // value, and binary_search proves none equals kNoPassword.
  for (int pin = 0; pin <= 9999; ++pin) values.push_back(ScramblePin(pin));
  std::sort(values.begin(), values.end());
  EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
  EXPECT_FALSE(std::binary_search(values.begin(), values.end(), kNoPassword));
}

}  // namespace
