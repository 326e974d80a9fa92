// picturegen.cpp - draws the picture and writes it as a BMP file.
//
// Usage:
//     vox1_picturegen OUTPUT.bmp
//
// Writes a sunset over a mountain lake with the magazine's name, "VOX 1", in
// chrome letters across the sky: a 320x200 picture with 256 colours, stored
// as a complete Windows BMP file of exactly 65,078 bytes:
//
//     offset    size  field
//          0       2  "BM"
//          2       4  file size, 65,078
//          6       4  reserved, 0
//         10       4  offset of the pixels, 1,078
//         14       4  info header size, 40
//         18       4  width 320, then height 200 (positive: bottom row first)
//         26       2  planes 1, then 2 bytes: 8 bits per pixel
//         30       4  compression 0 (none), then image size 64,000
//         38       8  pixels per metre, horizontal and vertical (2835, 72 dpi)
//         46       8  colours used 0 (all 256), important colours 0
//         54   1,024  colour table: 256 x (blue, green, red, 0), 8 bits each
//      1,078  64,000  200 rows of 320 colour indices, bottom row first
//
// The build runs it once to make picture.bmp and appends that file to the
// finished executable, where the picture viewer finds it as the last 65,078
// bytes. The output depends on nothing but this source: the mountains come
// from a pseudo-random generator with a fixed seed, and the arithmetic uses
// only operations that IEEE doubles round exactly (+ - * / sqrt floor), with
// a sine of its own, so every build on every machine draws the same bytes.
//
// Exit codes: 0 written, 1 the file could not be written, 2 bad arguments.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kHorizon = 128;     // first row of the lake
constexpr int kSunX = 160;
constexpr int kSunY = 101;
constexpr int kSunRadius = 34;

// The colour table in bands; each part of the scene draws from its own.
constexpr int kSkyFirst = 1;      // 95 entries, zenith to horizon
constexpr int kSkyCount = 95;
constexpr int kSunFirst = 96;     // 32, top of the disc to its bottom
constexpr int kSunCount = 32;
constexpr int kFarFirst = 128;    // 24 body shades top to foot, then 8 rim lights
constexpr int kNearFirst = 160;   // the same for the near range
constexpr int kBodyCount = 24;
constexpr int kRimCount = 8;
constexpr int kWaterSkyFirst = 192;   // 32: the sky seen in the water
constexpr int kWaterSkyCount = 32;
constexpr int kWaterSunFirst = 224;   // 8: the sun's glitter
constexpr int kWaterHillFirst = 232;  // 8: the mountains' reflections
constexpr int kChromeFirst = 240;     // 15: the letters, top to bottom
constexpr int kChromeCount = 15;
constexpr int kOutline = 255;

struct Rgb {
    int r, g, b;
};

// A stop of a colour ramp: position 0-1000 and colour.
struct Stop {
    int at;
    Rgb colour;
};

using Indices = std::vector<uint8_t>;   // kWidth * kHeight, top row first

// ---- Arithmetic that gives the same bits everywhere -----------------------

constexpr double kPi = 3.14159265358979323846;

// Sine by range reduction to [-pi/2, pi/2] and a Taylor polynomial; error
// below 1e-7, plenty for waves a few pixels high.
double Sine(double x) {
    x -= 2.0 * kPi * std::floor(x / (2.0 * kPi) + 0.5);   // [-pi, pi)
    if (x > kPi / 2) x = kPi - x;
    if (x < -kPi / 2) x = -kPi - x;
    const double x2 = x * x;
    return x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110)))));
}

// The generator of the C standard's example rand(), fixed seed per use.
struct Random {
    uint32_t state;
    double Next() {   // [0, 1)
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xFFFFFF) / 16777216.0;
    }
};

// A hash of a lattice point to [0, 1), for value noise.
double Lattice(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFFFF) / 16777216.0;
}

// Smooth value noise in [0, 1).
double Noise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = (x - fx) * (x - fx) * (3 - 2 * (x - fx));
    const double ty = (y - fy) * (y - fy) * (3 - 2 * (y - fy));
    const double top = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * tx;
    const double bottom = Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// The 4x4 ordered-dither threshold, 0-15: spreads a fractional shade over
// neighbouring pixels so gradients have no visible bands.
constexpr std::array<std::array<int, 4>, 4> kBayer = {{
    {{0, 8, 2, 10}},
    {{12, 4, 14, 6}},
    {{3, 11, 1, 9}},
    {{15, 7, 13, 5}},
}};

// Picks one of count shades for a level in [0, 1], dithered at (x, y).
int Dither(double level, int count, int x, int y) {
    const double scaled = std::clamp(level, 0.0, 1.0) * (count - 1);
    int shade = static_cast<int>(std::floor(scaled));
    if ((scaled - shade) * 16 > kBayer[y & 3][x & 3] + 0.5) ++shade;
    return std::min(shade, count - 1);
}

// ---- The colour table ----------------------------------------------------

Rgb Ramp(std::initializer_list<Stop> stops, int at) {
    const Stop* previous = stops.begin();
    for (const Stop& stop : stops) {
        if (at <= stop.at) {
            if (stop.at == previous->at) return stop.colour;
            const int span = stop.at - previous->at;
            const int t = at - previous->at;
            auto mix = [&](int a, int b) { return (a * (span - t) + b * t + span / 2) / span; };
            return {mix(previous->colour.r, stop.colour.r), mix(previous->colour.g, stop.colour.g),
                    mix(previous->colour.b, stop.colour.b)};
        }
        previous = &stop;
    }
    return previous->colour;
}

// Position i of count along a ramp, 0-1000.
int Along(int i, int count) { return count == 1 ? 0 : i * 1000 / (count - 1); }

Rgb SkyColour(int at) {
    return Ramp({{0, {12, 8, 46}},
                 {280, {57, 21, 99}},
                 {540, {139, 37, 117}},
                 {750, {223, 81, 87}},
                 {900, {250, 147, 73}},
                 {1000, {255, 207, 119}}},
                at);
}

std::array<Rgb, 256> MakePalette() {
    std::array<Rgb, 256> p{};
    for (int i = 0; i < kSkyCount; ++i) p[kSkyFirst + i] = SkyColour(Along(i, kSkyCount));
    for (int i = 0; i < kSunCount; ++i)
        p[kSunFirst + i] = Ramp({{0, {255, 251, 217}}, {450, {255, 221, 121}}, {1000, {253, 117, 45}}},
                                Along(i, kSunCount));
    for (int i = 0; i < kBodyCount; ++i) {
        p[kFarFirst + i] = Ramp({{0, {127, 63, 141}}, {1000, {77, 37, 103}}}, Along(i, kBodyCount));
        p[kNearFirst + i] = Ramp({{0, {55, 21, 67}}, {1000, {17, 9, 31}}}, Along(i, kBodyCount));
    }
    for (int i = 0; i < kRimCount; ++i) {
        p[kFarFirst + kBodyCount + i] = Ramp({{0, {255, 173, 122}}, {1000, {166, 89, 131}}}, Along(i, kRimCount));
        p[kNearFirst + kBodyCount + i] = Ramp({{0, {238, 113, 85}}, {1000, {93, 37, 75}}}, Along(i, kRimCount));
    }
    // Water: the sky's colours, darker and bluer.
    for (int i = 0; i < kWaterSkyCount; ++i) {
        const Rgb s = SkyColour(Along(i, kWaterSkyCount));
        p[kWaterSkyFirst + i] = {s.r * 62 / 100, s.g * 66 / 100 + 5, std::min(255, s.b * 70 / 100 + 23)};
    }
    for (int i = 0; i < 8; ++i) {
        p[kWaterSunFirst + i] = Ramp({{0, {255, 239, 173}}, {1000, {233, 129, 67}}}, Along(i, 8));
        p[kWaterHillFirst + i] = Ramp({{0, {73, 35, 94}}, {1000, {13, 7, 29}}}, Along(i, 8));
    }
    // Chrome: sky-white to deep blue above a hard horizon line, then gold.
    for (int i = 0; i < kChromeCount; ++i)
        p[kChromeFirst + i] = Ramp({{0, {251, 253, 255}},
                                    {357, {93, 151, 237}},
                                    {500, {17, 27, 87}},
                                    {571, {117, 59, 19}},
                                    {786, {231, 153, 41}},
                                    {1000, {255, 243, 171}}},
                                   Along(i, kChromeCount));
    p[kOutline] = {7, 3, 19};
    return p;
}

// ---- The scene -------------------------------------------------------------

// A mountain ridge by midpoint displacement: the row of the ridge line for
// every column, shaped by an envelope that keeps the valley round the sun low.
std::array<double, kWidth> Ridge(uint32_t seed, double roughness, double (*envelope)(int)) {
    constexpr int kPoints = 513;
    std::array<double, kPoints> h{};
    Random random{seed};
    h[0] = random.Next();
    h[kPoints - 1] = random.Next();
    double amplitude = 1.0;
    for (int step = kPoints - 1; step > 1; step /= 2) {
        for (int i = step / 2; i < kPoints; i += step)
            h[i] = (h[i - step / 2] + h[i + step / 2]) / 2 + (random.Next() - 0.5) * amplitude;
        amplitude *= roughness;
    }
    const auto [low, high] = std::minmax_element(h.begin(), h.end());
    const double lo = *low;
    const double range = *high - *low;
    std::array<double, kWidth> ridge{};
    for (int x = 0; x < kWidth; ++x) {
        const double v = (h[x * (kPoints - 1) / (kWidth - 1)] - lo) / range;
        ridge[x] = kHorizon - envelope(x) * (0.35 + 0.65 * v);
    }
    return ridge;
}

double FarEnvelope(int x) {
    const double away = std::min(1.0, std::abs(x - kSunX) / 150.0);
    return 12 + 48 * away * away;
}

double NearEnvelope(int x) {
    const double away = std::clamp((std::abs(x - kSunX) - 55) / 105.0, 0.0, 1.0);
    return 3 + 38 * away;
}

double DistanceToSun(double x, double y) {
    return std::sqrt((x - kSunX) * (x - kSunX) + (y - kSunY) * (y - kSunY));
}

// The sky, the sun, both mountain ranges and the lake's reflection of them.
void DrawLandscape(Indices& px) {
    auto at = [&](int x, int y) -> uint8_t& { return px[static_cast<size_t>(y * kWidth + x)]; };

    // Sky: a vertical ramp, brighter round the sun, with dark streaks of
    // cloud low over the mountains.
    for (int y = 0; y < kHorizon; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            double level = static_cast<double>(y) / (kHorizon - 1);
            const double d = DistanceToSun(x, y);
            if (d < 120) level += 0.28 * (1 - d / 120) * (1 - d / 120);
            if (y > 52 && y < 112) {
                const double cloud = Noise(x / 38.0, y / 4.5, 7);
                const double band = 1 - std::abs(y - 82) / 30.0;
                if (cloud > 0.58) level -= (cloud - 0.58) * 0.9 * band;
            }
            at(x, y) = static_cast<uint8_t>(kSkyFirst + Dither(level, kSkyCount, x, y));
        }
    }

    // A few stars in the dark top of the sky.
    Random stars{19950501};
    for (int i = 0; i < 90; ++i) {
        const int x = static_cast<int>(stars.Next() * kWidth);
        const int y = static_cast<int>(stars.Next() * stars.Next() * 56);
        at(x, y) = static_cast<uint8_t>(i % 3 == 0 ? kChromeFirst : kSkyFirst + kSkyCount - 1);
    }

    // The sun: a disc shaded top to bottom, its lower half cut by bars of
    // the plain sky behind it (without the glow) that widen towards the
    // horizon.
    for (int y = kSunY - kSunRadius; y < kHorizon; ++y) {
        const int dy = y - kSunY;
        const bool bar = dy >= -8 && (dy + 8) % 6 < 1 + (dy + 8) / 10;
        for (int x = kSunX - kSunRadius; x <= kSunX + kSunRadius; ++x) {
            if (DistanceToSun(x, y) > kSunRadius) continue;
            if (bar) {
                const double level = static_cast<double>(y) / (kHorizon - 1) - 0.04;
                at(x, y) = static_cast<uint8_t>(kSkyFirst + Dither(level, kSkyCount, x, y));
                continue;
            }
            const double level = static_cast<double>(y - (kSunY - kSunRadius)) / (2 * kSunRadius);
            at(x, y) = static_cast<uint8_t>(kSunFirst + Dither(level, kSunCount, x, y));
        }
    }

    // The mountains: the far range hazy, the near one dark; the slopes that
    // face the sun catch a rim of light along the ridge.
    const std::array<double, kWidth> far = Ridge(1995, 0.56, FarEnvelope);
    const std::array<double, kWidth> near = Ridge(414, 0.62, NearEnvelope);
    auto drawRange = [&](const std::array<double, kWidth>& ridge, int first, uint32_t seed) {
        for (int x = 0; x < kWidth; ++x) {
            const int top = static_cast<int>(std::floor(ridge[x] + 0.5));
            const int toward = x < kSunX ? 1 : -1;
            const int nx = std::clamp(x + toward, 0, kWidth - 1);
            const bool facesSun = ridge[nx] > ridge[x] + 0.15;
            for (int y = std::max(top, 0); y < kHorizon; ++y) {
                const int depth = y - top;
                if (facesSun && depth < 2) {
                    const double glow = std::min(1.0, DistanceToSun(x, y) / 170);
                    at(x, y) = static_cast<uint8_t>(first + kBodyCount + Dither(glow, kRimCount, x, y));
                    continue;
                }
                double level = static_cast<double>(depth) / std::max(1, kHorizon - top);
                level += (Noise(x / 6.0, y / 3.0, seed) - 0.5) * 0.35;
                at(x, y) = static_cast<uint8_t>(first + Dither(level, kBodyCount, x, y));
            }
        }
    };
    drawRange(far, kFarFirst, 3);
    drawRange(near, kNearFirst, 5);

    // The lake mirrors the land above the horizon, the mirror broken by
    // waves that grow towards the shore in front; each colour of the scene
    // has its darker counterpart in the water.
    for (int y = kHorizon; y < kHeight; ++y) {
        const int d = y - kHorizon;
        const double amplitude = 0.6 + d * 0.055;
        for (int x = 0; x < kWidth; ++x) {
            const double wave = Sine(x * 0.085 + d * d * 0.031) + 0.5 * Sine(x * 0.21 - d * 0.73);
            const int sx = std::clamp(static_cast<int>(std::floor(x + amplitude * wave + 0.5)), 0, kWidth - 1);
            const int lift = static_cast<int>(std::floor(Sine(x * 0.047 + d * 0.9) * d * 0.04 + 0.5));
            const int sy = std::clamp(kHorizon - 1 - d + lift, 0, kHorizon - 1);
            const int source = at(sx, sy);
            int water;
            if (source >= kSkyFirst && source < kSkyFirst + kSkyCount) {
                water = kWaterSkyFirst + (source - kSkyFirst) * (kWaterSkyCount - 1) / (kSkyCount - 1);
            } else if (source >= kSunFirst && source < kSunFirst + kSunCount) {
                water = kWaterSunFirst + (source - kSunFirst) * 7 / (kSunCount - 1);
            } else if (source >= kFarFirst && source < kFarFirst + kBodyCount + kRimCount) {
                water = kWaterHillFirst + (source - kFarFirst < kBodyCount ? 1 + (source - kFarFirst) / 12 : 0);
            } else if (source >= kNearFirst && source < kNearFirst + kBodyCount + kRimCount) {
                water = kWaterHillFirst + (source - kNearFirst < kBodyCount ? 5 + (source - kNearFirst) / 12 : 3);
            } else {
                water = kWaterSkyFirst + kWaterSkyCount - 1;   // a star
            }
            at(x, y) = static_cast<uint8_t>(water);
        }
    }

    // The shore line where the mountains meet the water.
    for (int x = 0; x < kWidth; ++x) at(x, kHorizon) = kWaterHillFirst + 7;
}

// ---- The name ----------------------------------------------------------------

struct Segment {
    double x1, y1, x2, y2;
};

double DistanceToSegment(double px, double py, const Segment& s) {
    const double dx = s.x2 - s.x1;
    const double dy = s.y2 - s.y1;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - (s.x1 + t * dx);
    const double ey = py - (s.y1 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

constexpr int kTextLeft = 66;
constexpr int kTextTop = 9;
constexpr int kLetterHeight = 44;
constexpr double kStroke = 4.6;   // half the stroke width

// How far (x, y) lies from the letters V O X 1: negative inside a stroke.
double DistanceToName(double x, double y) {
    // Letters 36 wide on a 44 pixel pitch, the 1 after a word space.
    constexpr double kTop = kTextTop + kStroke;
    constexpr double kBottom = kTextTop + kLetterHeight - kStroke;
    const double v = kTextLeft;
    const double o = kTextLeft + 44;
    const double xx = kTextLeft + 88;
    const double one = kTextLeft + 148;
    const Segment segments[] = {
        {v + 4.6, kTop, v + 18, kBottom},           {v + 31.4, kTop, v + 18, kBottom},
        {xx + 4.6, kTop, xx + 31.4, kBottom},       {xx + 31.4, kTop, xx + 4.6, kBottom},
        {one + 20, kTop, one + 20, kBottom},        {one + 20, kTop, one + 8, kTop + 9},
        {one + 6, kBottom, one + 32, kBottom},
    };
    double best = 1e9;
    for (const Segment& s : segments) best = std::min(best, DistanceToSegment(x, y, s) - kStroke);
    // The O: a ring round a short upright axis, so it is a rounded box.
    const Segment axis{o + 18, kTop + 13.4, o + 18, kBottom - 13.4};
    const double ring = std::abs(DistanceToSegment(x, y, axis) - (18 - kStroke)) - kStroke;
    return std::min(best, ring);
}

// Chrome letters with a dark outline and a drop shadow down to the right.
void DrawName(Indices& px) {
    for (int y = 0; y < kHorizon; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double d = DistanceToName(x + 0.5, y + 0.5);
            uint8_t& p = px[static_cast<size_t>(y * kWidth + x)];
            if (d <= 0) {
                const double level = static_cast<double>(y - kTextTop) / (kLetterHeight - 1);
                p = static_cast<uint8_t>(kChromeFirst + Dither(level, kChromeCount, x, y));
            } else if (d <= 1.4 || DistanceToName(x - 2.5, y - 2.5) <= 1.0) {
                p = kOutline;
            }
        }
    }
}

// ---- The file ----------------------------------------------------------------

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> EncodeBmp(const std::array<Rgb, 256>& palette, const Indices& px) {
    constexpr uint32_t kTableBytes = 256 * 4;
    constexpr uint32_t kPixelBytes = kWidth * kHeight;
    constexpr uint32_t kPixelOffset = 14 + 40 + kTableBytes;
    std::vector<uint8_t> out;
    out.reserve(kPixelOffset + kPixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, kPixelOffset + kPixelBytes);
    Put32(out, 0);
    Put32(out, kPixelOffset);
    Put32(out, 40);
    Put32(out, kWidth);
    Put32(out, kHeight);
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, kPixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (const Rgb& c : palette) {
        out.push_back(static_cast<uint8_t>(c.b));
        out.push_back(static_cast<uint8_t>(c.g));
        out.push_back(static_cast<uint8_t>(c.r));
        out.push_back(0);
    }
    for (int y = kHeight - 1; y >= 0; --y)
        out.insert(out.end(), px.begin() + y * kWidth, px.begin() + (y + 1) * kWidth);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vox1_picturegen OUTPUT.bmp\n");
        return 2;
    }
    Indices px(static_cast<size_t>(kWidth * kHeight), 0);
    DrawLandscape(px);
    DrawName(px);
    const std::vector<uint8_t> bmp = EncodeBmp(MakePalette(), px);

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "vox1_picturegen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
