// DrawList's sort of its layers into drawing order: a pass when the last order still holds,
// counting by rank when depths and names are few, else a radix sort on the keys' differing bits.

#include "render/DrawList.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

namespace talmire::render {
namespace {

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

}  // namespace talmire::render
