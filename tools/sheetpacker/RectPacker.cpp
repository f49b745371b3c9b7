/*
 * Places rectangles on the smallest sheet it can find by trying candidate sizes in order of area.
 * Each try starts with one free rectangle as large as the sheet and puts the items in, largest
 * first, cutting the free space after each placement. The first size that takes every item wins.
 * The placement is greedy and never moves an item again, so a size that fails may still have a
 * layout that would fit.
 */
#include "RectPacker.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace sheetpacker {

namespace {

struct Rect {
    int x, y, w, h;
};

bool contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The free space of one sheet as maximal free rectangles.
class MaxRects {
public:
    MaxRects(int width, int height) { m_free.push_back({0, 0, width, height}); }

    // Best short side fit: the free rectangle that leaves the least room on its shorter
    // side. Returns false when nothing fits.
    bool insert(int w, int h, bool allowRotation, Rect* placed, bool* rotated) {
        int bestShort = INT_MAX, bestLong = INT_MAX;
        bool found = false;
        for (const Rect& f : m_free) {
            // A square looks the same turned, so its second try is skipped.
            for (int turn = 0; turn < (allowRotation && w != h ? 2 : 1); ++turn) {
                const int pw = turn ? h : w;
                const int ph = turn ? w : h;
                if (pw > f.w || ph > f.h) continue;
                const int leftW = f.w - pw, leftH = f.h - ph;
                const int shortSide = std::min(leftW, leftH), longSide = std::max(leftW, leftH);
                // An item of 30x20 leaves 70 and 5 in a free 100x25, but 10 and 20 in a free
                // 40x40; the shorter leftovers are 5 and 10, so the 100x25 is taken. The longer
                // leftover breaks ties, and on a full tie the earlier candidate stays, which
                // prefers the unturned item within one free rectangle.
                if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
                    bestShort = shortSide;
                    bestLong = longSide;
                    *placed = {f.x, f.y, pw, ph};
                    *rotated = turn == 1;
                    found = true;
                }
            }
        }
        if (!found) return false;
        split(*placed);
        return true;
    }

private:
    // Replaces each free rectangle the placed one overlaps by up to four strips around it, each
    // keeping the full height or width. The strips may overlap each other: 30x20 placed at the
    // corner of 100x100 leaves 70x100 on the right and 100x80 below, which share 70x80. That is
    // why a placement has to cut every free rectangle it touches, not just the one it was chosen
    // from.
    void split(const Rect& used) {
        std::vector<Rect> next;
        for (const Rect& f : m_free) {
            const bool overlaps =
                used.x < f.x + f.w && used.x + used.w > f.x && used.y < f.y + f.h && used.y + used.h > f.y;
            if (!overlaps) {
                next.push_back(f);
                continue;
            }
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.x + used.w < f.x + f.w)
                next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
            if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.y + used.h < f.y + f.h)
                next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
        }
        // Drop rectangles inside others.
        m_free.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (size_t j = 0; j < next.size() && !inside; ++j) {
                if (i == j) continue;
                // Two equal rectangles contain each other; the one with the lower index is kept,
                // so a pair never removes both.
                if (contains(next[j], next[i])) inside = !(contains(next[i], next[j]) && j > i);
            }
            if (!inside) m_free.push_back(next[i]);
        }
    }

    std::vector<Rect> m_free;
};

int nextPowerOfTwo(int value) {
    int p = 1;
    while (p < value) p <<= 1;
    return p;
}

// Writes positions into the items as it goes, so a failed try leaves some behind; a later
// successful try overwrites them all. Width and height stay unturned: a rotated item covers height
// x width on the sheet.
bool tryPack(std::vector<PackItem>* items, const std::vector<size_t>& order, const PackOptions& options,
             int width, int height) {
    // Each item reserves its padding on the right and bottom; the sheet gets the same room
    // so the last column and row fit.
    MaxRects space(width + options.padding, height + options.padding);
    for (size_t index : order) {
        PackItem& item = (*items)[index];
        Rect placed{};
        bool rotated = false;
        if (!space.insert(item.width + options.padding, item.height + options.padding, options.allowRotation,
                          &placed, &rotated)) {
            return false;
        }
        item.x = placed.x;
        item.y = placed.y;
        item.rotated = rotated;
    }
    return true;
}

}  // namespace

bool packRects(std::vector<PackItem>* items, const PackOptions& options, int* sheetWidth, int* sheetHeight) {
    if (items->empty()) return false;
    std::vector<size_t> order(items->size());
    std::iota(order.begin(), order.end(), 0);
    // Largest first, ties by index so the result never depends on the sort.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const PackItem& x = (*items)[a];
        const PackItem& y = (*items)[b];
        // The longer side counts before the area, so 10x50 goes in before 40x40.
        const int xs = std::max(x.width, x.height), ys = std::max(y.width, y.height);
        if (xs != ys) return xs > ys;
        return x.width * x.height > y.width * y.height;
    });

    int64_t area = 0;
    int widest = 1, tallest = 1;
    for (const PackItem& item : *items) {
        area += static_cast<int64_t>(item.width + options.padding) * (item.height + options.padding);
        // Lower bounds only: whether an item fits at all is found by packing.
        const int shortSide = std::min(item.width, item.height);
        // With rotation an item may lie either way, so only its shorter side is certain to be
        // needed in both directions: 20x90 and 30x40 give 30 for both bounds, but 30 and 90
        // without rotation.
        widest = std::max(widest, options.allowRotation ? shortSide : item.width);
        tallest = std::max(tallest, options.allowRotation ? shortSide : item.height);
    }
    if (widest > options.maxSize || tallest > options.maxSize) return false;

    // Candidate sizes, smallest area first; squares before strips of the same area.
    std::vector<std::pair<int, int>> sizes;
    const int step = 4;
    // Both loops grow by about an eighth, at least 4: 100, 112, 126. With powers of two they go
    // from the lower bound to the next power and then double: 100, 128, 256.
    for (int w = widest; w <= options.maxSize;) {
        for (int h = tallest; h <= options.maxSize;) {
            if (static_cast<int64_t>(w) * h >= area) sizes.emplace_back(w, h);
            if (options.powerOfTwo)
                h = h == nextPowerOfTwo(h) ? h * 2 : nextPowerOfTwo(h);
            else
                h += std::max(step, h / 8);
        }
        if (options.powerOfTwo)
            w = w == nextPowerOfTwo(w) ? w * 2 : nextPowerOfTwo(w);
        else
            w += std::max(step, w / 8);
    }
    // The lower bound need not be a power of two, so sizes are rounded up here. That can pass the
    // limit, as 600 becomes 1024 under a maxSize of 1000, and it can repeat a size already listed.
    if (options.powerOfTwo) {
        for (auto& s : sizes) s = {nextPowerOfTwo(s.first), nextPowerOfTwo(s.second)};
        sizes.erase(std::remove_if(sizes.begin(), sizes.end(),
                                   [&](const std::pair<int, int>& s) {
                                       return s.first > options.maxSize || s.second > options.maxSize;
                                   }),
                    sizes.end());
    }
    std::sort(sizes.begin(), sizes.end(), [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        const int64_t aa = static_cast<int64_t>(a.first) * a.second,
                      ba = static_cast<int64_t>(b.first) * b.second;
        if (aa != ba) return aa < ba;
        const int ad = std::abs(a.first - a.second), bd = std::abs(b.first - b.second);
        if (ad != bd) return ad < bd;
        // Of two mirrored sizes the wider comes first, 128x64 before 64x128. With this last rule
        // only identical sizes compare equal, so they end up side by side, as std::unique needs.
        return a.first > b.first;
    });
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());

    for (const auto& size : sizes) {
        if (tryPack(items, order, options, size.first, size.second)) {
            *sheetWidth = size.first;
            *sheetHeight = size.second;
            return true;
        }
    }
    // The sheet size is left untouched on failure, but the items may hold positions from the last
    // try.
    return false;
}

}  // namespace sheetpacker
