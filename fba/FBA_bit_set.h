// Sets of step, transition or variable indices as words of bits: the sets of
// the fast stability search and the situations folded into an automaton.
// Every set of one kind has the width of its kind (number of steps, of
// transitions or of variables), fixed when it is made. Sets of up to 256
// elements keep their words in the object: the search makes many of them.
#ifndef KELM_FBA_BIT_SET_H
#define KELM_FBA_BIT_SET_H

#include "Stringpp.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class bit_set {
public:
    bit_set() = default;
    explicit bit_set(int width) : size((width + 63) / 64)
    {
        if (size > inline_words) {
            heap.reset(new uint64_t[size]());
            w = heap.get();
        }
    }
    bit_set(const bit_set& other) : size(other.size) { copy_words(other); }
    bit_set(bit_set&& other) noexcept : size(other.size) { take_words(other); }
    bit_set& operator=(const bit_set& other)
    {
        if (this != &other) {
            if (size != other.size) {
                heap.reset();
                w = local;
            }
            size = other.size;
            copy_words(other);
        }
        return *this;
    }
    bit_set& operator=(bit_set&& other) noexcept
    {
        if (this != &other) {
            size = other.size;
            take_words(other);
        }
        return *this;
    }

    int word_count() const { return size; }
    uint64_t word(int k) const { return words()[k]; }

    bool test(int i) const { return words()[i >> 6] >> (i & 63) & 1; }
    void set(int i) { words()[i >> 6] |= uint64_t(1) << (i & 63); }
    void reset(int i) { words()[i >> 6] &= ~(uint64_t(1) << (i & 63)); }
    // set(i) when b, without a branch: the search's tests are hard to predict.
    void set_if(int i, bool b) { words()[i >> 6] |= uint64_t(b) << (i & 63); }
    // Adds the elements of bits to the k-th word.
    void or_word(int k, uint64_t bits) { words()[k] |= bits; }

    bool empty() const
    {
        const uint64_t* w = words();
        for (int k = 0; k < size; ++k)
            if (w[k])
                return false;
        return true;
    }
    // Every element of this set is in other. No early exit: sets are a few
    // words and a branch per word costs more than it saves.
    bool inclus_dans(const bit_set& other) const
    {
        const uint64_t* a = words();
        const uint64_t* b = other.words();
        uint64_t outside = 0;
        for (int k = 0; k < size; ++k)
            outside |= a[k] & ~b[k];
        return outside == 0;
    }
    bool rencontre(const bit_set& other) const
    {
        const uint64_t* a = words();
        const uint64_t* b = other.words();
        for (int k = 0; k < size; ++k)
            if (a[k] & b[k])
                return true;
        return false;
    }

    bit_set& operator|=(const bit_set& other)
    {
        uint64_t* a = words();
        const uint64_t* b = other.words();
        for (int k = 0; k < size; ++k)
            a[k] |= b[k];
        return *this;
    }
    bit_set& operator&=(const bit_set& other)
    {
        uint64_t* a = words();
        const uint64_t* b = other.words();
        for (int k = 0; k < size; ++k)
            a[k] &= b[k];
        return *this;
    }
    bit_set& operator-=(const bit_set& other)
    {
        uint64_t* a = words();
        const uint64_t* b = other.words();
        for (int k = 0; k < size; ++k)
            a[k] &= ~b[k];
        return *this;
    }
    bit_set& operator^=(const bit_set& other)
    {
        uint64_t* a = words();
        const uint64_t* b = other.words();
        for (int k = 0; k < size; ++k)
            a[k] ^= b[k];
        return *this;
    }
    friend bit_set operator|(bit_set a, const bit_set& b) { return a |= b; }
    friend bit_set operator&(bit_set a, const bit_set& b) { return a &= b; }
    friend bit_set operator-(bit_set a, const bit_set& b) { return a -= b; }
    friend bit_set operator^(bit_set a, const bit_set& b) { return a ^= b; }
    bool operator==(const bit_set& other) const
    {
        return size == other.size && std::equal(words(), words() + size, other.words());
    }
    bool operator!=(const bit_set& other) const { return !(*this == other); }

    // f(i) for every element, in increasing order.
    template <class F> void for_each(F f) const
    {
        const uint64_t* w = words();
        for (int k = 0; k < size; ++k)
            for (uint64_t bits = w[k]; bits; bits &= bits - 1)
                f(k * 64 + __builtin_ctzll(bits));
    }

    // The largest element i for which f(i) holds, -1 for none: f is asked
    // in decreasing order and not after the first success.
    template <class F> int last_such(F f) const
    {
        const uint64_t* w = words();
        for (int k = size - 1; k >= 0; --k)
            for (uint64_t bits = w[k]; bits;) {
                const int high = 63 - __builtin_clzll(bits);
                if (f(k * 64 + high))
                    return k * 64 + high;
                bits &= ~(uint64_t(1) << high);
            }
        return -1;
    }

    std::set<int> to_set() const
    {
        std::set<int> result;
        for_each([&result](int i) { result.insert(result.end(), i); });
        return result;
    }
    // The elements of elements below width.
    static bit_set of(int width, const std::set<int>& elements)
    {
        bit_set result(width);
        for (int i : elements)
            if (i >= 0 && i < width)
                result.set(i);
        return result;
    }
    size_t hash() const
    {
        size_t h = size;
        const uint64_t* w = words();
        for (int k = 0; k < size; ++k)
            h = (h ^ w[k]) * 0x100000001B3u;
        return h;
    }

private:
    static const int inline_words = 4;
    const uint64_t* words() const { return w; }
    uint64_t* words() { return w; }
    // The words of other, this set having other's size already.
    void copy_words(const bit_set& other)
    {
        if (size > inline_words) {
            if (!heap)
                heap.reset(new uint64_t[size]);
            w = heap.get();
            std::copy(other.w, other.w + size, w);
        } else {
            w = local;
            for (int k = 0; k < inline_words; ++k)
                local[k] = other.local[k];
        }
    }
    // The words of other, which is left empty.
    void take_words(bit_set& other)
    {
        if (size > inline_words) {
            heap = std::move(other.heap);
            w = heap.get();
        } else {
            heap.reset();
            w = local;
            for (int k = 0; k < inline_words; ++k)
                local[k] = other.local[k];
        }
        other.size = 0;
        other.w = other.local;
    }

    int size = 0;
    uint64_t local[inline_words] = {0, 0, 0, 0};
    // The words of a set wider than inline_words words, null otherwise.
    std::unique_ptr<uint64_t[]> heap;
    // local or heap: the words in use.
    uint64_t* w = local;
};

// A fixed set kept as its nonzero words only. The chart's tables (upstream
// and downstream steps, rivals) hold a few elements of a wide kind: testing
// or adding one of them costs its own words, not the width of the kind, which
// on charts of thousands of steps is what the search does most.
class sparse_bit_set {
public:
    sparse_bit_set() = default;
    explicit sparse_bit_set(const bit_set& s)
    {
        for (int k = 0; k < s.word_count(); ++k)
            if (s.word(k))
                nonzero.emplace_back(k, s.word(k));
    }
    // Every element of this set is in other, of the same width.
    bool inclus_dans(const bit_set& other) const
    {
        for (const std::pair<int, uint64_t>& w : nonzero)
            if (w.second & ~other.word(w.first))
                return false;
        return true;
    }
    // Adds the elements of this set to other, of the same width.
    void ajoute_a(bit_set& other) const
    {
        for (const std::pair<int, uint64_t>& w : nonzero)
            other.or_word(w.first, w.second);
    }

private:
    std::vector<std::pair<int, uint64_t>> nonzero;
};

inline bit_set& operator|=(bit_set& a, const sparse_bit_set& b)
{
    b.ajoute_a(a);
    return a;
}

struct bit_set_hash {
    size_t operator()(const bit_set& s) const { return s.hash(); }
};

// "{1,2,5}": the trace form of a set.
inline String ensemble2S(const bit_set& ensemble)
{
    String text = "{";
    ensemble.for_each([&text](int e) {
        if (text.size() > 1)
            text += ",";
        text += std::to_string(e);
    });
    return text + "}";
}

#endif
