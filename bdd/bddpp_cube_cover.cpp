// Whether a list of cubes covers every point, on the cubes' bits.
#include "bddpp_cube_cover.h"

#include <vector>

namespace bddpp_cover_detail {

int covers_everything(const cube_store& store, const std::vector<std::pair<size_t, int>>& list, long vars,
                      long& budget, size_t lo, size_t hi)
{
    // Budget is a reference shared by the whole recursion, so every nested call draws from the
    // caller's single allowance; once it runs out, each level returns -1 without further work.
    if (--budget < 0)
        return -1;
    const size_t words = store.word_count();
    double size = 0;
    std::vector<uint64_t> pos(words), neg(words);
    for (const std::pair<size_t, int>& c : list) {
        // A cube with no literals is the constant 1, so the list covers everything whatever else
        // it holds.
        if (c.second == 0)
            return 1;
        // Cubes of 1, 2 and 2 literals give 0.5 + 0.25 + 0.25 = 1 and go on. Two cubes of 2
        // literals give 0.5, cannot cover, and return 0.
        size += half_power(c.second);
        const uint64_t* d = store.data(c.first);
        for (size_t w = lo; w < hi; w++) {
            pos[w] |= d[w];
            neg[w] |= d[words + w];
        }
    }
    if (size < 1 - 1e-6)
        return 0;
    // A variable of one value only: the cubes without it must cover. All
    // such variables at once, which is the cofactor on the value that each
    // one's literal does not take.
    std::vector<uint64_t> unate(words);
    bool some = false;
    for (size_t w = lo; w < hi; w++) {
        // A set bit marks a variable seen with one polarity only. Variables seen with both, or
        // with neither, give 0.
        unate[w] = pos[w] ^ neg[w];
        some = some || unate[w];
    }
    if (some) {
        std::vector<std::pair<size_t, int>> rest;
        for (const std::pair<size_t, int>& c : list) {
            const uint64_t* d = store.data(c.first);
            uint64_t touched = 0;
            for (size_t w = lo; w < hi; w++)
                touched |= (d[w] | d[words + w]) & unate[w];
            // Only cubes free on every one-sided variable are kept: the points taking the opposite
            // values are covered by these alone.
            if (!touched)
                rest.push_back(c);
        }
        return covers_everything(store, rest, vars, budget, lo, hi);
    }
    // The variable met most often, the first in index among those.
    long best = -1;
    size_t best_count = 0;
    for (size_t w = lo; w < hi; w++) {
        // With no one-sided variable left, pos equals neg in range, so scanning pos finds every
        // variable used. The strict > keeps the lowest index on ties.
        for (uint64_t any = pos[w]; any != 0; any &= any - 1) {
            const uint64_t bit = any & (~any + 1);
            size_t count = 0;
            for (const std::pair<size_t, int>& c : list)
                count += (store.data(c.first)[w] | store.data(c.first)[words + w]) & bit ? 1 : 0;
            if (count > best_count) {
                best = static_cast<long>(w * 64 + static_cast<size_t>(__builtin_ctzll(any)));
                best_count = count;
            }
        }
    }
    for (int value = 0; value < 2; value++) {
        // A separate store is needed because clear drops the split literal from each copy, while
        // store stays const.
        cube_store part(vars);
        part.reserve(list.size());
        std::vector<std::pair<size_t, int>> cofactor;
        for (const std::pair<size_t, int>& c : list) {
            const int l = store.literal(c.first, best);
            if (l == 2 || l == value) {
                const size_t k = part.add();
                const uint64_t* d = store.data(c.first);
                std::copy(d + lo, d + hi, part.begin_of(k) + static_cast<long>(lo));
                std::copy(d + words + lo, d + words + hi, part.begin_of(k) + static_cast<long>(words + lo));
                part.clear(k, best);
                cofactor.emplace_back(k, l == 2 ? c.second : c.second - 1);
            }
        }
        const int r = covers_everything(part, cofactor, vars, budget, lo, hi);
        // A 0 or -1 from the first cofactor decides the answer without trying the second.
        if (r != 1)
            return r;
    }
    return 1;
}

} // namespace bddpp_cover_detail
