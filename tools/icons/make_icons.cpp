// Draws the program's own map icons (start, end, shake-on, push, go-to, track point, the 7 x 37
// speed-class arrows, the speed legend, the photo-track and report buttons and the KML icons) and
// writes them as PNG, GIF and (the report's buttons) JPEG files into OUTDIR/img. The shapes are
// drawn with 4 x 4 supersampling; the GIF forms get binary transparency and a fixed 5-level colour
// cube, so no image comes from outside.
//   krv_make_icons OUTDIR
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Channels and alpha lie in 0..1 and are kept straight, so Fill must weight each colour by its
// alpha when compositing; a default Rgba is fully transparent, which is what a new Image starts
// as.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // 0..1, not premultiplied
};
// Splits a 0xRRGGBB value into three channels scaled to 0..1, e.g. 0xff8000 gives r 1, g about
// 0.502, b 0; alpha defaults to opaque.
Rgba Hex(uint32_t rgb, double a = 1) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}

// Pixels are stored row by row, pixel (x, y) at index y * w + x; each shape layers another Fill
// over this buffer, and Png, Gif and Jpeg only read it.
struct Image {
  int w, h;
  std::vector<Rgba> px;
  Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}

  // Paints `colour` where inside(x, y) holds (coordinates in pixels, y down), with coverage
  // from 4 x 4 samples per pixel, composited over what is there.
  void Fill(const std::function<bool(double, double)>& inside, Rgba colour) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Samples sit at offsets 0.125, 0.375, 0.625 and 0.875 within the pixel, so a shape
        // covering half a pixel scores about 8 of 16 hits.
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        // Pixels the shape misses keep their old value, which lets later Fills layer on earlier
        // ones.
        if (!hits) continue;
        const double a = colour.a * hits / 16.0;
        Rgba& d = px[static_cast<size_t>(y) * w + x];
        // Source-over compositing on straight alpha: the new alpha is a + d.a(1 - a) and each
        // colour is the alpha-weighted mix divided by it; e.g. opaque red at 8 hits over opaque
        // white gives a = 0.5, out = 1 and a colour halfway between.
        const double out = a + d.a * (1 - a);
        d.r = (colour.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (colour.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (colour.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
      }
  }
};

using Pt = std::pair<double, double>;

// The inside tests take pixel coordinates with y down; the returned lambdas copy their parameters,
// so they stay valid after the call.
std::function<bool(double, double)> Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
// Holds points whose distance from the centre lies between r - width and r, so the ring's outer
// edge sits at radius r.
std::function<bool(double, double)> Ring(double cx, double cy, double r, double width) {
  return [=](double x, double y) {
    const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    return d <= r && d >= r - width;
  };
}
// Both bounds are inclusive on each axis.
std::function<bool(double, double)> Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}
std::function<bool(double, double)> Polygon(std::vector<Pt> pts) {
  return [pts = std::move(pts)](double x, double y) {
    bool in = false;
    // Even-odd ray test: j starts at the last vertex so the closing edge is checked, and each edge
    // that the horizontal line through y crosses to the right of the point flips `in`. An empty
    // list never reports inside because the loop does not run.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto [xi, yi] = pts[i];
      const auto [xj, yj] = pts[j];
      // The first test excludes horizontal edges, so the division by yj - yi never sees zero.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
}
// Points rotated by `deg` clockwise about (cx, cy).
std::vector<Pt> Rotated(std::vector<Pt> pts, double cx, double cy, double deg) {
  // With y pointing down this standard rotation turns points clockwise on screen; e.g. a tip at
  // (12, 1.5) rotated 90 degrees about (12, 12) ends at (22.5, 12), pointing right.
  const double a = deg * 3.141592653589793 / 180.0, c = std::cos(a), s = std::sin(a);
  for (auto& [x, y] : pts) {
    const double dx = x - cx, dy = y - cy;
    x = cx + dx * c - dy * s;
    y = cy + dx * s + dy * c;
  }
  return pts;
}

// 3 x 5 digits for the speed legend.
constexpr const char* kDigits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                     "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                     "111101111101111", "111101111001111"};
// Each digit glyph is a 15-character string read row by row, three columns by five rows, and each
// '1' fills a scale x scale square; '+' is drawn as two crossing bars, and any other character
// leaves an empty cell.
void Text(Image& img, double x, double y, const std::string& text, double scale, Rgba colour) {
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      const char* g = kDigits[ch - '0'];
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
          if (g[r * 3 + c] == '1')
            img.Fill(Box(x + c * scale, y + r * scale, x + (c + 1) * scale, y + (r + 1) * scale), colour);
    } else if (ch == '+') {
      img.Fill(Box(x, y + 2 * scale, x + 3 * scale, y + 3 * scale), colour);
      img.Fill(Box(x + scale, y + scale, x + 2 * scale, y + 4 * scale), colour);
    }
    // Every character advances four columns, three for the glyph and one gap, so "120+" at scale 2
    // spans 4 x 8 - 2 = 30 pixels.
    x += 4 * scale;
  }
}

// ---- file formats ----
void Put32(std::string& s, uint32_t v) {
  // Appends the most significant byte first, the big-endian order PNG uses for lengths, sizes and
  // CRCs.
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 255);
}
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // The length field counts only the data, while the CRC covers the four-letter type and the data
  // together.
  std::string body = type + data;
  out += body;
  Put32(out,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
// Clamps before rounding so composited values that drift just outside 0..1 still map into 0..255.
unsigned char Byte(double v) {
  return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

std::string Png(const Image& img) {
  std::string raw;
  for (int y = 0; y < img.h; ++y) {
    // Each row starts with a filter-type byte of 0, so the pixels after it are stored unfiltered,
    // four bytes R, G, B, A each.
    raw += '\0';
    for (int x = 0; x < img.w; ++x) {
      const Rgba& p = img.px[static_cast<size_t>(y) * img.w + x];
      raw += static_cast<char>(Byte(p.r));
      raw += static_cast<char>(Byte(p.g));
      raw += static_cast<char>(Byte(p.b));
      raw += static_cast<char>(Byte(p.a));
    }
  }
  // compressBound gives the largest size zlib can produce; compress2 then lowers `size` to the
  // bytes it wrote and the resize trims the rest. The result is a zlib stream, the form IDAT data
  // takes.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  std::string ihdr;
  Put32(ihdr, static_cast<uint32_t>(img.w));
  Put32(ihdr, static_cast<uint32_t>(img.h));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  std::string out = "\x89PNG\r\n\x1a\n";
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", "");
  return out;
}

// GIF89a with palette index 125 transparent and a 5 x 5 x 5 colour cube; the image data is LZW
// with a clear code before every 125 codes, so every code stays 8 bits wide.
std::string Gif(const Image& img) {
  // GIF stores its 16-bit fields least significant byte first, unlike the PNG writer above.
  auto le16 = [](std::string& s, int v) {
    s += static_cast<char>(v & 255);
    s += static_cast<char>((v >> 8) & 255);
  };
  std::string out = "GIF89a";
  le16(out, img.w);
  le16(out, img.h);
  out += static_cast<char>(0xF6);  // global table of 128 entries
  out += '\0';
  out += '\0';
  for (int i = 0; i < 128; ++i) {
    // Index i splits into base-5 digits r = i / 25, g = (i / 5) % 5, b = i % 5, each scaled to 0,
    // 63, 127, 191 or 255; e.g. index 124 is white. Entries 125 to 127 only pad the table to 128
    // and are black.
    const int r = i < 125 ? i / 25 : 0, g = i < 125 ? (i / 5) % 5 : 0, b = i < 125 ? i % 5 : 0;
    out += static_cast<char>(r * 255 / 4);
    out += static_cast<char>(g * 255 / 4);
    out += static_cast<char>(b * 255 / 4);
  }
  out += std::string("\x21\xF9\x04\x01\x00\x00\x7D\x00", 8);  // transparent index 125
  out += ',';
  le16(out, 0);
  le16(out, 0);
  le16(out, img.w);
  le16(out, img.h);
  out += '\0';
  // With a minimum code size of 7 the clear code is 128, end of information 129 and codes start 8
  // bits wide; written as raw bytes, each code fills exactly one byte.
  out += static_cast<char>(7);  // minimum code size
  std::string codes;
  int run = 0;
  for (const Rgba& p : img.px) {
    // A clear precedes pixels 0, 125, 250 and so on. After a clear the first code adds no table
    // entry and each later one adds one, so 125 codes leave the next free entry at 130 + 124 =
    // 254, below the 256 that would widen codes to 9 bits.
    if (run == 0) codes += static_cast<char>(128);  // clear
    int index = 125;
    // Pixels with alpha under 0.5 take the transparent index and all others are opaque, giving
    // binary transparency.
    if (p.a >= 0.5) {
      // Edge pixels are blended onto white, the usual background of the map controls.
      auto level = [&](double c) { return static_cast<int>(std::lround((c * p.a + (1 - p.a)) * 4)); };
      // level() rounds each blended channel to 0..4; e.g. opaque white gives 4, 4, 4 and index
      // 124, while a half-covered red pixel (a = 0.5) blends to r 1, g 0.5, b 0.5, levels 4, 2, 2
      // and index 112.
      index = level(p.r) * 25 + level(p.g) * 5 + level(p.b);
    }
    codes += static_cast<char>(index);
    run = (run + 1) % 125;
  }
  codes += static_cast<char>(129);  // end of information
  // Image data goes out in sub-blocks of at most 255 bytes, each preceded by its length byte.
  for (size_t at = 0; at < codes.size(); at += 255) {
    const std::string block = codes.substr(at, 255);
    out += static_cast<char>(block.size());
    out += block;
  }
  // A zero-length sub-block closes the image data, and ';' ends the file.
  out += '\0';
  out += ';';
  return out;
}

// Baseline JPEG (JFIF, YCbCr 4:4:4, the example tables of the JPEG standard at quality 92), for
// the report page's buttons, whose names end in .jpg. Transparent pixels are laid on white.
namespace jpeg {

constexpr unsigned char kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                       12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                       35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                       58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
constexpr unsigned char kLumaQ[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                      14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                      18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                      49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr unsigned char kChromaQ[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                        24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
constexpr unsigned char kDcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr unsigned char kDcChromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr unsigned char kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr unsigned char kAcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr unsigned char kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr unsigned char kAcChromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr unsigned char kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
    0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
    0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
    0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// Builds the canonical code from the BITS counts (how many codes have each length 1..16) and the
// symbols in code order, as the DHT tables hold them. Results are indexed by symbol, so a lookup
// takes a symbol byte and yields its code and bit length.
struct Huffman {
  uint16_t code[256] = {};
  unsigned char size[256] = {};
  Huffman(const unsigned char bits[16], const unsigned char* values) {
    int k = 0;
    uint16_t c = 0;
    for (int len = 1; len <= 16; ++len) {
      for (int i = 0; i < bits[len - 1]; ++i, ++k) {
        code[values[k]] = c++;
        size[values[k]] = static_cast<unsigned char>(len);
      }
      // Moving to the next length doubles the next code; e.g. counts of 0, 1 and 5 for lengths 1
      // to 3 give the first symbol code 00, the next five codes 010 to 110, and length 4 would
      // start at 1110.
      c = static_cast<uint16_t>(c << 1);
    }
  }
};

// Packs bits most significant first into the JPEG entropy-coded data, appending to the caller's
// string, which must outlive the writer.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : m_out(out) {}
  void Put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      m_acc = static_cast<unsigned char>((m_acc << 1) | ((bits >> i) & 1));
      // Each full byte is flushed at once, so m_acc holds at most seven pending bits between
      // calls.
      if (++m_n == 8) Flush();
    }
  }
  // Fills the last partial byte with 1 bits, the padding JPEG expects before the end marker; it
  // writes nothing when already at a byte boundary.
  void Pad() {
    while (m_n) Put(1, 1);
  }

 private:
  void Flush() {
    m_out += static_cast<char>(m_acc);
    // A 0xFF data byte is followed by 0x00 so a decoder does not take it for the start of a
    // marker.
    if (m_acc == 0xff) m_out += '\0';  // byte stuffing
    m_acc = 0;
    m_n = 0;
  }
  std::string& m_out;
  unsigned char m_acc = 0;
  int m_n = 0;
};

// Returns the number of bits needed for |v|: 0 for 0, 3 for 5 or -5, 8 for 255; this is the size
// class JPEG codes before the value bits.
int Category(int v) {
  int a = v < 0 ? -v : v, n = 0;
  while (a) {
    a >>= 1;
    ++n;
  }
  return n;
}

void PutValue(BitWriter& w, int v, int category) {
  // Negative values are written as v + 2^category - 1, their ones' complement in that many bits;
  // e.g. -5 in category 3 becomes 2, bits 010, while 5 stays 101. Category 0 writes no bits.
  if (category) w.Put(static_cast<uint32_t>(v < 0 ? v + (1 << category) - 1 : v), category);
}

void Block(BitWriter& w, const double in[64], const int q[64], int& previousDc, const Huffman& dc, const Huffman& ac) {
  // The cosine table is filled on the first call and reused by all later blocks.
  static double cosines[8][8];
  static bool ready = false;
  if (!ready) {
    for (int x = 0; x < 8; ++x)
      for (int u = 0; u < 8; ++u) cosines[x][u] = std::cos((2 * x + 1) * u * 3.14159265358979323846 / 16);
    ready = true;
  }
  int coef[64];
  // A direct 2-D DCT: each of the 64 coefficients sums all 64 samples, is divided by its quantizer
  // step, held in natural row order here, and rounded.
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) sum += in[y * 8 + x] * cosines[x][u] * cosines[y][v];
      // The 1/sqrt(2) factors for u or v of 0 and the 0.25 scale give the 8 x 8 DCT as the JPEG
      // standard defines it.
      const double cu = u ? 1 : std::sqrt(0.5), cv = v ? 1 : std::sqrt(0.5);
      coef[v * 8 + u] = static_cast<int>(std::lround(0.25 * cu * cv * sum / q[v * 8 + u]));
    }
  // DC is coded as the change from the previous block of the same component, which is why each
  // component keeps its own previousDc across calls.
  const int diff = coef[0] - previousDc;
  previousDc = coef[0];
  int cat = Category(diff);
  w.Put(dc.code[cat], dc.size[cat]);
  PutValue(w, diff, cat);
  int run = 0;
  for (int k = 1; k < 64; ++k) {
    // Coefficients are visited in zigzag order, the order the quantizer tables were written in.
    const int c = coef[kZigzag[k]];
    if (!c) {
      ++run;
      continue;
    }
    // A run longer than 15 zeros is sent as 0xF0 symbols, each standing for 16 zeros, before the
    // run/size symbol of the next nonzero value.
    while (run > 15) {
      w.Put(ac.code[0xf0], ac.size[0xf0]);
      run -= 16;
    }
    cat = Category(c);
    // The symbol packs the zero run in the high nibble and the size class in the low one; e.g. two
    // zeros before a value of -3 give 0x22.
    const int symbol = run << 4 | cat;
    w.Put(ac.code[symbol], ac.size[symbol]);
    PutValue(w, c, cat);
    run = 0;
  }
  // Trailing zeros cost a single end-of-block symbol; a block whose last coefficient is nonzero
  // needs none.
  if (run) w.Put(ac.code[0], ac.size[0]);
}

void Marker(std::string& out, unsigned char type, const std::string& body) {
  out += '\xff';
  out += static_cast<char>(type);
  // The big-endian length counts its own two bytes plus the body, but not the 0xFF and type bytes.
  const size_t n = body.size() + 2;
  out += static_cast<char>(n >> 8);
  out += static_cast<char>(n & 255);
  out += body;
}

// One DHT table: the class/id byte, the 16 BITS counts, then `count` symbols, which the format
// requires to equal the sum of the counts.
std::string Table(int id, const unsigned char bits[16], const unsigned char* values, int count) {
  std::string t(1, static_cast<char>(id));
  t.append(reinterpret_cast<const char*>(bits), 16);
  t.append(reinterpret_cast<const char*>(values), static_cast<size_t>(count));
  return t;
}

}  // namespace jpeg

std::string Jpeg(const Image& img) {
  using namespace jpeg;
  constexpr int kQuality = 92;
  int q[2][64];
  std::string dqt;
  for (int t = 0; t < 2; ++t) {
    dqt += static_cast<char>(t);
    for (int i = 0; i < 64; ++i) {
      const int base = t ? kChromaQ[i] : kLumaQ[i];
      // At quality 92 the standard tables are scaled by (200 - 184) / 100 = 0.16 with rounding,
      // e.g. a base of 16 becomes (256 + 50) / 100 = 3 and 99 becomes 16; the clamp keeps every
      // step in 1..255.
      q[t][i] = std::clamp((base * (200 - 2 * kQuality) + 50) / 100, 1, 255);
    }
    // DQT lists steps in zigzag order, while q keeps them in natural order for Block, which
    // divides coef[v * 8 + u] by q[v * 8 + u].
    for (int k = 0; k < 64; ++k) dqt += static_cast<char>(q[t][kZigzag[k]]);
  }
  std::string out = "\xff\xd8";
  Marker(out, 0xe0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  Marker(out, 0xdb, dqt);
  // Frame header: 8-bit samples, height before width, each as two big-endian bytes, then the
  // component count of 3.
  std::string sof = {8,
                     static_cast<char>(img.h >> 8),
                     static_cast<char>(img.h & 255),
                     static_cast<char>(img.w >> 8),
                     static_cast<char>(img.w & 255),
                     3};
  // Components 1 to 3 take sampling 0x11, so no subsampling, and quantizer table 0 for the first,
  // 1 for the other two.
  for (int c = 0; c < 3; ++c) sof += {static_cast<char>(c + 1), 0x11, static_cast<char>(c ? 1 : 0)};
  Marker(out, 0xc0, sof);
  // The high nibble of each id picks DC (0) or AC (1) and the low nibble the table number, so luma
  // uses tables 0 and chroma tables 1.
  Marker(out, 0xc4,
         Table(0x00, kDcLumaBits, kDcValues, 12) + Table(0x10, kAcLumaBits, kAcLumaValues, 162) +
             Table(0x01, kDcChromaBits, kDcValues, 12) + Table(0x11, kAcChromaBits, kAcChromaValues, 162));
  // All three components share one interleaved scan; its table choices must agree with the DHT ids
  // above and with the tables the Block calls below use.
  Marker(out, 0xda, std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00", 10));

  const Huffman dcLuma(kDcLumaBits, kDcValues), acLuma(kAcLumaBits, kAcLumaValues);
  const Huffman dcChroma(kDcChromaBits, kDcValues), acChroma(kAcChromaBits, kAcChromaValues);
  BitWriter w(out);
  // One DC predictor per component, each starting at 0 as decoders expect at the start of a scan.
  int dc[3] = {0, 0, 0};
  // Blocks go in raster order, one 8 x 8 block of each component per step since sampling is 1 x 1;
  // a 24 x 24 button gives 9 steps.
  for (int by = 0; by < img.h; by += 8)
    for (int bx = 0; bx < img.w; bx += 8) {
      double planes[3][64];
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          // Edge blocks repeat the last row and column.
          const Rgba& p =
              img.px[static_cast<size_t>(std::min(by + y, img.h - 1)) * img.w + std::min(bx + x, img.w - 1)];
          // Straight-alpha colour is laid on white: an alpha of 0 gives 255 in every channel
          // whatever the stored colour.
          const double r = (p.r * p.a + (1 - p.a)) * 255, g = (p.g * p.a + (1 - p.a)) * 255,
                       b = (p.b * p.a + (1 - p.a)) * 255;
          // Y is level-shifted by -128; Cb and Cr omit the usual +128 offset, which the same shift
          // would cancel, so all three planes are centred on 0.
          planes[0][y * 8 + x] = 0.299 * r + 0.587 * g + 0.114 * b - 128;
          planes[1][y * 8 + x] = -0.168736 * r - 0.331264 * g + 0.5 * b;
          planes[2][y * 8 + x] = 0.5 * r - 0.418688 * g - 0.081312 * b;
        }
      Block(w, planes[0], q[0], dc[0], dcLuma, acLuma);
      Block(w, planes[1], q[1], dc[1], dcChroma, acChroma);
      Block(w, planes[2], q[1], dc[2], dcChroma, acChroma);
    }
  // Padding before the end-of-image marker makes the marker start on a byte boundary.
  w.Pad();
  out += "\xff\xd9";
  return out;
}

// fclose runs even after a short write, and the result is true only when every byte was written
// and the close succeeded.
bool Save(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen((dir / name).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---- the icons ----
const Rgba kWhite = Hex(0xffffff);

// Badges share a 24 x 24 canvas: a white disc of radius 10.5, then the colour disc of radius 8.8,
// leaving a 1.7-pixel white rim, then the glyph, which must come last because Fill composites over
// what is there.
Image Badge(uint32_t colour, const std::function<void(Image&)>& glyph) {
  Image img(24, 24);
  img.Fill(Disc(12, 12, 10.5), kWhite);
  img.Fill(Disc(12, 12, 8.8), Hex(colour));
  glyph(img);
  return img;
}

Image StartIcon() {
  return Badge(0x1e9e3a, [](Image& i) { i.Fill(Polygon({{9, 6.5}, {17.5, 12}, {9, 17.5}}), kWhite); });
}
Image EndIcon() {
  return Badge(0xd22b2b, [](Image& i) { i.Fill(Box(7.5, 7.5, 16.5, 16.5), kWhite); });
}
Image ShakeIcon() {
  return Badge(0xf08c00, [](Image& i) {
    i.Fill(Polygon({{13.5, 5}, {7.5, 13}, {11.5, 13}, {10, 19}, {16.5, 10.5}, {12.5, 10.5}}), kWhite);
  });
}
Image PushIcon() {
  Image img(24, 24);
  // The diamond uses the same white-then-colour layering as Badge, with the blue inset 2.3 pixels
  // from each tip.
  img.Fill(Polygon({{12, 1.5}, {22.5, 12}, {12, 22.5}, {1.5, 12}}), kWhite);
  img.Fill(Polygon({{12, 3.8}, {20.2, 12}, {12, 20.2}, {3.8, 12}}), Hex(0x2463d1));
  img.Fill(Disc(12, 12, 3.2), kWhite);
  return img;
}
Image CentreIcon() {
  Image img(24, 24);
  // A 90 % white ring slightly wider than the red ring drawn next gives the red ring a light
  // outline.
  img.Fill(Ring(12, 12, 9, 2.2), Hex(0xffffff, 0.9));
  img.Fill(Ring(12, 12, 8.2, 1.6), Hex(0xc8102e));
  // Four bars from near the edge to inside the ring make the cross hairs; the centre itself gets
  // only the small disc.
  for (auto b : {Box(11, 1, 13, 8), Box(11, 16, 13, 23), Box(1, 11, 8, 13), Box(16, 11, 23, 13)})
    img.Fill(b, Hex(0xc8102e));
  img.Fill(Disc(12, 12, 1.6), Hex(0xc8102e));
  return img;
}
Image TrackPointIcon() {
  Image img(24, 24);
  img.Fill(Disc(12, 12, 6), kWhite);
  img.Fill(Disc(12, 12, 4.5), Hex(0x5a5a5a));
  return img;
}
Image HighlightIcon() {
  Image img(24, 24);
  // A translucent yellow fill with an opaque ring at its edge; saved only as PNG, so the partial
  // alpha is kept.
  img.Fill(Disc(12, 12, 11), Hex(0xffe14d, 0.45));
  img.Fill(Ring(12, 12, 11, 2), Hex(0xffc400));
  return img;
}

// Speed classes from slow to fast: blue, cyan, green, yellow, orange, red, purple.
constexpr uint32_t kSpeedColours[7] = {0x2f5bd3, 0x11a7c9, 0x2aa52a, 0xe0c000, 0xf07800, 0xd8232a, 0x8e2bb8};

Image SpeedArrow(int speedClass, int courseClass) {
  Image img(24, 24);
  // Course classes step by 10 degrees clockwise from straight up, so class 9 points right and
  // class 18 down; main draws classes 0 to 36, so class 36 has the same direction as class 0.
  const double deg = courseClass * 10.0;
  const std::vector<Pt> arrow = {{12, 1.5}, {19.5, 19.5}, {12, 15.5}, {4.5, 19.5}};
  img.Fill(Polygon(Rotated(arrow, 12, 12, deg)), kWhite);
  const std::vector<Pt> inner = {{12, 4.3}, {17.4, 17.2}, {12, 14.1}, {6.6, 17.2}};
  // speedClass indexes kSpeedColours and must lie in 0..6.
  img.Fill(Polygon(Rotated(inner, 12, 12, deg)), Hex(kSpeedColours[speedClass]));
  return img;
}

Image SpeedBar() {
  // Seven 30-pixel cells plus a 2-pixel margin each side give 214 x 30; the 85 % white background
  // is above the GIF's 0.5 alpha cut, so it stays opaque.
  Image img(7 * 30 + 4, 30);
  img.Fill(Box(0, 0, img.w, img.h), Hex(0xffffff, 0.85));
  const char* labels[7] = {"0", "20", "40", "60", "80", "100", "120+"};
  for (int c = 0; c < 7; ++c) {
    // A 29-pixel swatch starting every 30 pixels leaves a one-pixel gap between colours.
    img.Fill(Box(2 + c * 30, 2, 2 + c * 30 + 29, 14), Hex(kSpeedColours[c]));
    // Labels start 2 pixels into each swatch and sit below it; at scale 2 a digit is 6 x 10
    // pixels, so rows 18 to 28 fit the height, and "120+" ends exactly at the right edge, x = 214.
    Text(img, 4 + c * 30, 18, labels[c], 2, Hex(0x333333));
  }
  return img;
}

// A dark grey disc, or amber when highlighted, with the glyph always drawn in white on top.
Image Button(const std::function<void(Image&, Rgba)>& glyph, bool highlighted) {
  Image img(24, 24);
  img.Fill(Disc(12, 12, 11), highlighted ? Hex(0xf2a900) : Hex(0x4a4a4a));
  glyph(img, kWhite);
  return img;
}

Image CameraIcon() {
  Image img(24, 24);
  img.Fill(Box(2, 7, 22, 20), Hex(0x333333));
  img.Fill(Box(8, 4, 15, 8), Hex(0x333333));
  img.Fill(Disc(12, 13.5, 4.6), kWhite);
  img.Fill(Disc(12, 13.5, 3), Hex(0x2f5bd3));
  return img;
}
Image MoviesIcon() {
  Image img(24, 24);
  img.Fill(Box(2, 4, 22, 20), Hex(0x333333));
  for (int k = 0; k < 5; ++k) {
    img.Fill(Box(3.5 + k * 4, 5.5, 5.5 + k * 4, 7.5), kWhite);
    img.Fill(Box(3.5 + k * 4, 16.5, 5.5 + k * 4, 18.5), kWhite);
  }
  img.Fill(Polygon({{9.5, 9}, {15.5, 12}, {9.5, 15}}), kWhite);
  return img;
}
Image UserIcon() {
  Image img(32, 32);
  img.Fill(Disc(16, 16, 15), kWhite);
  img.Fill(Disc(16, 16, 13.5), Hex(0x2463d1));
  img.Fill(Disc(16, 11.5, 4.5), kWhite);
  // The body is the part of a radius-8 disc centred at (16, 25) between y 17 and 25, its upper
  // half, forming shoulders below the head disc.
  img.Fill([](double x, double y) { return y >= 17 && y <= 25 && (x - 16) * (x - 16) + (y - 25) * (y - 25) <= 64; },
           kWhite);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "img";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A failed directory creation is recorded, but the writes are still attempted.
  bool ok = !ec;
  // Writes a PNG and a GIF of one image under the same stem.
  auto both = [&](const std::string& stem, const Image& img) {
    // Save is called before `&& ok`, so a failed file never stops later ones from being written;
    // ok only records that something failed.
    ok = Save(dir, stem + ".png", Png(img)) && ok;
    ok = Save(dir, stem + ".gif", Gif(img)) && ok;
  };
  both("track_start", StartIcon());
  both("track_end", EndIcon());
  both("marker", ShakeIcon());
  both("push_to_log", PushIcon());
  both("center", CentreIcon());
  both("track_point", TrackPointIcon());
  // These images are written only as PNG, keeping their partial transparency.
  ok = Save(dir, "highlight.png", Png(HighlightIcon())) && ok;
  ok = Save(dir, "camera.png", Png(CameraIcon())) && ok;
  ok = Save(dir, "movies.png", Png(MoviesIcon())) && ok;
  ok = Save(dir, "user.png", Png(UserIcon())) && ok;
  // The speed legend goes out only as GIF, with identical bytes under both names.
  ok = Save(dir, "SPEEDBAR.gif", Gif(SpeedBar())) && ok;
  ok = Save(dir, "GESPDBAR.GIF", Gif(SpeedBar())) && ok;  // the speed legend of the KML documents
  // 7 speed classes by 37 course classes give 259 arrow files named SC_<speed>_<course>.png.
  for (int s = 0; s < 7; ++s)
    for (int c = 0; c <= 36; ++c)
      ok = Save(dir, "SC_" + std::to_string(s) + "_" + std::to_string(c) + ".png", Png(SpeedArrow(s, c))) && ok;
  // Each glyph draws in the colour Button passes; the names serve as file stems and as keys for
  // the report buttons below.
  const std::pair<const char*, std::function<void(Image&, Rgba)>> buttons[] = {
      {"stop", [](Image& i, Rgba w) { i.Fill(Box(7.5, 7.5, 16.5, 16.5), w); }},
      {"run",
       [](Image& i, Rgba w) {
         i.Fill(Polygon({{9, 6.5}, {17.5, 12}, {9, 17.5}}), w);
       }},
      {"pause",
       [](Image& i, Rgba w) {
         i.Fill(Box(7.5, 7, 10.5, 17), w);
         i.Fill(Box(13.5, 7, 16.5, 17), w);
       }},
      {"fast",
       [](Image& i, Rgba w) {
         i.Fill(Polygon({{5.5, 7}, {12, 12}, {5.5, 17}}), w);
         i.Fill(Polygon({{12, 7}, {18.5, 12}, {12, 17}}), w);
       }},
      {"slow",
       [](Image& i, Rgba w) {
         i.Fill(Polygon({{18.5, 7}, {12, 12}, {18.5, 17}}), w);
         i.Fill(Polygon({{12, 7}, {5.5, 12}, {12, 17}}), w);
       }},
  };
  for (const auto& [name, glyph] : buttons) {
    // Every glyph gives a plain <name>.png and a highlighted <name>2.png.
    ok = Save(dir, std::string(name) + ".png", Png(Button(glyph, false))) && ok;
    ok = Save(dir, std::string(name) + "2.png", Png(Button(glyph, true))) && ok;
  }
  // The HTML report's slideshow buttons.
  const std::pair<const char*, const char*> reportButtons[] = {{"BTN_REW.jpg", "slow"},
                                                               {"BTN_FORD.jpg", "fast"},
                                                               {"BTN_RUN.jpg", "run"},
                                                               {"BTN_PAUSE.jpg", "pause"},
                                                               {"BTN_STOP.jpg", "stop"}};
  // Each report file looks up its glyph by name in `buttons`; a name with no match writes nothing
  // and leaves ok unchanged.
  for (const auto& [file, glyphName] : reportButtons)
    for (const auto& [name, glyph] : buttons)
      if (std::string(name) == glyphName) ok = Save(dir, file, Jpeg(Button(glyph, false))) && ok;
  // Exit code 1 means some write failed, 2 wrong usage, 0 every file written.
  if (!ok) {
    std::fprintf(stderr, "cannot write the icons into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
