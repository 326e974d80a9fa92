// picturegen.cpp - draws the issue's picture and writes it as a BMP file.
//
// Usage:
//     vox1_picturegen OUTPUT.bmp
//
// Ray-traces the picture: a chrome ball, a glass ball and a red one on a
// chequered floor under a graded blue sky with fleecy clouds, and the
// magazine's name, "VOX 1", standing behind them in chrome tubes; one sun
// with soft shadows, reflections and refraction, edges smoothed by extra
// rays where neighbouring samples differ. The true-colour result is cut
// down to 256 colours chosen for it (median cut) and dithered by error
// diffusion (Floyd-Steinberg), and the painter signs it in the corner. It
// is stored as a complete Windows BMP file of exactly 65,078 bytes:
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
// bytes. The output depends on nothing but this source: the tracer uses only
// operations that IEEE doubles round exactly (+ - * / sqrt floor), compiled
// without fused multiply-adds, and everything after the tracer is integer
// arithmetic, so every build on every machine draws the same bytes.
//
// Exit codes: 0 written, 1 the file could not be written, 2 bad arguments.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "content/picture_block.h"

namespace {

constexpr int kWidth = kPictureWidth;
constexpr int kHeight = kPictureHeight;

// ---- Vectors -------------------------------------------------------------------

struct Vec {
    double x, y, z;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec operator*(Vec a, Vec b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec a) { return a * (1 / std::sqrt(Dot(a, a))); }
Vec Mix(Vec a, Vec b, double t) { return a * (1 - t) + b * t; }
Vec Reflect(Vec d, Vec n) { return d - n * (2 * Dot(d, n)); }

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

double Smooth(double edge0, double edge1, double v)
{
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// v to the power 2^k, by squaring.
double PowerOfTwo(double v, int k)
{
    for (int i = 0; i < k; ++i) v *= v;
    return v;
}

// ---- The scene -------------------------------------------------------------------

enum class Finish { Chrome, Glass, Red };

struct Ball {
    Vec centre;
    double radius;
    Finish finish;
};

// A tube of the name: the points within radius of a segment.
struct Tube {
    Vec a, b;
};

constexpr double kTubeRadius = 0.26;

const Ball kBalls[] = {
    {{1.95, 0.9, 2.3}, 0.9, Finish::Chrome},
    {{-1.85, 0.75, 1.3}, 0.75, Finish::Glass},
    {{0.15, 0.45, 0.1}, 0.45, Finish::Red},
};

// The letters V O X 1 standing on the floor behind the balls, drawn in a
// box one unit high and scaled; the name is centred on x = 0. It leans back
// a little, so that its upright strokes mirror the sky above the horizon
// as the slanting ones do, and not only the haze along it.
constexpr double kNameZ = 13.0;
constexpr double kNameScale = 4.2;   // the letters' height
constexpr double kNameLean = 0.2;   // backwards, per unit of height
constexpr double kNameWidth = 3.45;   // in letter units, V to 1
constexpr double kNameLeft = -kNameWidth / 2 * kNameScale - kTubeRadius;
constexpr double kNameRight = kNameWidth / 2 * kNameScale + kTubeRadius;
constexpr double kNameTop = kNameScale + kTubeRadius;
constexpr double kNameNear = kNameZ - kTubeRadius, kNameFar = kNameZ + kNameTop * kNameLean + kTubeRadius;

std::vector<Tube> NameTubes()
{
    std::vector<Tube> t;
    auto add = [&](double x1, double y1, double x2, double y2) {
        auto at = [](double x, double y) {
            const double height = kTubeRadius + y * (kNameScale - kTubeRadius);
            return Vec{(x - kNameWidth / 2) * kNameScale, height, kNameZ + height * kNameLean};
        };
        t.push_back({at(x1, y1), at(x2, y2)});
    };
    // V
    add(0.0, 1, 0.3, 0);
    add(0.6, 1, 0.3, 0);
    // O: a ring of twelve straight pieces round an upright oval.
    constexpr double ox = 1.12, oy = 0.5, rx = 0.28, ry = 0.5;
    // Cosines of 0, 30, ... 330 degrees; the sines are the same, a quarter turn on.
    const double c[12]
        = {1, 0.8660254037844386, 0.5, 0, -0.5, -0.8660254037844386, -1, -0.8660254037844386, -0.5, 0, 0.5, 0.8660254037844386};
    for (int i = 0; i < 12; ++i) {
        const int j = (i + 1) % 12;
        add(ox + rx * c[i], oy + ry * c[(i + 9) % 12], ox + rx * c[j], oy + ry * c[(j + 9) % 12]);
    }
    // X
    add(1.64, 1, 2.24, 0);
    add(2.24, 1, 1.64, 0);
    // 1, after a word space
    add(3.2, 1, 3.2, 0);
    add(3.2, 1, 2.95, 0.8);
    add(2.95, 0, 3.45, 0);
    return t;
}

const std::vector<Tube> kTubes = NameTubes();

const Vec kSun = Unit({-0.8, 0.42, 0.3});   // towards the sun: low on the left, a little ahead
constexpr double kSunSize = 0.04;   // the penumbra's widening per unit of distance
// Room round the name's box for its shadows' penumbra: the tops of the
// letters shade the floor some eight units away, where it is half a unit wide.
constexpr double kNameShadowMargin = 0.8;

struct Ray {
    Vec origin, dir;
};

enum class Thing { None, Floor, Ball, Tube };

struct Hit {
    double t = 1e30;
    Thing thing = Thing::None;
    int index = 0;
};

// Nearest t > 0 where the ray enters the ball (or leaves it, from inside).
double HitBall(const Ray& r, const Ball& b, bool inside)
{
    const Vec oc = r.origin - b.centre;
    const double half = Dot(oc, r.dir);
    const double c = Dot(oc, oc) - b.radius * b.radius;
    const double disc = half * half - c;
    if (disc < 0) return -1;
    const double root = std::sqrt(disc);
    return inside ? -half + root : -half - root;
}

double HitTube(const Ray& r, const Tube& tube)
{
    const Vec ba = tube.b - tube.a;
    const Vec oa = r.origin - tube.a;
    const double baba = Dot(ba, ba);
    const double bard = Dot(ba, r.dir);
    const double baoa = Dot(ba, oa);
    const double rdoa = Dot(r.dir, oa);
    const double oaoa = Dot(oa, oa);
    const double a = baba - bard * bard;
    if (a > 1e-12) {
        const double b = baba * rdoa - baoa * bard;
        const double c = baba * oaoa - baoa * baoa - kTubeRadius * kTubeRadius * baba;
        const double h = b * b - a * c;
        if (h < 0) return -1;
        const double t = (-b - std::sqrt(h)) / a;
        const double y = baoa + t * bard;
        if (y > 0 && y < baba) return t;
        // Otherwise the ray may meet a rounded end.
        const Vec oc = y <= 0 ? oa : r.origin - tube.b;
        const double hb = Dot(r.dir, oc);
        const double hc = Dot(oc, oc) - kTubeRadius * kTubeRadius;
        const double hh = hb * hb - hc;
        return hh > 0 ? -hb - std::sqrt(hh) : -1;
    }
    return -1;
}

Vec TubeNormal(Vec p, const Tube& tube)
{
    const Vec ba = tube.b - tube.a;
    const Vec pa = p - tube.a;
    const double h = Clamp01(Dot(pa, ba) / Dot(ba, ba));
    return (pa - ba * h) * (1 / kTubeRadius);
}

// Whether the ray may pass within margin of the name's box.
bool MayHitName(const Ray& r, double margin)
{
    // Where the ray crosses the name's slab, is it inside the box?
    if (std::abs(r.dir.z) < 1e-9) return false;
    const double t1 = (kNameNear - r.origin.z) / r.dir.z;
    const double t2 = (kNameFar - r.origin.z) / r.dir.z;
    for (double t : {t1, t2}) {
        if (t < 0) continue;
        const Vec p = r.origin + r.dir * t;
        if (p.x > kNameLeft - margin && p.x < kNameRight + margin && p.y < kNameTop + margin) return true;
    }
    return false;
}

Hit Nearest(const Ray& r, int skipBall)
{
    constexpr double kEps = 1e-6;
    Hit hit;
    if (r.dir.y < 0) {
        const double t = -r.origin.y / r.dir.y;
        if (t > kEps) hit = {t, Thing::Floor, 0};
    }
    for (int i = 0; i < 3; ++i) {
        if (i == skipBall) continue;
        const double t = HitBall(r, kBalls[i], false);
        if (t > kEps && t < hit.t) hit = {t, Thing::Ball, i};
    }
    if (MayHitName(r, 0.3)) {
        for (int i = 0; i < static_cast<int>(kTubes.size()); ++i) {
            const double t = HitTube(r, kTubes[static_cast<size_t>(i)]);
            if (t > kEps && t < hit.t) hit = {t, Thing::Tube, i};
        }
    }
    return hit;
}

// How much sunlight reaches p: each ball or tube near the way to the sun
// takes its share, fading over a penumbra that widens with distance.
double Sunlight(Vec p)
{
    double light = 1;
    for (const Ball& b : kBalls) {
        const Vec pc = b.centre - p;
        const double along = Dot(pc, kSun);
        if (along <= 0) continue;
        const Vec off = pc - kSun * along;
        const double miss = std::sqrt(Dot(off, off));
        const double w = kSunSize * along;
        const double shade = 1 - Smooth(b.radius - w, b.radius + w, miss);
        light *= 1 - shade * (b.finish == Finish::Glass ? 0.55 : 1.0);
    }
    // The name stands behind everything else and so shades only the floor
    // beside and behind its foot.
    if (MayHitName({p, kSun}, kNameShadowMargin)) {
        for (const Tube& tube : kTubes) {
            // Closest approach of the ray p + s*sun (s >= 0) to the segment.
            const Vec d2 = tube.b - tube.a;
            const Vec rr = p - tube.a;
            const double e = Dot(d2, d2), f = Dot(d2, rr), c = Dot(kSun, rr), b = Dot(kSun, d2);
            const double denom = e - b * b;
            double s = denom > 1e-12 ? std::max(0.0, (b * f - c * e) / denom) : 0;
            double u = (b * s + f) / e;
            if (u < 0) {
                u = 0;
                s = std::max(0.0, -c);
            } else if (u > 1) {
                u = 1;
                s = std::max(0.0, b - c);
            }
            const Vec gap = p + kSun * s - (tube.a + d2 * u);
            const double miss = std::sqrt(Dot(gap, gap));
            const double w = kSunSize * s + 0.01;
            light *= Smooth(kTubeRadius - w, kTubeRadius + w, miss);
        }
    }
    return light;
}

const Vec kZenith = {0.09, 0.19, 0.56};
const Vec kHorizonSky = {0.80, 0.86, 0.97};
const Vec kHaze = {0.86, 0.84, 0.86};

// A hash of a lattice point to [0, 1), for value noise.
double Lattice(int x, int y)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFFFF) / 16777216.0;
}

// Smooth value noise in [0, 1).
double Noise(double x, double y)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = (x - fx) * (x - fx) * (3 - 2 * (x - fx));
    const double ty = (y - fy) * (y - fy) * (3 - 2 * (y - fy));
    const double top = Lattice(ix, iy) + (Lattice(ix + 1, iy) - Lattice(ix, iy)) * tx;
    const double bottom = Lattice(ix, iy + 1) + (Lattice(ix + 1, iy + 1) - Lattice(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

Vec Sky(Vec d)
{
    const double up = Clamp01(d.y);
    const double t = 1 - (1 - up) * (1 - up) * (1 - up);   // pale only close to the horizon
    Vec c = Mix(kHorizonSky, kZenith, t);
    // Fleecy clouds on a plane high above, thinning towards the horizon.
    if (d.y > 0.02) {
        const double reach = 30 / d.y;
        const double cx = d.x * reach / 22, cz = d.z * reach / 22;
        const double n = 0.55 * Noise(cx, cz) + 0.3 * Noise(cx * 2.1 + 7.3, cz * 2.1) + 0.15 * Noise(cx * 4.3, cz * 4.3 + 3.1);
        const double cloud = Smooth(0.52, 0.78, n) * Smooth(0.02, 0.25, d.y);
        c = Mix(c, Vec{0.96, 0.96, 0.98} * (0.8 + 0.2 * n), cloud * 0.85);
    }
    // The sun itself, seen only in reflections.
    const double toward = Dot(d, kSun);
    if (toward > 0.9975)
        c = {1.2, 1.15, 1.0};
    else if (toward > 0.97)
        c = Mix(c, {1.0, 0.95, 0.82}, PowerOfTwo((toward - 0.97) / 0.0275, 2));
    return c;
}

Vec Trace(const Ray& r, int depth, int skipBall);

// The chequered floor: ivory and deep blue tiles, a little glossy, fading
// into haze towards the horizon.
Vec ShadeFloor(const Ray& r, double t, int depth)
{
    const Vec p = r.origin + r.dir * t;
    const int tx = static_cast<int>(std::floor(p.x));
    const int tz = static_cast<int>(std::floor(p.z));
    const bool light = ((tx + tz) & 1) == 0;
    const Vec base = light ? Vec{0.88, 0.85, 0.76} : Vec{0.05, 0.05, 0.08};
    const double sun = Sunlight(p);
    const double diffuse = kSun.y * sun;
    Vec c = base * (0.16 + 1.05 * diffuse);
    if (depth < 3) {
        const Vec mirrored = Trace({p, Reflect(r.dir, {0, 1, 0})}, depth + 1, -1);
        c = Mix(c, mirrored, light ? 0.12 : 0.30);
    }
    const double fog = t * t / (t * t + 26.0 * 26.0);
    return Mix(c, kHaze, fog);
}

double Highlight(Vec dir, Vec n, double sun, int powerOfTwo)
{
    const double h = Dot(Reflect(dir, n), kSun);
    return h > 0 ? PowerOfTwo(h, powerOfTwo) * sun : 0;
}

Vec ShadeBall(const Ray& r, double t, int index, int depth)
{
    const Ball& b = kBalls[index];
    const Vec p = r.origin + r.dir * t;
    const Vec n = (p - b.centre) * (1 / b.radius);
    const double sun = Sunlight(p + n * 1e-4);
    switch (b.finish) {
    case Finish::Chrome: {
        const Vec mirrored = depth < 4 ? Trace({p, Reflect(r.dir, n)}, depth + 1, index) : kHaze;
        const double shine = Highlight(r.dir, n, sun, 7);
        return mirrored * Vec{0.86, 0.87, 0.90} + Vec{1, 1, 1} * shine;
    }
    case Finish::Red: {
        const double lambert = std::max(0.0, Dot(n, kSun)) * sun;
        Vec c = Vec{0.78, 0.06, 0.05} * (0.22 + 0.85 * lambert);
        if (depth < 4) c = Mix(c, Trace({p, Reflect(r.dir, n)}, depth + 1, index), 0.18);
        return c + Vec{1, 1, 1} * Highlight(r.dir, n, sun, 6);
    }
    case Finish::Glass:
    default: {
        // Fresnel by Schlick's rule, glass of index 1.5; the ray bends in,
        // crosses the ball and bends out again (or is reflected inside).
        const double cosIn = -Dot(r.dir, n);
        const double k = 1 - cosIn;
        const double reflectance = 0.04 + 0.96 * k * k * k * k * k;
        Vec c = Vec{0, 0, 0};
        if (depth < 5) {
            c = Trace({p, Reflect(r.dir, n)}, depth + 1, index) * reflectance;
            constexpr double eta = 1 / 1.5;
            const double sin2 = eta * eta * (1 - cosIn * cosIn);
            const Vec in = Unit(r.dir * eta + n * (eta * cosIn - std::sqrt(1 - sin2)));
            Vec inside = in;
            Vec from = p;
            Vec out = in;
            for (int bounce = 0; bounce < 3; ++bounce) {
                const double exitT = HitBall({from, inside}, b, true);
                const Vec q = from + inside * exitT;
                const Vec m = (b.centre - q) * (1 / b.radius);   // inward normal at the exit
                const double cosOut = -Dot(inside, m);
                const double s2 = 1.5 * 1.5 * (1 - cosOut * cosOut);
                from = q;
                if (s2 < 1) {
                    out = Unit(inside * 1.5 + m * (1.5 * cosOut - std::sqrt(1 - s2)));
                    break;
                }
                inside = Reflect(inside, m);
                out = inside;
            }
            c = c + Trace({from, out}, depth + 1, index) * Vec{0.90, 0.95, 0.93} * (1 - reflectance);
        }
        return c + Vec{1, 1, 1} * Highlight(r.dir, n, sun, 8);
    }
    }
}

Vec ShadeTube(const Ray& r, double t, int index, int depth)
{
    const Vec p = r.origin + r.dir * t;
    const Vec n = TubeNormal(p, kTubes[static_cast<size_t>(index)]);
    const double sun = Sunlight(p + n * 1e-4);
    const Vec mirrored = depth < 4 ? Trace({p + n * 1e-4, Reflect(r.dir, n)}, depth + 1, -1) : kHaze;
    // Chrome with a touch of gold.
    return mirrored * Vec{0.93, 0.84, 0.62} + Vec{1, 1, 1} * Highlight(r.dir, n, sun, 6);
}

Vec Trace(const Ray& r, int depth, int skipBall)
{
    const Hit h = Nearest(r, skipBall);
    switch (h.thing) {
    case Thing::Floor: return ShadeFloor(r, h.t, depth);
    case Thing::Ball: return ShadeBall(r, h.t, h.index, depth);
    case Thing::Tube: return ShadeTube(r, h.t, h.index, depth);
    case Thing::None:
    default: return Sky(r.dir);
    }
}

// ---- The camera ----------------------------------------------------------------

struct Camera {
    Vec eye, forward, right, up;
};

Camera MakeCamera()
{
    const Vec eye{0.0, 2.1, -4.2};
    const Vec target{0.0, 1.45, 3.0};
    const Vec forward = Unit(target - eye);
    const Vec right = Unit(Cross({0, 1, 0}, forward));
    const Vec up = Cross(forward, right);
    return {eye, forward, right, up};
}

// The colour seen through the point (x, y) of the screen, in pixels from
// the top left corner.
// The screen is 320x200 on a 4:3 monitor, so a pixel stands 1.2 times as
// tall as it is wide: a row covers 1.2 columns' worth of the scene, and the
// balls come out round on the monitor rather than in the file.
Ray ViewRay(const Camera& cam, double x, double y)
{
    constexpr double kZoom = 0.55;   // half the screen's height in columns, at distance 1
    constexpr double kPixelAspect = 1.2;   // (3 / 200) / (4 / 320)
    const double u = (x - kWidth / 2.0) / (kHeight / 2.0) * kZoom;
    const double v = (kHeight / 2.0 - y) / (kHeight / 2.0) * kZoom * kPixelAspect;
    return {cam.eye, Unit(cam.forward + cam.right * u + cam.up * v)};
}

Vec Sample(const Camera& cam, double x, double y) { return Trace(ViewRay(cam, x, y), 0, -1); }

struct Rgb {
    int r, g, b;
};

// What a pixel shows at its centre: the sky, the floor, one of the balls, or
// the name. Dithering keeps to each region's own colours.
enum class Region : uint8_t { Sky, Floor, Chrome, Glass, Red, Name };

Region RegionAt(const Camera& cam, int x, int y)
{
    const Hit h = Nearest(ViewRay(cam, x + 0.5, y + 0.5), -1);
    switch (h.thing) {
    case Thing::Floor: return Region::Floor;
    case Thing::Tube: return Region::Name;
    case Thing::Ball:
        return kBalls[h.index].finish == Finish::Chrome ? Region::Chrome
            : kBalls[h.index].finish == Finish::Glass   ? Region::Glass
                                                        : Region::Red;
    case Thing::None:
    default: return Region::Sky;
    }
}

std::vector<Region> Regions()
{
    const Camera cam = MakeCamera();
    std::vector<Region> out(static_cast<size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) out[static_cast<size_t>(y * kWidth + x)] = RegionAt(cam, x, y);
    return out;
}

int Byte(double v) { return static_cast<int>(std::floor(Clamp01(v) * 255 + 0.5)); }

// The picture in true colour, top row first. Every pixel averages the rays
// through its four corners; where those differ, five more rays inside it.
std::vector<Rgb> Render()
{
    const Camera cam = MakeCamera();
    std::vector<Vec> corners(static_cast<size_t>((kWidth + 1) * (kHeight + 1)));
    for (int y = 0; y <= kHeight; ++y)
        for (int x = 0; x <= kWidth; ++x) corners[static_cast<size_t>(y * (kWidth + 1) + x)] = Sample(cam, x, y);
    std::vector<Rgb> out(static_cast<size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Vec k[4]
                = {corners[static_cast<size_t>(y * (kWidth + 1) + x)], corners[static_cast<size_t>(y * (kWidth + 1) + x + 1)],
                   corners[static_cast<size_t>((y + 1) * (kWidth + 1) + x)],
                   corners[static_cast<size_t>((y + 1) * (kWidth + 1) + x + 1)]};
            Vec sum = k[0] + k[1] + k[2] + k[3];
            double spread = 0;
            for (const Vec& a : k) {
                const Vec d = a - sum * 0.25;
                spread = std::max(spread, std::abs(d.x) + std::abs(d.y) + std::abs(d.z));
            }
            int n = 4;
            if (spread > 0.06) {
                constexpr double kInner[5][2] = {{0.5, 0.5}, {0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
                for (const auto& o : kInner) sum = sum + Sample(cam, x + o[0], y + o[1]);
                n = 9;
            }
            const Vec c = sum * (1.0 / n);
            out[static_cast<size_t>(y * kWidth + x)] = {Byte(c.x), Byte(c.y), Byte(c.z)};
        }
    }
    return out;
}

// ---- 256 colours --------------------------------------------------------------

// Weights of red, green and blue in colour distances: the eye tells greens
// apart best and blues worst.
constexpr int kWeight[3] = {3, 4, 2};

int Channel(const Rgb& c, int axis) { return axis == 0 ? c.r : (axis == 1 ? c.g : c.b); }

// Median cut: starting from one box holding every pixel, split the box with
// the largest weighted spread at the median of its widest channel until
// there are 255; each box gives the average of its pixels. Entry 0 stays
// black: in mode 13h colour 0 is also the border round the picture, and a
// border in any other colour frames it on the monitor.
std::array<Rgb, 256> ChoosePalette(std::vector<Rgb> pixels)
{
    struct Box {
        size_t begin, end;
        int axis;
        int64_t error;   // weighted sum of squared deviations along axis
    };
    auto measure = [&](size_t begin, size_t end) {
        Box box{begin, end, 0, -1};
        const int64_t n = static_cast<int64_t>(end - begin);
        for (int axis = 0; axis < 3; ++axis) {
            int64_t sum = 0, sum2 = 0;
            for (size_t i = begin; i < end; ++i) {
                const int64_t v = Channel(pixels[i], axis);
                sum += v;
                sum2 += v * v;
            }
            const int64_t error = (sum2 * n - sum * sum) / n * kWeight[axis];
            if (error > box.error) {
                box.error = error;
                box.axis = axis;
            }
        }
        return box;
    };
    std::vector<Box> boxes{measure(0, pixels.size())};
    while (boxes.size() < 255) {
        auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.error < b.error; });
        if (worst->error <= 0) break;
        const Box box = *worst;
        const int axis = box.axis;
        // Order by the axis, then the other channels, so equal keys are equal colours.
        auto key = [axis](const Rgb& c) {
            return Channel(c, axis) << 16 | Channel(c, (axis + 1) % 3) << 8 | Channel(c, (axis + 2) % 3);
        };
        const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = pixels.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [&](const Rgb& a, const Rgb& b) { return key(a) < key(b); });
        // Cut at the median, moved to the nearest change of the axis's value.
        size_t cut = (box.begin + box.end) / 2;
        const int median = Channel(pixels[cut], axis);
        size_t down = cut, up = cut;
        while (down > box.begin && Channel(pixels[down - 1], axis) == median) --down;
        while (up < box.end && Channel(pixels[up], axis) == median) ++up;
        cut = (down > box.begin && (cut - down <= up - cut || up == box.end)) ? down : up;
        if (cut == box.begin || cut == box.end) {
            worst->error = 0;   // one colour along this axis; leave it
            continue;
        }
        *worst = measure(box.begin, cut);
        boxes.push_back(measure(cut, box.end));
    }
    std::array<Rgb, 256> palette{};   // entry 0 (0, 0, 0)
    for (size_t i = 0; i < boxes.size(); ++i) {
        int64_t s[3] = {0, 0, 0};
        const int64_t n = static_cast<int64_t>(boxes[i].end - boxes[i].begin);
        for (size_t p = boxes[i].begin; p < boxes[i].end; ++p)
            for (int a = 0; a < 3; ++a) s[a] += Channel(pixels[p], a);
        palette[i + 1]
            = {static_cast<int>((s[0] + n / 2) / n), static_cast<int>((s[1] + n / 2) / n), static_cast<int>((s[2] + n / 2) / n)};
    }
    // Darkest first after the black, as painters liked their tables.
    std::sort(palette.begin() + 1, palette.begin() + 1 + static_cast<std::ptrdiff_t>(boxes.size()),
              [](const Rgb& a, const Rgb& b) {
                  const int la = 3 * a.r + 4 * a.g + 2 * a.b, lb = 3 * b.r + 4 * b.g + 2 * b.b;
                  return la != lb ? la < lb : (a.r != b.r ? a.r < b.r : (a.g != b.g ? a.g < b.g : a.b < b.b));
              });
    return palette;
}

// The nearest colour of the table, or of some of its entries, searching
// outward from the entry sorted by green.
class NearestColour {
public:
    explicit NearestColour(const std::array<Rgb, 256>& palette) : NearestColour(palette, AllEntries()) { }

    NearestColour(const std::array<Rgb, 256>& palette, std::vector<int> entries) : palette_(palette), order_(std::move(entries))
    {
        std::sort(order_.begin(), order_.end(), [&](int a, int b) {
            return palette_[static_cast<size_t>(a)].g != palette_[static_cast<size_t>(b)].g
                ? palette_[static_cast<size_t>(a)].g < palette_[static_cast<size_t>(b)].g
                : a < b;
        });
    }

    int Find(int r, int g, int b) const
    {
        const auto start = std::lower_bound(order_.begin(), order_.end(), g,
                                            [&](int i, int v) { return palette_[static_cast<size_t>(i)].g < v; });
        int best = -1;
        int bestDistance = 1 << 30;
        auto consider = [&](int i) {
            const Rgb& c = palette_[static_cast<size_t>(i)];
            const int dr = c.r - r, dg = c.g - g, db = c.b - b;
            const int gap = kWeight[1] * dg * dg;
            if (gap >= bestDistance) return false;   // all further ones along green are farther
            const int d = kWeight[0] * dr * dr + gap + kWeight[2] * db * db;
            if (d < bestDistance || (d == bestDistance && i < best)) {
                bestDistance = d;
                best = i;
            }
            return true;
        };
        for (auto it = start; it != order_.end() && consider(*it); ++it) { }
        for (auto it = start; it != order_.begin() && consider(*(it - 1)); --it) { }
        return best;
    }

private:
    static std::vector<int> AllEntries()
    {
        std::vector<int> all(256);
        for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = i;
        return all;
    }

    const std::array<Rgb, 256>& palette_;
    std::vector<int> order_;
};

// Floyd-Steinberg error diffusion, serpentine: each pixel's rounding error
// goes 7/16 ahead, 3/16 behind below, 5/16 below and 1/16 ahead below.
// It stays inside its region, and each region is dithered with its own
// colours only: those its pixels round to without dithering. Otherwise the
// error carried across a ball's edge, or piled up in a smooth gradient,
// lands on a colour of some other part of the scene (a blue speck on the
// red ball, a grey one of the floor in a white cloud). And a pixel takes
// at most kMostCarried of the error brought to it: where its own colour
// lies far from every colour of the table, the rest would pile up over a
// smooth stretch until one pixel flips to a colour much darker or lighter
// than all round it (a black dot on the chrome).
constexpr int kMostCarried = 12;

// A steady scatter of -kSkyJitter to kSkyJitter over the pixels.
constexpr int kSkyJitter = 3;

int SkyJitter(int x, int y)
{
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 2246822519u;
    h = (h ^ (h >> 15)) * 2146121005u;
    h ^= h >> 13;
    return static_cast<int>(h % (2 * kSkyJitter + 1)) - kSkyJitter;
}

std::vector<uint8_t> Dither(const std::vector<Rgb>& image, const std::vector<Region>& regions,
                            const std::array<Rgb, 256>& palette)
{
    // Colour 0 is left to the border: the picture's darkest pixels are
    // drawn in the darkest colours of their own, not dotted with black.
    std::vector<int> picture(255);
    for (int i = 1; i < 256; ++i) picture[static_cast<size_t>(i - 1)] = i;
    const NearestColour anyColour(palette, std::move(picture));
    constexpr size_t kRegions = static_cast<size_t>(Region::Name) + 1;
    std::array<std::array<bool, 256>, kRegions> own{};
    for (size_t i = 0; i < image.size(); ++i)
        own[static_cast<size_t>(regions[i])][static_cast<size_t>(anyColour.Find(image[i].r, image[i].g, image[i].b))] = true;
    std::vector<NearestColour> nearest;
    for (size_t r = 0; r < kRegions; ++r) {
        std::vector<int> entries;
        for (int i = 0; i < 256; ++i)
            if (own[r][static_cast<size_t>(i)]) entries.push_back(i);
        nearest.emplace_back(palette, std::move(entries));
    }
    const auto regionAt = [&](int x, int y) { return regions[static_cast<size_t>(y * kWidth + x)]; };

    std::vector<uint8_t> out(image.size());
    // Errors in 16ths, for this row and the next, with a pixel of margin each side.
    std::vector<std::array<int, 3>> here(kWidth + 2), below(kWidth + 2);
    for (int y = 0; y < kHeight; ++y) {
        std::fill(below.begin(), below.end(), std::array<int, 3>{0, 0, 0});
        const bool rightward = (y & 1) == 0;
        const int step = rightward ? 1 : -1;
        for (int i = 0; i < kWidth; ++i) {
            const int x = rightward ? i : kWidth - 1 - i;
            const Rgb& c = image[static_cast<size_t>(y * kWidth + x)];
            const size_t e = static_cast<size_t>(x + 1);
            int want[3];
            for (int a = 0; a < 3; ++a) {
                const int err = here[e][static_cast<size_t>(a)];
                const int carried = std::clamp(err >= 0 ? (err + 8) / 16 : -((-err + 8) / 16), -kMostCarried, kMostCarried);
                want[a] = std::clamp(Channel(c, a) + carried, 0, 255);
            }
            const Region region = regionAt(x, y);
            // In the sky the choice wavers a little round the wanted colour:
            // its gradient changes so slowly along a row that the plain
            // diffusion draws each row in nearly one colour, in bands.
            const int jitter = region == Region::Sky ? SkyJitter(x, y) : 0;
            const int index = nearest[static_cast<size_t>(region)].Find(want[0] + jitter, want[1] + jitter, want[2] + jitter);
            out[static_cast<size_t>(y * kWidth + x)] = static_cast<uint8_t>(index);
            const Rgb& got = palette[static_cast<size_t>(index)];
            // Which neighbours share the region: ahead, and behind, below and ahead below.
            const bool ahead = x + step >= 0 && x + step < kWidth && regionAt(x + step, y) == region;
            const bool down = y + 1 < kHeight;
            const bool behindBelow = down && x - step >= 0 && x - step < kWidth && regionAt(x - step, y + 1) == region;
            const bool justBelow = down && regionAt(x, y + 1) == region;
            const bool aheadBelow = down && x + step >= 0 && x + step < kWidth && regionAt(x + step, y + 1) == region;
            for (int a = 0; a < 3; ++a) {
                const size_t ai = static_cast<size_t>(a);
                const int err = want[a] - Channel(got, a);
                if (ahead) here[e + static_cast<size_t>(step)][ai] += err * 7;
                if (behindBelow) below[e - static_cast<size_t>(step)][ai] += err * 3;
                if (justBelow) below[e][ai] += err * 5;
                if (aheadBelow) below[e + static_cast<size_t>(step)][ai] += err;
            }
        }
        std::swap(here, below);
    }
    return out;
}

// ---- The signature -------------------------------------------------------------

// "FARBA'96" in a 3x5 font, bottom right, light on a dark shadow.
void Sign(std::vector<uint8_t>& px, const std::array<Rgb, 256>& palette)
{
    struct Glyph {
        char c;
        const char* rows[5];
    };
    static const Glyph kGlyphs[] = {
        {'F', {"###", "#..", "##.", "#..", "#.."}},  {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
        {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},  {'B', {"##.", "#.#", "##.", "#.#", "##."}},
        {'\'', {".#.", ".#.", "...", "...", "..."}}, {'9', {"###", "#.#", "###", "..#", "##."}},
        {'6', {".##", "#..", "###", "#.#", "###"}},
    };
    const NearestColour nearest(palette);
    const uint8_t ink = static_cast<uint8_t>(nearest.Find(235, 238, 250));
    const uint8_t shadow = static_cast<uint8_t>(nearest.Find(8, 10, 30));
    const char text[] = "FARBA'96";
    const int left = kWidth - 4 * 8 - 3;
    const int top = kHeight - 5 - 4;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; text[i] != 0; ++i) {
            const Glyph* g
                = std::find_if(std::begin(kGlyphs), std::end(kGlyphs), [&](const Glyph& gl) { return gl.c == text[i]; });
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (g->rows[row][col] == '#') {
                        const int x = left + 4 * i + col + (pass == 0 ? 1 : 0);
                        const int y = top + row + (pass == 0 ? 1 : 0);
                        px[static_cast<size_t>(y * kWidth + x)] = pass == 0 ? shadow : ink;
                    }
        }
    }
}

// ---- The file ----------------------------------------------------------------

std::vector<uint8_t> EncodeBmp(const std::array<Rgb, 256>& palette, const std::vector<uint8_t>& px)
{
    std::array<uint8_t, 256 * 3> bytes{};
    for (size_t c = 0; c < palette.size(); ++c) {
        bytes[c * 3] = static_cast<uint8_t>(palette[c].r);
        bytes[c * 3 + 1] = static_cast<uint8_t>(palette[c].g);
        bytes[c * 3 + 2] = static_cast<uint8_t>(palette[c].b);
    }
    return EncodePictureBlock(bytes, px);
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vox1_picturegen OUTPUT.bmp\n");
        return 2;
    }
    const std::vector<Rgb> image = Render();
    const std::array<Rgb, 256> palette = ChoosePalette(image);
    std::vector<uint8_t> px = Dither(image, Regions(), palette);
    Sign(px, palette);
    const std::vector<uint8_t> bmp = EncodeBmp(palette, px);

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "vox1_picturegen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
