/*
 * Turns a picture's 0..1 colours into byte indices and a packed palette. Quantise scales pixels to
 * 0..255 floats, has MedianCut split them into boxes whose means become the palette, then walks
 * the pixels row by row, matching each to its Nearest entry and pushing the leftover error onto
 * pixels not yet visited.
 */
#include "palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {

using Rgb = std::array<float, 3>;

struct Box {
    std::vector<Rgb> colours;

    // Returns the channel with the largest max-minus-min spread and writes that spread to range; a
    // later channel must be strictly wider to win, so ties keep the lower channel.
    int WidestChannel(float& range) const
    {
        int widest = 0;
        range = -1;
        for (int ch = 0; ch < 3; ++ch) {
            const auto [lo, hi] = std::minmax_element(colours.begin(), colours.end(),
                                                      [ch](const Rgb& a, const Rgb& b) { return a[ch] < b[ch]; });
            const float r = (*hi)[ch] - (*lo)[ch];
            if (r > range)
                range = r, widest = ch;
        }
        return widest;
    }

    Rgb Mean() const
    {
        Rgb sum{0, 0, 0};
        for (const Rgb& c : colours)
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += c[ch];
        for (float& s : sum)
            s /= static_cast<float>(colours.size());
        return sum;
    }
};

// Splits the box with the widest spread at its median until there are enough.
std::vector<Rgb> MedianCut(std::vector<Rgb> colours, int count)
{
    std::vector<Box> boxes{Box{std::move(colours)}};
    // Stops at count boxes, or sooner when no box can be split; a count of 1 or less yields one
    // colour, the mean of everything.
    while (static_cast<int>(boxes.size()) < count) {
        int pick = -1;
        float best = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            float range;
            boxes[i].WidestChannel(range);
            // Spread is weighted by the square root of the box size, so wide, crowded boxes split
            // first: a spread of 100 over 4 colours scores 200, beating 120 over 2 colours (about
            // 170).
            const float score = range * std::sqrt(static_cast<float>(boxes[i].colours.size()));
            // Single-colour boxes and boxes with zero spread never win, since the score must beat
            // 0.
            if (boxes[i].colours.size() > 1 && score > best)
                best = score, pick = static_cast<int>(i);
        }
        if (pick < 0)
            break;
        Box& box = boxes[pick];
        float range;
        const int ch = box.WidestChannel(range);
        // The upper half takes the extra colour of an odd box: 5 colours split into 2 below and 3
        // above.
        auto middle = box.colours.begin() + static_cast<ptrdiff_t>(box.colours.size() / 2);
        std::nth_element(box.colours.begin(), middle, box.colours.end(),
                         [ch](const Rgb& a, const Rgb& b) { return a[ch] < b[ch]; });
        Box upper{std::vector<Rgb>(middle, box.colours.end())};
        box.colours.erase(middle, box.colours.end());
        // box is not used after this, since push_back may move the boxes it refers into.
        boxes.push_back(std::move(upper));
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes)
        palette.push_back(box.Mean());
    return palette;
}

int Nearest(const std::vector<Rgb>& palette, const Rgb& c)
{
    int best = 0;
    float bestDistance = 1e30f;
    for (size_t i = 0; i < palette.size(); ++i) {
        const float dr = palette[i][0] - c[0], dg = palette[i][1] - c[1], db = palette[i][2] - c[2];
        // Green differences count most and red least; on a tie the lower index is kept.
        const float d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (d < bestDistance)
            bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

}  // namespace

IndexedPicture Quantise(const Picture& picture, int colourCount)
{
    std::vector<Rgb> image;
    for (const Colour& c : picture.pixels)
        image.push_back({c.r * 255, c.g * 255, c.b * 255});
    const std::vector<Rgb> palette = MedianCut(image, colourCount);

    IndexedPicture out;
    out.indices.resize(image.size());
    // Floyd-Steinberg: each pixel's rounding error goes on to its neighbours.
    const int w = picture.width, h = picture.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb& c = image[static_cast<size_t>(y) * w + x];
            // Clamping before the match keeps piled-up error from carrying a channel past the byte
            // range.
            for (float& ch : c)
                ch = std::clamp(ch, 0.0f, 255.0f);
            const int index = Nearest(palette, c);
            out.indices[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(index);
            const auto spread = [&](int px, int py, float weight) {
                // Only neighbours right of or below the current pixel receive error, so finished
                // pixels never change; py is never negative.
                if (px < 0 || px >= w || py >= h)
                    return;
                Rgb& n = image[static_cast<size_t>(py) * w + px];
                for (int ch = 0; ch < 3; ++ch)
                    n[ch] += (c[ch] - palette[index][ch]) * weight;
            };
            spread(x + 1, y, 7 / 16.0f);
            spread(x - 1, y + 1, 3 / 16.0f);
            spread(x, y + 1, 5 / 16.0f);
            spread(x + 1, y + 1, 1 / 16.0f);
        }
    for (const Rgb& p : palette) {
        const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
        out.palette.push_back(byte(p[0]) | (byte(p[1]) << 8) | (byte(p[2]) << 16));
    }
    return out;
}
