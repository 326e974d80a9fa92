// scaling.h - the picture scaled onto a window's pixels: by whole multiples
// (nearest neighbour) or sharply to any size (whole multiples, then linear
// filtering), a rectangle of the picture at a time.
//
// Usage: a presenter that draws the picture itself (the window onto its
// surface) keeps a SharpAxis for each axis, made again only when the
// picture's or the target's size changes, and hands each changed rectangle
// of the picture to SharpOnto or ScaleOnto, which write every output pixel
// that rectangle decides and give the output rectangle written, to be sent
// on to the display. Drawing a rectangle this way gives exactly the pixels a
// whole draw gives there: each output pixel reads at most the two picture
// pixels around it on each axis, so a changed rectangle and its one-pixel
// margin decide everything that can differ.
//
// Header only, and nothing but plain types: the window's module, which
// links nothing of the program, uses it too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frontend/core/render.h"   // Image and PixelRect

// Where the scaled picture goes: 32-bit pixels, `pitch` bytes a row, each
// channel's 8 bits shifted right by its loss and left by its shift, `alpha`
// or'd in (as SDL describes a surface's format).
struct PixelTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int redShift = 16, greenShift = 8, blueShift = 0;
    int redLoss = 0, greenLoss = 0, blueLoss = 0;
    uint32_t alpha = 0;
};

// A rectangle of the target, in pixels.
struct TargetRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TargetRect&) const = default;
};

// One axis of the sharp view of a picture `in` pixels long shown `out`
// pixels long: scaled first by the largest whole factor that fits, nearest
// neighbour, then to `out` with linear filtering, as a GPU samples both
// steps. Output pixel i mixes picture pixels a[i] and b[i], b's share being
// weight[i] / 256; only where two prescaled pixels of different picture
// pixels meet is anything mixed, so edges stay sharp.
struct SharpAxis {
    int in = 0, out = 0;
    std::vector<int> a, b;
    std::vector<int> weight;
};

inline SharpAxis SharpAxisFor(int in, int out)
{
    SharpAxis axis;
    axis.in = in;
    axis.out = out;
    const int k = std::max(1, out / in);
    const int prescaled = in * k;
    for (int i = 0; i < out; ++i) {
        // The output pixel's centre in prescaled pixels, less half a pixel:
        // the two prescaled pixels around it and how far between them.
        const int64_t at256 = (int64_t{2 * i + 1} * prescaled * 256) / (2 * out) - 128;
        const int64_t left = std::clamp<int64_t>(at256 >> 8, 0, prescaled - 1);
        const int64_t right = std::min<int64_t>(at256 < 0 ? 0 : left + 1, prescaled - 1);
        const int a = static_cast<int>(left / k), b = static_cast<int>(right / k);
        axis.a.push_back(a);
        axis.b.push_back(b);
        axis.weight.push_back(a == b ? 0 : static_cast<int>(at256 & 0xFF));
    }
    return axis;
}

namespace scaling_detail {

inline uint32_t Convert(const PixelTarget& t, uint32_t p)
{
    return ((p >> 16 & 0xFFu) >> t.redLoss) << t.redShift | ((p >> 8 & 0xFFu) >> t.greenLoss) << t.greenShift
        | ((p & 0xFFu) >> t.blueLoss) << t.blueShift | t.alpha;
}

inline uint32_t* Row(const PixelTarget& t, const TargetRect& target, int y)
{
    return reinterpret_cast<uint32_t*>(t.pixels + static_cast<ptrdiff_t>(target.y + y) * t.pitch) + target.x;
}

}   // namespace scaling_detail

// Copies the picture's pixels inside `source` onto the target, where the
// whole picture is shown in `target` through the sharp view's sampling
// (SharpAxisFor): every output pixel whose picture pixels lie in `source`.
// Gives the target rectangle it drew.
inline TargetRect SharpOnto(const PixelTarget& out, const TargetRect& target, const Image& picture, const PixelRect& source,
                            const SharpAxis& sx, const SharpAxis& sy)
{
    // a and b grow with i, so the outputs that read [first, last) are one
    // run, found by bisection.
    const auto range = [](const SharpAxis& axis, int first, int last, int& from, int& to) {
        from = static_cast<int>(std::lower_bound(axis.b.begin(), axis.b.end(), first) - axis.b.begin());
        to = static_cast<int>(std::lower_bound(axis.a.begin() + from, axis.a.end(), last) - axis.a.begin());
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    range(sx, source.x, source.x + source.width, x0, x1);
    range(sy, source.y, source.y + source.height, y0, y1);

    // (c * (256 - w) + d * w + 128) >> 8 for each of red, green and blue:
    // red and blue side by side in 16-bit lanes, which the sums never
    // overflow, green alone.
    const auto mix = [](uint32_t p, uint32_t q, int w) {
        if (w == 0 || p == q) return p;
        const auto keep = static_cast<uint32_t>(256 - w), take = static_cast<uint32_t>(w);
        const uint32_t redBlue = ((p & 0xFF00FFu) * keep + (q & 0xFF00FFu) * take + 0x800080u) >> 8 & 0xFF00FFu;
        const uint32_t green = ((p & 0xFF00u) * keep + (q & 0xFF00u) * take + 0x8000u) >> 8 & 0xFF00u;
        return redBlue | green;
    };
    const bool sameLayout = out.redLoss == 0 && out.greenLoss == 0 && out.blueLoss == 0 && out.redShift == 16
        && out.greenShift == 8 && out.blueShift == 0;
    const auto convert
        = [&out, sameLayout](uint32_t p) { return sameLayout ? (p & 0xFFFFFFu) | out.alpha : scaling_detail::Convert(out, p); };
    // Where no output column mixes two picture columns (the window is a
    // whole multiple of the picture wide) a picture pixel's colour is worked
    // out once for the run of columns that repeats it; where the window is
    // as wide as the picture there is no run at all.
    bool columnsAsIs = sx.out == sx.in, columnsUnmixed = true;
    for (int x = x0; x < x1; ++x) {
        const auto xi = static_cast<size_t>(x);
        columnsAsIs = columnsAsIs && sx.a[xi] == x && sx.weight[xi] == 0;
        columnsUnmixed = columnsUnmixed && sx.weight[xi] == 0;
    }
    std::vector<uint32_t> mixedRows[2];
    int mixedRowOf[2] = {-1, -1};
    // Picture row `r` (its pixels `in`) mixed across columns over [x0, x1),
    // made once while it stays in one of two slots; `keep` is a row whose
    // slot is not to be reused for it.
    const auto acrossColumns = [&](int r, const uint32_t* in, int keep = -1) -> const uint32_t* {
        for (int slot = 0; slot < 2; ++slot) {
            if (mixedRowOf[slot] == r) return mixedRows[slot].data();
        }
        const int slot = mixedRowOf[0] == keep ? 1 : 0;
        std::vector<uint32_t>& mixed = mixedRows[slot];
        mixed.resize(static_cast<size_t>(x1 - x0));
        for (int x = x0; x < x1; ++x) {
            const auto xi = static_cast<size_t>(x);
            mixed[static_cast<size_t>(x - x0)] = mix(in[sx.a[xi]], in[sx.b[xi]], sx.weight[xi]);
        }
        mixedRowOf[slot] = r;
        return mixed.data();
    };
    const uint32_t* lastUpper = nullptr;
    const uint32_t* lastLower = nullptr;
    int lastWeight = -1;
    const uint32_t* lastRow = nullptr;
    for (int y = y0; y < y1; ++y) {
        const auto yi = static_cast<size_t>(y);
        const uint32_t* upper = &picture.pixels[static_cast<size_t>(sy.a[yi]) * static_cast<size_t>(picture.width)];
        const uint32_t* lower = &picture.pixels[static_cast<size_t>(sy.b[yi]) * static_cast<size_t>(picture.width)];
        const int wy = sy.weight[yi];
        uint32_t* row = scaling_detail::Row(out, target, y);
        // A row made of the same picture rows in the same shares as the one
        // above it is that row again (most rows, when the view is taller
        // than the picture by a whole multiple or more).
        if (lastRow != nullptr && upper == lastUpper && (wy == 0 ? lastWeight == 0 : lower == lastLower && wy == lastWeight)) {
            std::memcpy(row + x0, lastRow + x0, static_cast<size_t>(x1 - x0) * 4);
            continue;
        }
        lastUpper = upper;
        lastLower = lower;
        lastWeight = wy;
        lastRow = row;
        if (columnsAsIs) {
            for (int x = x0; x < x1; ++x) row[x] = convert(wy == 0 ? upper[x] : mix(upper[x], lower[x], wy));
            continue;
        }
        if (columnsUnmixed) {
            int column = -1;
            uint32_t colour = 0;
            for (int x = x0; x < x1; ++x) {
                const int a = sx.a[static_cast<size_t>(x)];
                if (a != column) {
                    column = a;
                    colour = convert(wy == 0 ? upper[a] : mix(upper[a], lower[a], wy));
                }
                row[x] = colour;
            }
            continue;
        }
        // Mixed across columns, each picture row is the same for every
        // output row that reads it: kept for the two rows read last.
        const uint32_t* upperAcross = acrossColumns(sy.a[yi], upper);
        if (wy == 0) {
            for (int x = x0; x < x1; ++x) row[x] = convert(upperAcross[x - x0]);
            continue;
        }
        const uint32_t* lowerAcross = acrossColumns(sy.b[yi], lower, sy.a[yi]);
        for (int x = x0; x < x1; ++x) row[x] = convert(mix(upperAcross[x - x0], lowerAcross[x - x0], wy));
    }
    return {target.x + x0, target.y + y0, x1 - x0, y1 - y0};
}

// Copies the picture's pixels inside `source` onto the target, where the
// whole picture is shown in `target`, nearest neighbour as a GPU samples:
// output column x (counted from target.x) shows the picture column under its
// centre, (2x + 1) * width / (2 * target.w), so the source columns [a, b)
// land on [first(a), first(b)) with first(a) = ceil((2a * target.w - width)
// / (2 * width)); the same for rows. Gives the target rectangle it drew.
inline TargetRect ScaleOnto(const PixelTarget& out, const TargetRect& target, const Image& picture, const PixelRect& source)
{
    const auto firstOut = [](int at, int size, int in) { return (2 * at * size + in - 1) / (2 * in); };
    const int x0 = firstOut(source.x, target.w, picture.width);
    const int x1 = firstOut(source.x + source.width, target.w, picture.width);
    const int y0 = firstOut(source.y, target.h, picture.height);
    const int y1 = firstOut(source.y + source.height, target.h, picture.height);

    const uint32_t* previous = nullptr;
    int previousRow = -1;
    for (int y = y0; y < y1; ++y) {
        const int row = (2 * y + 1) * picture.height / (2 * target.h);
        uint32_t* line = scaling_detail::Row(out, target, y);
        if (row == previousRow) {   // a whole scale repeats each line
            std::memcpy(line + x0, previous + x0, static_cast<size_t>(x1 - x0) * 4);
            continue;
        }
        const uint32_t* in = &picture.pixels[static_cast<size_t>(row) * static_cast<size_t>(picture.width)];
        if (target.w % picture.width == 0) {   // a whole scale: each dot k times, no division
            const int k = target.w / picture.width;
            uint32_t* o = line + x0;
            for (int column = source.x; column < source.x + source.width; ++column) {
                const uint32_t colour = scaling_detail::Convert(out, in[column]);
                for (int n = 0; n < k; ++n) *o++ = colour;
            }
        } else {
            for (int x = x0; x < x1; ++x)
                line[x] = scaling_detail::Convert(out, in[(2 * x + 1) * picture.width / (2 * target.w)]);
        }
        previous = line;
        previousRow = row;
    }
    return {target.x + x0, target.y + y0, x1 - x0, y1 - y0};
}
