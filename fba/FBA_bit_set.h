// Sets of step, transition or variable indices as words of bits: the sets of
// the fast stability search and the situations folded into an automaton.
// Every set of one kind has the width of its kind (number of steps, of
// transitions or of variables), fixed when it is made.
#ifndef KELM_FBA_BIT_SET_H
#define KELM_FBA_BIT_SET_H

#include "Stringpp.h"

#include <cstdint>
#include <set>
#include <vector>

class bit_set {
public:
    bit_set() = default;
    explicit bit_set(int width) : words((width + 63) / 64, 0) {}

    bool test(int i) const { return words[i >> 6] >> (i & 63) & 1; }
    void set(int i) { words[i >> 6] |= uint64_t(1) << (i & 63); }
    void reset(int i) { words[i >> 6] &= ~(uint64_t(1) << (i & 63)); }

    bool empty() const
    {
        for (uint64_t w : words)
            if (w)
                return false;
        return true;
    }
    // Every element of this set is in other.
    bool inclus_dans(const bit_set& other) const
    {
        for (size_t k = 0; k < words.size(); ++k)
            if (words[k] & ~other.words[k])
                return false;
        return true;
    }
    bool rencontre(const bit_set& other) const
    {
        for (size_t k = 0; k < words.size(); ++k)
            if (words[k] & other.words[k])
                return true;
        return false;
    }

    bit_set& operator|=(const bit_set& other)
    {
        for (size_t k = 0; k < words.size(); ++k)
            words[k] |= other.words[k];
        return *this;
    }
    bit_set& operator&=(const bit_set& other)
    {
        for (size_t k = 0; k < words.size(); ++k)
            words[k] &= other.words[k];
        return *this;
    }
    bit_set& operator-=(const bit_set& other)
    {
        for (size_t k = 0; k < words.size(); ++k)
            words[k] &= ~other.words[k];
        return *this;
    }
    friend bit_set operator|(bit_set a, const bit_set& b) { return a |= b; }
    friend bit_set operator&(bit_set a, const bit_set& b) { return a &= b; }
    friend bit_set operator-(bit_set a, const bit_set& b) { return a -= b; }
    friend bit_set operator^(bit_set a, const bit_set& b)
    {
        for (size_t k = 0; k < a.words.size(); ++k)
            a.words[k] ^= b.words[k];
        return a;
    }
    bool operator==(const bit_set& other) const { return words == other.words; }
    bool operator!=(const bit_set& other) const { return words != other.words; }

    // f(i) for every element, in increasing order.
    template <class F> void for_each(F f) const
    {
        for (size_t k = 0; k < words.size(); ++k)
            for (uint64_t w = words[k]; w; w &= w - 1)
                f(static_cast<int>(k * 64 + __builtin_ctzll(w)));
    }
    // The greatest element, -1 when empty.
    int last() const
    {
        for (size_t k = words.size(); k-- > 0;)
            if (words[k])
                return static_cast<int>(k * 64 + 63 - __builtin_clzll(words[k]));
        return -1;
    }

    std::set<int> to_set() const
    {
        std::set<int> result;
        for_each([&result](int i) { result.insert(result.end(), i); });
        return result;
    }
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
        size_t h = words.size();
        for (uint64_t w : words)
            h = (h ^ w) * 0x100000001B3u;
        return h;
    }

    std::vector<uint64_t> words;
};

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
