// Draws the program's own map icons (start, end, shake-on, push, go-to, track point, the 7 x 37
// speed-class arrows, the speed legend, the photo-track buttons and the KML icons) and writes them
// as PNG and GIF files into OUTDIR/img. The shapes are drawn with 4 x 4 supersampling; the GIF
// forms get binary transparency and a fixed 5-level colour cube, so no image comes from outside.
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

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // 0..1, not premultiplied
};
Rgba Hex(uint32_t rgb, double a = 1) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}

struct Image {
  int w, h;
  std::vector<Rgba> px;
  Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}

  // Paints `colour` where inside(x, y) holds (coordinates in pixels, y down), with coverage
  // from 4 x 4 samples per pixel, composited over what is there.
  void Fill(const std::function<bool(double, double)>& inside, Rgba colour) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        if (!hits) continue;
        const double a = colour.a * hits / 16.0;
        Rgba& d = px[static_cast<size_t>(y) * w + x];
        const double out = a + d.a * (1 - a);
        d.r = (colour.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (colour.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (colour.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
      }
  }
};

using Pt = std::pair<double, double>;

std::function<bool(double, double)> Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
std::function<bool(double, double)> Ring(double cx, double cy, double r, double width) {
  return [=](double x, double y) {
    const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    return d <= r && d >= r - width;
  };
}
std::function<bool(double, double)> Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}
std::function<bool(double, double)> Polygon(std::vector<Pt> pts) {
  return [pts = std::move(pts)](double x, double y) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto [xi, yi] = pts[i];
      const auto [xj, yj] = pts[j];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
}
// Points rotated by `deg` clockwise about (cx, cy).
std::vector<Pt> Rotated(std::vector<Pt> pts, double cx, double cy, double deg) {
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
    x += 4 * scale;
  }
}

// ---- file formats ----
void Put32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 255);
}
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  std::string body = type + data;
  out += body;
  Put32(out,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
unsigned char Byte(double v) {
  return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

std::string Png(const Image& img) {
  std::string raw;
  for (int y = 0; y < img.h; ++y) {
    raw += '\0';
    for (int x = 0; x < img.w; ++x) {
      const Rgba& p = img.px[static_cast<size_t>(y) * img.w + x];
      raw += static_cast<char>(Byte(p.r));
      raw += static_cast<char>(Byte(p.g));
      raw += static_cast<char>(Byte(p.b));
      raw += static_cast<char>(Byte(p.a));
    }
  }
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
  out += static_cast<char>(7);  // minimum code size
  std::string codes;
  int run = 0;
  for (const Rgba& p : img.px) {
    if (run == 0) codes += static_cast<char>(128);  // clear
    int index = 125;
    if (p.a >= 0.5) {
      // Edge pixels are blended onto white, the usual background of the map controls.
      auto level = [&](double c) { return static_cast<int>(std::lround((c * p.a + (1 - p.a)) * 4)); };
      index = level(p.r) * 25 + level(p.g) * 5 + level(p.b);
    }
    codes += static_cast<char>(index);
    run = (run + 1) % 125;
  }
  codes += static_cast<char>(129);  // end of information
  for (size_t at = 0; at < codes.size(); at += 255) {
    const std::string block = codes.substr(at, 255);
    out += static_cast<char>(block.size());
    out += block;
  }
  out += '\0';
  out += ';';
  return out;
}

bool Save(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen((dir / name).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---- the icons ----
const Rgba kWhite = Hex(0xffffff);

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
  img.Fill(Polygon({{12, 1.5}, {22.5, 12}, {12, 22.5}, {1.5, 12}}), kWhite);
  img.Fill(Polygon({{12, 3.8}, {20.2, 12}, {12, 20.2}, {3.8, 12}}), Hex(0x2463d1));
  img.Fill(Disc(12, 12, 3.2), kWhite);
  return img;
}
Image CentreIcon() {
  Image img(24, 24);
  img.Fill(Ring(12, 12, 9, 2.2), Hex(0xffffff, 0.9));
  img.Fill(Ring(12, 12, 8.2, 1.6), Hex(0xc8102e));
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
  img.Fill(Disc(12, 12, 11), Hex(0xffe14d, 0.45));
  img.Fill(Ring(12, 12, 11, 2), Hex(0xffc400));
  return img;
}

// Speed classes from slow to fast: blue, cyan, green, yellow, orange, red, purple.
constexpr uint32_t kSpeedColours[7] = {0x2f5bd3, 0x11a7c9, 0x2aa52a, 0xe0c000, 0xf07800, 0xd8232a, 0x8e2bb8};

Image SpeedArrow(int speedClass, int courseClass) {
  Image img(24, 24);
  const double deg = courseClass * 10.0;
  const std::vector<Pt> arrow = {{12, 1.5}, {19.5, 19.5}, {12, 15.5}, {4.5, 19.5}};
  img.Fill(Polygon(Rotated(arrow, 12, 12, deg)), kWhite);
  const std::vector<Pt> inner = {{12, 4.3}, {17.4, 17.2}, {12, 14.1}, {6.6, 17.2}};
  img.Fill(Polygon(Rotated(inner, 12, 12, deg)), Hex(kSpeedColours[speedClass]));
  return img;
}

Image SpeedBar() {
  Image img(7 * 30 + 4, 30);
  img.Fill(Box(0, 0, img.w, img.h), Hex(0xffffff, 0.85));
  const char* labels[7] = {"0", "20", "40", "60", "80", "100", "120+"};
  for (int c = 0; c < 7; ++c) {
    img.Fill(Box(2 + c * 30, 2, 2 + c * 30 + 29, 14), Hex(kSpeedColours[c]));
    Text(img, 4 + c * 30, 18, labels[c], 2, Hex(0x333333));
  }
  return img;
}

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
  bool ok = !ec;
  auto both = [&](const std::string& stem, const Image& img) {
    ok = Save(dir, stem + ".png", Png(img)) && ok;
    ok = Save(dir, stem + ".gif", Gif(img)) && ok;
  };
  both("track_start", StartIcon());
  both("track_end", EndIcon());
  both("marker", ShakeIcon());
  both("push_to_log", PushIcon());
  both("center", CentreIcon());
  both("track_point", TrackPointIcon());
  ok = Save(dir, "highlight.png", Png(HighlightIcon())) && ok;
  ok = Save(dir, "camera.png", Png(CameraIcon())) && ok;
  ok = Save(dir, "movies.png", Png(MoviesIcon())) && ok;
  ok = Save(dir, "user.png", Png(UserIcon())) && ok;
  ok = Save(dir, "SPEEDBAR.gif", Gif(SpeedBar())) && ok;
  ok = Save(dir, "GESPDBAR.GIF", Gif(SpeedBar())) && ok;  // the speed legend of the KML documents
  for (int s = 0; s < 7; ++s)
    for (int c = 0; c <= 36; ++c)
      ok = Save(dir, "SC_" + std::to_string(s) + "_" + std::to_string(c) + ".png", Png(SpeedArrow(s, c))) && ok;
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
    ok = Save(dir, std::string(name) + ".png", Png(Button(glyph, false))) && ok;
    ok = Save(dir, std::string(name) + "2.png", Png(Button(glyph, true))) && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "cannot write the icons into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
