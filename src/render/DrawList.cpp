#include "render/DrawList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <utility>

namespace talmire::render {

void DrawList::scaleLastLayerAlpha(double factor) {
    if (m_spans.empty() || !(factor < 1.0)) return;
    const double f = std::max(0.0, factor);
    const Span last = m_spans.back();
    for (int i = last.first; i < last.first + last.count; ++i) {
        Quad& q = m_quads[i];
        const auto alpha = static_cast<int>(static_cast<double>(q.colour >> 24) * f + 0.5);
        q.colour = (q.colour & 0x00ffffffu) | (static_cast<std::uint32_t>(alpha) << 24);
    }
}

void DrawList::translateLastLayer(float dx, float dy) {
    if (m_spans.empty() || !(std::fabs(dx) <= kMaxQuadValue && std::fabs(dy) <= kMaxQuadValue)) return;
    const Span last = m_spans.back();
    for (int i = last.first; i < last.first + last.count; ++i) {
        Quad& q = m_quads[i];
        q.x += dx;
        q.y += dy;
        q.pivotX += dx;
        q.pivotY += dy;
    }
}

void DrawList::clear() {
    m_layerKeys.clear();
    m_spans.clear();
    m_nameAt.clear();
    m_names.clear();
    m_layersNotOneQuad = 0;
    m_quads.clear();
    // The order is kept for the next build, which starts from it: a world's frames mostly repeat it.
    if (!m_order.empty()) m_lastOrder.swap(m_order);
    m_order.clear();
    m_vertices.clear();
    m_batches.clear();
    m_stats = {};
}

namespace {

// SDL_Color holds red, green, blue and alpha bytes in that order, which is 0xAABBGGRR read as
// a little-endian integer.
SDL_Color toColour(std::uint32_t rgba) {
    if constexpr (std::endian::native == std::endian::little) {
        SDL_Color c;
        std::memcpy(&c, &rgba, sizeof c);
        return c;
    } else {
        return {static_cast<Uint8>(rgba & 0xff), static_cast<Uint8>((rgba >> 8) & 0xff),
                static_cast<Uint8>((rgba >> 16) & 0xff), static_cast<Uint8>(rgba >> 24)};
    }
}

// The depth a key stands for: -0 comes back as +0, and every NaN as one NaN.
double depthOfKey(std::uint64_t key) {
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    return std::bit_cast<double>((key & kSign) ? key & ~kSign : ~key);
}

// Where the bits that differ between keys lie: from the lowest set bit of `differs`, that many.
struct BitRange {
    int shift = 0;
    int bits = 0;
};

BitRange rangeOf(std::uint64_t differs) {
    if (differs == 0) return {};
    const int shift = std::countr_zero(differs);
    return {shift, 64 - std::countl_zero(differs) - shift};
}

std::uint64_t lowBits(std::uint64_t value, int shift, int bits) {
    if (bits == 0) return 0;
    value >>= shift;
    return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

// Runs of at most this many keys are insertion sorted rather than counted into buckets.
constexpr int kInsertionRun = 16;
// Digits of at most this many bits: a table of counts that stays in the first-level cache.
constexpr int kMaxDigitBits = 11;
// The digits sortFromTop takes: about one bucket a key, up to 2^13 buckets (32 KiB of counts);
// each level at least 5 bits (its runs are over 16 keys).
constexpr int kMaxTopDigitBits = 13;
constexpr int kTopLevels = 64 / 5 + 1;

void insertionSort(std::uint64_t* keys, int n) {
    for (int i = 1; i < n; ++i) {
        const std::uint64_t key = keys[i];
        int j = i;
        for (; j > 0 && keys[j - 1] > key; --j) keys[j] = keys[j - 1];
        keys[j] = key;
    }
}

// Sorts n distinct keys on their bits [bottom, top), the digit at the top first, each bucket then
// on its own; below `bottom` they already stand in order. It stops where buckets hold a few keys,
// so that keys whose leading bits tell them apart (depths that differ) cost one or two passes
// however many bits they carry. `scratch` holds n keys; `counts` takes 2 (2^kMaxTopDigitBits + 1)
// entries a level, for kTopLevels levels.
void sortFromTop(std::uint64_t* keys, std::uint64_t* scratch, int n, int top, int bottom, int* counts) {
    while (top > bottom) {
        if (n <= kInsertionRun) {
            insertionSort(keys, n);
            return;
        }
        const int width = std::min({kMaxTopDigitBits, top - bottom, static_cast<int>(std::bit_width(static_cast<unsigned>(n)))});
        const int shift = top - width;
        const int buckets = 1 << width;
        const std::uint64_t mask = static_cast<std::uint64_t>(buckets - 1);
        int* starts = counts;  // starts[b] to starts[b + 1]: bucket b
        int* next = counts + buckets + 1;
        std::fill(starts, starts + buckets + 1, 0);
        for (int i = 0; i < n; ++i) ++starts[((keys[i] >> shift) & mask) + 1];
        top = shift;
        if (starts[((keys[0] >> shift) & mask) + 1] == n) continue;  // one bucket for all: the next digit
        for (int b = 0; b < buckets; ++b) starts[b + 1] += starts[b];
        std::copy(starts, starts + buckets, next);
        for (int i = 0; i < n; ++i) scratch[next[(keys[i] >> shift) & mask]++] = keys[i];
        std::memcpy(keys, scratch, static_cast<std::size_t>(n) * sizeof *keys);
        for (int b = 0; b < buckets; ++b) {
            const int size = starts[b + 1] - starts[b];
            if (size > 1) sortFromTop(keys + starts[b], scratch + starts[b], size, top, bottom, next + buckets);
        }
        return;
    }
}

}  // namespace

DrawList::Layer DrawList::layerAt(std::size_t at) const {
    const Span span = m_spans[at];
    return {depthOfKey(m_layerKeys[at].depth), nameOf(at), span.first, span.count};
}

namespace {

bool allWithin(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(),
                       [](float value) { return std::fabs(value) <= DrawList::kMaxQuadValue; });
}

// A quad whose turn cannot be taken is drawn unturned rather than lost.
void keepTurnable(Quad& q) {
    if (!allWithin({q.rotation, q.pivotX, q.pivotY})) q.rotation = 0;
}

}  // namespace

bool DrawList::acceptable(const Quad& q) { return allWithin({q.x, q.y, q.w, q.h, q.u0, q.v0, q.u1, q.v1}); }

void DrawList::addChecked(const Quad& quad) {
    if (m_spans.empty()) beginLayer(0.0, {});
    if (!acceptable(quad)) return;
    keepTurnable(m_quads.emplace_back(quad));
    ++m_spans.back().count;
}

void DrawList::prependToLastLayer(std::span<const Quad> run) {
    if (m_spans.empty() || run.empty()) return;
    Span& last = m_spans.back();
    // The last layer's quads are the tail of the array, so only they move.
    const auto first = m_quads.insert(m_quads.begin() + last.first, run.begin(), run.end());
    const auto end = first + static_cast<std::ptrdiff_t>(run.size());
    const auto kept = std::remove_if(first, end, [](const Quad& quad) { return !acceptable(quad); });
    m_quads.erase(kept, end);
    std::for_each(first, kept, keepTurnable);
    last.count += static_cast<int>(kept - first);
}

inline __attribute__((always_inline)) int DrawList::KeyRanks::slotOf(std::uint64_t key) {
    constexpr std::uint32_t kMask = (1u << kSlotBits) - 1;
    auto slot = static_cast<std::uint32_t>(((key ^ (key >> 29)) * 0x9e3779b97f4a7c15ull) >> (64 - kSlotBits));
    for (;; slot = (slot + 1) & kMask) {
        const std::uint64_t at = m_keys[slot];
        if (at == key) [[likely]] {
            ++m_places[slot];
            return static_cast<int>(slot);
        }
        if (at != m_freeSlot) continue;
        if (static_cast<int>(m_taken.size()) == m_keyLimit) return -1;
        m_keys[slot] = key;
        m_places[slot] = 1;
        m_taken.push_back(static_cast<std::uint16_t>(slot));
        return static_cast<int>(slot);
    }
}

// Each layer is sorted on its depth, then its name, then its index. When few depths and names
// are distinct (each at most a sixteenth of the layers, and 256), they are ranked, and two
// counting passes sort the layers. Otherwise each layer becomes one integer of the bits that
// differ between layers' depths, then names, then its index: 8 bytes when that fits (16 when
// not, the name's lowest bits cut if even that is too small), radix sorted on all but the index,
// which keeps the sort stable. Only layers whose keys tie and whose names may still differ are
// compared as strings. Layers begun in drawing order cost one pass and no sort; returns whether
// they were.
bool DrawList::sortLayers() {
    const int n = static_cast<int>(m_spans.size());
    // Start from the last build's order when it was of as many layers: this list's last build, or
    // the one before the last clear.
    if (static_cast<int>(m_order.size()) != n && static_cast<int>(m_lastOrder.size()) == n) m_order.swap(m_lastOrder);
    const bool hadOrder = static_cast<int>(m_order.size()) == n;
    m_order.resize(n);
    m_oneQuadEach = m_layersNotOneQuad == 0 && (n == 0 || m_spans.back().count == 1);
    KeyDiffers differs;
    const int unsorted = countLayersInOrder(differs);
    if (unsorted >= n) {
        for (int i = 0; i < n; ++i) m_order[i] = i;
        return true;
    }
    m_orderedSpans.resize(n);
    // Each layer a moved one passes costs about what a layer's share of the sort does.
    if (hadOrder && repairOrder(n)) {
        if (!m_oneQuadEach)
            for (int k = 0; k < n; ++k) m_orderedSpans[k] = m_spans[m_order[k]];
        return false;
    }
    const bool ranked = rankRemainingKeys(unsorted, differs);
    const int indexBits = std::bit_width(static_cast<unsigned>(n - 1));
    const bool longNames = (differs.nameSizes & 8) != 0;  // a name key of size 8 may stand for several names
    if (ranked && indexBits + KeyRanks::kSlotBits <= 32) {
        m_depthRanks.rank();
        m_nameRanks.rank();
        sortByRanks(indexBits, longNames);
    } else {
        sortByBits(differs, indexBits, longNames);
    }
    return false;
}

// Puts m_order, a permutation of the layers, in drawing order by insertion, reading the layers'
// keys through it: a pass of one comparison a layer when the order still holds, and one more
// comparison for each layer a moved one passes. Gives up, the order left a permutation, after
// `budget` such moves, when a sort costs less.
bool DrawList::repairOrder(int budget) {
    const int n = static_cast<int>(m_order.size());
    int* order = m_order.data();
    const LayerKey* keys = m_layerKeys.data();
    // Whether layer a, of key ka, is drawn before layer b: by depth, name and index.
    const auto before = [&](int a, const LayerKey& ka, int b) __attribute__((always_inline)) {
        const LayerKey kb = keys[b];
        if (ka.depth != kb.depth) return ka.depth < kb.depth;
        if (ka.name != kb.name) return ka.name < kb.name;
        const int c = (ka.name & 0xff) < 8 ? 0 : nameOf(static_cast<std::size_t>(a)).compare(nameOf(static_cast<std::size_t>(b)));
        return c < 0 || (c == 0 && a < b);
    };
    constexpr int kAhead = 16;
    for (int k = 1; k < n; ++k) {
        if (k + kAhead < n) __builtin_prefetch(keys + order[k + kAhead]);
        const int layer = order[k];
        const LayerKey key = keys[layer];
        int j = k;
        for (; j > 0 && before(layer, key, order[j - 1]); --j) {
            if (--budget < 0) {
                order[j] = layer;  // its place holds a copy of the one moved up
                return false;
            }
            order[j] = order[j - 1];
        }
        order[j] = layer;
    }
    return true;
}

// The layers from the first that are already in drawing order; their keys' differences from the
// first layer's are added to `differs`.
int DrawList::countLayersInOrder(KeyDiffers& differs) const {
    const int n = static_cast<int>(m_layerKeys.size());
    if (n == 0) return 0;
    const LayerKey* keys = m_layerKeys.data();
    const LayerKey first = keys[0];
    // Kept in locals rather than in `differs`, so that they stay in registers.
    std::uint64_t depths = 0, names = 0, sizes = first.name;
    int unsorted = 1;
    for (LayerKey before = first; unsorted < n; ++unsorted) {
        const LayerKey key = keys[unsorted];
        depths |= key.depth ^ first.depth;
        names |= key.name ^ first.name;
        sizes |= key.name;
        const bool inOrder = before.depth < key.depth || (before.depth == key.depth && before.name < key.name);
        if (!inOrder && !(before.depth == key.depth && before.name == key.name &&
                          ((key.name & 0xff) < 8 || nameOf(unsorted - 1) <= nameOf(unsorted))))
            break;
        before = key;
    }
    differs.depth |= depths;
    differs.name |= names;
    differs.nameSizes |= sizes;
    return unsorted;
}

// Reads the keys from layer `from` on into `differs`, ranking every layer's depth and name while
// ranking may pay; returns whether every layer was ranked.
bool DrawList::rankRemainingKeys(int from, KeyDiffers& differs) {
    const int n = static_cast<int>(m_layerKeys.size());
    const LayerKey* keys = m_layerKeys.data();
    const LayerKey first = keys[0];
    const int limit = std::min(KeyRanks::kMaxKeys, n / 16);
    bool ranking = limit >= 2;
    int i = from + 1;
    std::uint64_t depths = 0, names = 0, sizes = 0;
    if (ranking) {
        m_depthRanks.reset(limit);
        m_nameRanks.reset(limit);
        m_rankSlots.resize(n);
        const auto rankOne = [this](int at, const LayerKey& key) __attribute__((always_inline)) {
            const int depthSlot = m_depthRanks.slotOf(key.depth);
            const int nameSlot = m_nameRanks.slotOf(key.name);
            m_rankSlots[at] = {static_cast<std::int16_t>(depthSlot), static_cast<std::int16_t>(nameSlot)};
            return depthSlot >= 0 && nameSlot >= 0;
        };
        for (int k = 0; k < i && ranking; ++k) ranking = rankOne(k, keys[k]);
        for (; i < n && ranking; ++i) {
            const LayerKey key = keys[i];
            depths |= key.depth ^ first.depth;
            names |= key.name ^ first.name;
            sizes |= key.name;
            ranking = rankOne(i, key);
        }
    }
    for (; i < n; ++i) {
        const LayerKey key = keys[i];
        depths |= key.depth ^ first.depth;
        names |= key.name ^ first.name;
        sizes |= key.name;
    }
    differs.depth |= depths;
    differs.name |= names;
    differs.nameSizes |= sizes;
    return ranking;
}

// The packed radix sort on the bits in which the keys differ: 8-byte keys when they hold the
// depth and index bits and the name's leading ones (the rest cut: names differ there mostly, and
// equal depths are few when depths are many, as where the world's entities stand), else 16 bytes
// with the name's lowest bits cut if need be.
void DrawList::sortByBits(const KeyDiffers& differs, int indexBits, bool longNames) {
    constexpr int kLeadingNameBits = 16;
    const BitRange depthRange = rangeOf(differs.depth), nameRange = rangeOf(differs.name);
    KeyPart depth{depthRange.shift, depthRange.bits};
    KeyPart name{nameRange.shift, nameRange.bits};
    const int room64 = 64 - depth.bits - indexBits;
    if (name.bits <= room64) {
        sortPacked<std::uint64_t>(depth, name, indexBits, longNames, false);
        return;
    }
    if (room64 >= kLeadingNameBits) {
        name.shift += name.bits - room64;
        name.bits = room64;
        sortPacked<std::uint64_t>(depth, name, indexBits, true, true);
        return;
    }
    const int room = 128 - depth.bits - indexBits;
    const bool cut = name.bits > room;
    if (cut) {
        name.shift += name.bits - room;
        name.bits = room;
    }
    sortPacked<unsigned __int128>(depth, name, indexBits, longNames || cut, cut);
}

void DrawList::KeyRanks::reset(int limit) {
    constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    if (m_keys.empty()) {
        m_keys.assign(kSlots, m_freeSlot);
        m_places.assign(kSlots, 0);
        m_taken.reserve(kMaxKeys);
    }
    for (const std::uint16_t slot : m_taken) {
        m_keys[slot] = m_freeSlot;
        m_places[slot] = 0;
    }
    m_taken.clear();
    m_keyLimit = std::min(limit, kMaxKeys);
}

void DrawList::KeyRanks::placeBuckets() {
    int sum = 0;
    for (const std::uint16_t slot : m_taken) sum += std::exchange(m_places[slot], sum);
}

void DrawList::KeyRanks::rank() {
    std::sort(m_taken.begin(), m_taken.end(), [this](std::uint16_t a, std::uint16_t b) { return m_keys[a] < m_keys[b]; });
}

template <typename LayerAt>
void DrawList::takeOrder(int n, LayerAt layerAt) {
    if (m_oneQuadEach) {
        for (int k = 0; k < n; ++k) m_order[k] = layerAt(k);
        return;
    }
    for (int k = 0; k < n; ++k) {
        const int layer = layerAt(k);
        m_order[k] = layer;
        m_orderedSpans[k] = m_spans[layer];
    }
}

// Both depths and names ranked: two stable counting passes over 4-byte (depth slot, layer)
// pairs, by name rank then by depth rank, their buckets already counted while ranking.
void DrawList::sortByRanks(int indexBits, bool namesMayTie) {
    const int n = static_cast<int>(m_layerKeys.size());
    m_depthRanks.placeBuckets();
    m_nameRanks.placeBuckets();
    m_packed32[0].resize(n);
    m_packed32[1].resize(n);
    std::uint32_t* byName = m_packed32[0].data();
    std::uint32_t* byDepth = m_packed32[1].data();
    const RankSlots* slots = m_rankSlots.data();
    for (int i = 0; i < n; ++i)
        byName[m_nameRanks.nextPlace(slots[i].name)] = static_cast<std::uint32_t>(slots[i].depth) << indexBits | static_cast<std::uint32_t>(i);
    for (int k = 0; k < n; ++k) byDepth[m_depthRanks.nextPlace(static_cast<int>(byName[k] >> indexBits))] = byName[k];
    const std::uint32_t indexMask = (std::uint32_t{1} << indexBits) - 1;
    takeOrder(n, [&](int k) { return static_cast<int>(byDepth[k] & indexMask); });
    if (!namesMayTie) return;
    const auto tie = [this](int a, int b) {
        return m_layerKeys[a].depth == m_layerKeys[b].depth && m_layerKeys[a].name == m_layerKeys[b].name;
    };
    for (int lo = 0; lo < n;) {
        int hi = lo + 1;
        while (hi < n && tie(m_order[hi], m_order[lo])) ++hi;
        if (hi - lo > 1 && (m_layerKeys[m_order[lo]].name & 0xff) == 8) orderByName(lo, hi);
        lo = hi;
    }
}

// The least significant digit first, on all `bits` above the index: digits of at most 11 bits,
// as few passes as that allows, counted as the keys are packed. Returns the buffer that ends
// sorted.
template <typename Key, typename Pack>
const Key* DrawList::sortFromBottom(std::vector<Key>* buffers, int bits, int indexBits, Pack pack) {
    const int n = static_cast<int>(m_layerKeys.size());
    Key* from = buffers[0].data();
    Key* to = buffers[1].data();
    const int passes = (bits + kMaxDigitBits - 1) / kMaxDigitBits;
    const int width = passes == 0 ? 0 : (bits + passes - 1) / passes;
    const int buckets = 1 << width;
    m_radixCounts.assign(static_cast<std::size_t>(passes) * buckets, 0);
    int* counts = m_radixCounts.data();
    const std::uint64_t mask = static_cast<unsigned>(buckets - 1);
    for (int i = 0; i < n; ++i) {
        const Key k = pack(i);
        from[i] = (k << indexBits) | Key{static_cast<unsigned>(i)};
        if (passes == 0) continue;
        if (passes <= 2) {  // the usual case, unrolled: one digit, or two of the low 22 bits
            const auto low = static_cast<std::uint64_t>(k);
            ++counts[low & mask];
            if (passes == 2) ++counts[buckets + ((low >> width) & mask)];
        } else {
            for (int p = 0; p < passes; ++p) ++counts[p * buckets + static_cast<int>((k >> (p * width)) & Key{mask})];
        }
    }
    for (int p = 0; p < passes; ++p) {
        int* start = m_radixCounts.data() + p * buckets;
        const int shift = indexBits + p * width;
        if (start[static_cast<int>((from[0] >> shift) & Key{mask})] == n) continue;  // one digit for all
        int sum = 0;
        for (int b = 0; b < buckets; ++b) sum += std::exchange(start[b], sum);
        for (int i = 0; i < n; ++i) to[start[static_cast<int>((from[i] >> shift) & Key{mask})]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

template <typename Key>
void DrawList::sortPacked(KeyPart depth, KeyPart name, int indexBits, bool namesMayTie, bool namesCut) {
    const int n = static_cast<int>(m_layerKeys.size());
    std::vector<Key>* buffers;
    if constexpr (sizeof(Key) == 8) buffers = m_packed64;
    else buffers = m_packed128;
    buffers[0].resize(n);
    buffers[1].resize(n);
    const int bits = depth.bits + name.bits;
    const auto pack = [&](int i) __attribute__((always_inline)) {
        const LayerKey& key = m_layerKeys[static_cast<std::size_t>(i)];
        return Key{lowBits(key.depth, depth.shift, depth.bits)} << name.bits | Key{lowBits(key.name, name.shift, name.bits)};
    };
    const Key* sorted;
    if constexpr (sizeof(Key) == 8) {
        if (bits > 2 * kMaxDigitBits) {
            Key* keys = buffers[0].data();
            for (int i = 0; i < n; ++i) keys[i] = pack(i) << indexBits | Key{static_cast<unsigned>(i)};
            m_radixCounts.resize(static_cast<std::size_t>(kTopLevels) * 2 * ((1 << kMaxTopDigitBits) + 1));
            sortFromTop(keys, buffers[1].data(), n, indexBits + bits, indexBits, m_radixCounts.data());
            sorted = keys;
        } else {
            sorted = sortFromBottom(buffers, bits, indexBits, pack);
        }
    } else {
        sorted = sortFromBottom(buffers, bits, indexBits, pack);
    }
    const Key indexMask = (Key{1} << indexBits) - 1;
    takeOrder(n, [&](int k) { return static_cast<int>(sorted[k] & indexMask); });

    // Runs whose keys tie are in the order begun; their names still differ when they are eight
    // bytes or longer, or when the key's lowest name bits were cut.
    if (!namesMayTie) return;
    for (int lo = 0; lo < n;) {
        int hi = lo + 1;
        while (hi < n && (sorted[hi] >> indexBits) == (sorted[lo] >> indexBits)) ++hi;
        if (hi - lo > 1 && (namesCut || (m_layerKeys[m_order[lo]].name & 0xff) == 8)) orderByName(lo, hi);
        lo = hi;
    }
}

// Puts layers [lo, hi) of the order, which tie on depth, in the order of their whole names. Their
// name keys order them where they differ; equal keys below size 8 are equal names.
void DrawList::orderByName(int lo, int hi) {
    const auto nameBefore = [this](int a, int b) {
        const std::uint64_t keyA = m_layerKeys[static_cast<std::size_t>(a)].name;
        const std::uint64_t keyB = m_layerKeys[static_cast<std::size_t>(b)].name;
        if (keyA != keyB) return keyA < keyB;
        const int c = (keyA & 0xff) < 8 ? 0 : nameOf(a).compare(nameOf(b));
        return c < 0 || (c == 0 && a < b);
    };
    bool inOrder = true;
    for (int k = lo + 1; k < hi && inOrder; ++k) inOrder = !nameBefore(m_order[k], m_order[k - 1]);
    if (inOrder) return;
    std::sort(m_order.begin() + lo, m_order.begin() + hi, nameBefore);
    if (!m_oneQuadEach)
        for (int k = lo; k < hi; ++k) m_orderedSpans[k] = m_spans[m_order[k]];
}

void DrawList::growIndexPattern(std::size_t quads) {
    std::size_t at = m_indexPattern.size();
    if (at >= quads * 6) return;
    m_indexPattern.resize(quads * 6);
    for (int b = static_cast<int>(at / 6 * 4); at < m_indexPattern.size(); at += 6, b += 4) {
        const int pattern[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
        std::copy(pattern, pattern + 6, m_indexPattern.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void DrawList::build(float viewW, float viewH) {
    const bool sorted = sortLayers();
    m_batches.clear();
    m_stats = {};
    if (m_mergeBatches) beginMerging(viewW, viewH);

    // Room for every quad; trimmed to what was drawn at the end.
    const std::size_t total = m_quads.size();
    m_vertices.resize(total * 4);
    growIndexPattern(total);
    m_batchRun.resize(total + 1);
    m_batchRun[0] = {};
    Emitter out{.vertex = m_vertices.data(), .batch = m_batchRun.data()};

    // One pass over the layers in drawing order. When layer k holds quad k (each layer one
    // quad), the order names the quads themselves; otherwise their spans are read in that order
    // (one after the other). The quads of small layers are scattered, so fetch well ahead.
    constexpr int kAhead = 16;
    const int n = static_cast<int>(m_order.size());
    const Quad* quads = m_quads.data();
    const auto fetch = [](const Quad* quad) __attribute__((always_inline)) {
        const char* at = reinterpret_cast<const char*>(quad);
        __builtin_prefetch(at);
        __builtin_prefetch(at + sizeof(Quad) - 1);
    };
    if (m_oneQuadEach && sorted) {
        for (int k = 0; k < n; ++k) emit(quads[k], viewW, viewH, out);
    } else if (m_oneQuadEach) {
        const int* order = m_order.data();
        for (int k = 0; k < n; ++k) {
            if (k + kAhead < n) fetch(quads + order[k + kAhead]);
            emit(quads[order[k]], viewW, viewH, out);
        }
    } else {
        const Span* ordered = sorted ? m_spans.data() : m_orderedSpans.data();
        for (int k = 0; k < n; ++k) {
            if (k + kAhead < n && ordered[k + kAhead].count > 0) fetch(quads + ordered[k + kAhead].first);
            const Span span = ordered[k];
            for (int i = span.first; i < span.first + span.count; ++i) emit(quads[i], viewW, viewH, out);
        }
    }
    m_vertices.resize(static_cast<std::size_t>(out.vertices));
    if (m_mergeBatches) {
        placeMergedVertices();
        for (Batch& batch : m_batches) batch.indexCount = batch.vertexCount / 4 * 6;
    } else {
        m_batches.resize(static_cast<std::size_t>(out.batch - m_batchRun.data()));
        const RunBatch* run = m_batchRun.data() + 1;
        for (Batch& batch : m_batches) {
            batch = {run->texture, run->blend, run->firstVertex, run->vertexCount, run->vertexCount / 4 * 6};
            ++run;
        }
    }
    for (std::size_t b = 1; b < m_batches.size(); ++b)
        m_stats.textureSwitches += m_batches[b - 1].texture != m_batches[b].texture;
    m_stats.batches = static_cast<int>(m_batches.size());
}

void DrawList::beginMerging(float viewW, float viewH) {
    constexpr float kCell = 16;
    constexpr int kMaxCells = 256;  // per side; larger views get larger cells
    const auto cells = [](float side) {
        if (!(side > 0)) return 1;
        return static_cast<int>(std::clamp(std::ceil(side / kCell), 1.0f, static_cast<float>(kMaxCells)));
    };
    m_gridColumns = cells(viewW);
    m_gridRows = cells(viewH);
    m_gridScaleX = viewW > 0 ? static_cast<float>(m_gridColumns) / viewW : 0;
    m_gridScaleY = viewH > 0 ? static_cast<float>(m_gridRows) / viewH : 0;
    m_gridCells.assign(static_cast<std::size_t>(m_gridColumns) * m_gridRows, Cell{});
    m_quadBatch.clear();
    for (KeyBatches& key : m_keyBatches) {
        key.texture = -1;
        key.batches.clear();
    }
    m_mergedOutOfOrder = false;
}

// The batch a drawn quad joins: the earliest batch of its texture and blend that is not older
// than any batch that drew something the quad overlaps, else a new one. Joining the earliest
// rather than the latest leaves older batches under the quad, so that what is drawn later over
// other textures finds a batch to join more often. Boxes that only touch do not overlap: no
// pixel centre lies in both.
int DrawList::mergedBatch(const Quad& q, float minX, float minY, float maxX, float maxY) {
    const auto cellOf = [](float v, float scale, int count) {
        const float c = v * scale;
        return c >= 0 ? std::min(static_cast<int>(c), count - 1) : 0;
    };
    int x0 = 0, y0 = 0, x1 = m_gridColumns - 1, y1 = m_gridRows - 1;
    if (minX <= maxX && minY <= maxY) {
        x0 = cellOf(minX, m_gridScaleX, m_gridColumns);
        x1 = cellOf(maxX, m_gridScaleX, m_gridColumns);
        y0 = cellOf(minY, m_gridScaleY, m_gridRows);
        y1 = cellOf(maxY, m_gridScaleY, m_gridRows);
    } else {  // NaN corners cover the whole grid and overlap everything
        constexpr float kAll = std::numeric_limits<float>::infinity();
        minX = minY = -kAll;
        maxX = maxY = kAll;
    }
    int after = -1;  // the latest batch that drew something the quad overlaps
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Cell& cell = m_gridCells[static_cast<std::size_t>(y) * m_gridColumns + x];
            const bool overlaps = minX <= cell.maxX && cell.minX <= maxX && minY <= cell.maxY && cell.minY <= maxY;
            after = std::max(after, overlaps ? cell.latest : cell.older);
        }
    }

    // The batches of each texture and blend, in a small open-addressed table; keys that find it
    // full simply start new batches.
    const auto hash = static_cast<std::uint32_t>(q.texture) * 2654435761u ^ static_cast<std::uint32_t>(q.blend);
    const std::size_t slots = m_keyBatches.size();
    KeyBatches* key = nullptr;
    for (std::size_t i = 0; i < slots / 2; ++i) {
        KeyBatches& at = m_keyBatches[(hash + i) & (slots - 1)];
        if (at.texture == -1 || (at.texture == q.texture && at.blend == q.blend)) {
            key = &at;
            break;
        }
    }
    int batch = -1;
    if (key != nullptr && key->texture != -1) {
        const auto joinable = std::lower_bound(key->batches.begin(), key->batches.end(), after);
        if (joinable != key->batches.end()) batch = *joinable;
    }
    if (batch >= 0) {
        if (batch + 1 != static_cast<int>(m_batches.size())) m_mergedOutOfOrder = true;
    } else {
        batch = static_cast<int>(m_batches.size());
        m_batches.push_back({q.texture, q.blend, 0, 0, 0});
        if (key != nullptr) {
            key->texture = q.texture;
            key->blend = q.blend;
            key->batches.push_back(batch);
        }
    }
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Cell& cell = m_gridCells[static_cast<std::size_t>(y) * m_gridColumns + x];
            if (batch > cell.latest) {
                cell = {batch, cell.latest, minX, minY, maxX, maxY};
            } else if (batch == cell.latest) {
                cell.minX = std::min(cell.minX, minX);
                cell.minY = std::min(cell.minY, minY);
                cell.maxX = std::max(cell.maxX, maxX);
                cell.maxY = std::max(cell.maxY, maxY);
            } else {
                cell.older = std::max(cell.older, batch);
            }
        }
    }
    m_quadBatch.push_back(batch);
    return batch;
}

// Gives merged batches their ranges, in batch order, and moves the vertices there when a quad
// joined an earlier batch.
void DrawList::placeMergedVertices() {
    int next = 0;
    for (Batch& batch : m_batches) {
        batch.firstVertex = next;
        next += batch.vertexCount;
    }
    if (!m_mergedOutOfOrder) return;
    m_emittedVertices.resize(m_vertices.size());
    std::memcpy(m_emittedVertices.data(), m_vertices.data(), m_vertices.size() * sizeof(SDL_Vertex));
    std::vector<int>& filled = m_batchFilled;
    filled.assign(m_batches.size(), 0);
    for (std::size_t q = 0; q < m_quadBatch.size(); ++q) {
        const int b = m_quadBatch[q];
        std::memcpy(&m_vertices[static_cast<std::size_t>(m_batches[b].firstVertex + filled[b])],
                    &m_emittedVertices[q * 4], 4 * sizeof(SDL_Vertex));
        filled[b] += 4;
    }
}

inline __attribute__((always_inline)) void DrawList::emit(const Quad& q, float viewW, float viewH, Emitter& out) {
    // Corners in the order top-left, top-right, bottom-left, bottom-right.
    float xs[4] = {q.x, q.x + q.w, q.x, q.x + q.w};
    float ys[4] = {q.y, q.y, q.y + q.h, q.y + q.h};
    float minX, maxX, minY, maxY;
    if (q.rotation == 0.0f) {
        minX = std::min(xs[0], xs[1]);
        maxX = std::max(xs[0], xs[1]);
        minY = std::min(ys[0], ys[2]);
        maxY = std::max(ys[0], ys[2]);
    } else {
        // Quads of one turned sprite often share their rotation, and rotations come back frame
        // after frame: keep the last sine and cosine, and a small table of earlier ones.
        if (!(q.rotation == out.rotation)) {
            const auto bits = std::bit_cast<std::uint32_t>(q.rotation);
            Turn& turn = m_turns[(bits * 2654435761u) >> (32 - kTurnBits)];
            if (turn.bits != bits) {
                const auto angle = static_cast<float>(static_cast<double>(q.rotation) * (std::numbers::pi / 180.0));
                turn = {bits, std::cos(angle), std::sin(angle)};
            }
            out.rotation = q.rotation;
            out.cos = turn.cos;
            out.sin = turn.sin;
        }
        const float c = out.cos, s = out.sin;
        for (int k = 0; k < 4; ++k) {
            const float dx = xs[k] - q.pivotX;
            const float dy = ys[k] - q.pivotY;
            xs[k] = dx * c - dy * s + q.pivotX;
            ys[k] = dx * s + dy * c + q.pivotY;
        }
        minX = std::min({xs[0], xs[1], xs[2], xs[3]});
        maxX = std::max({xs[0], xs[1], xs[2], xs[3]});
        minY = std::min({ys[0], ys[1], ys[2], ys[3]});
        maxY = std::max({ys[0], ys[1], ys[2], ys[3]});
    }
    if (maxX <= 0 || maxY <= 0 || minX >= viewW || minY >= viewH) {
        ++m_stats.quadsCulled;
        return;
    }

    if (m_mergeBatches) {
        m_batches[static_cast<std::size_t>(mergedBatch(q, minX, minY, maxX, maxY))].vertexCount += 4;
    } else {
        // Without a branch: in the drawing order of one-quad layers the texture changes from
        // one quad to the next in no pattern a branch predictor could learn.
        const RunBatch last = out.current;
        const int fresh = (out.vertices == 0) | (last.texture != q.texture) | (last.blend != q.blend);
        const int kept = fresh - 1;  // all ones when the quad joins the last batch, else 0
        out.current = {q.texture, q.blend, (out.vertices & -fresh) | (last.firstVertex & kept),
                       (last.vertexCount & kept) + 4};
        out.batch += fresh;
        *out.batch = out.current;
    }

    const SDL_Color colour = toColour(q.colour);
    SDL_Vertex* v = out.vertex;
    v[0] = {{xs[0], ys[0]}, colour, {q.u0, q.v0}};
    v[1] = {{xs[1], ys[1]}, colour, {q.u1, q.v0}};
    v[2] = {{xs[2], ys[2]}, colour, {q.u0, q.v1}};
    v[3] = {{xs[3], ys[3]}, colour, {q.u1, q.v1}};
    out.vertex += 4;
    out.vertices += 4;
    ++m_stats.quadsDrawn;
}

}  // namespace talmire::render
