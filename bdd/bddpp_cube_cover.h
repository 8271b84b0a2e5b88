// A list of cubes that knows, for each of them, whether the others cover it:
// the test behind the fast engine's level-1 and level-2 covers and its
// essential primes. Only the fast engine's cover files include it.
#ifndef KELM_BDDPP_CUBE_COVER_H
#define KELM_BDDPP_CUBE_COVER_H

#include "bddpp_cube_store.h"

#include <memory>
#include <utility>
#include <vector>

namespace bddpp_cover_detail {

// Whether the cubes of list (in store) cover every point: a cube without
// literals does; a list whose sizes, 2^-literals each, add up to less than
// 1 does not; a variable met with one value only can be set to the other,
// which drops the cubes that hold it; otherwise both cofactors on the
// variable met most often must be covered. The same answer as the OR of the
// cubes compared with 1, without building it. Each call spends one unit of
// budget; -1 once it is spent (the caller then builds the OR), else 0 or 1.
// The cubes have no literal outside the words [lo, hi) of each half.
int covers_everything(const cube_store& store, const std::vector<std::pair<size_t, int>>& list, long vars,
                      long& budget, size_t lo, size_t hi);

// A list of cubes as bit sets with the index of their literals: whether the
// cubes other than one (and than those said gone) cover it, that is whether
// the parts of those that meet it, on the variables it leaves free, make 1.
// Where the cubes are primes, none holds another, and none is looked for.
class cube_cover {
public:
    cube_cover(bddpp_manager& m, const bdd_list& cubes, bool primes)
        : bits(m.Nb_vars()), at(cubes.size()), zero(cubes.size())
    {
        std::vector<int> values(static_cast<size_t>(m.Nb_vars()));
        for (size_t i = 0; i < cubes.size(); i++) {
            at[i] = bits.add();
            zero[i] = m.Bdd_is_zero_tautologic(cubes[i]);
            if (cubes[i].node() == m.Bdd_node_one())
                continue;
            m.Bdd_to_literals(cubes[i], values.data());
            for (long v = 0; v < m.Nb_vars(); v++)
                if (values[v] != 2)
                    bits.set(at[i], v, values[v] == 1);
        }
        index(m.Nb_vars(), primes);
    }

    // The cubes at the positions at of a store, none of them 0.
    cube_cover(bddpp_manager& m, cube_store&& cubes, std::vector<size_t> positions, bool primes)
        : bits(std::move(cubes)), at(std::move(positions)), zero(at.size(), false)
    {
        index(m.Nb_vars(), primes);
    }

    bool covered(bddpp_manager& m, size_t i, const std::vector<bool>& gone) const
    {
        return covered_by(m, i, [&](size_t j) { return !gone[j]; });
    }

    // Whether cube i lies inside the cubes j other than i for which counts(j).
    template <class F> bool covered_by(bddpp_manager& m, size_t i, F counts) const
    {
        if (zero[i])
            return true;
        // Most often one cube holds it all.
        if (containing && containing->implies_one(at[i], [&](uint32_t j) { return j != i && counts(j) && !zero[j]; }))
            return true;
        std::vector<size_t> met;
        meeting->for_each_meeting(i, [&](size_t j) {
            if (j != i && counts(j) && !zero[j])
                met.push_back(j);
            return false;
        });
        cube_store parts(m.Nb_vars());
        parts.reserve(met.size());
        // The parts make 1 only if their sizes, 2^-literals each, add up to
        // 1 (less a margin far above the sum's rounding error).
        double size = 0;
        std::vector<std::pair<size_t, int>> part;
        size_t lo = bits.word_count(), hi = 0;
        for (size_t j : met) {
            const size_t c = parts.add();
            bits.free_part(at[i], at[j], parts, c, spans[j].first, spans[j].second);
            const int n = static_cast<int>(parts.literal_count(c, spans[j].first, spans[j].second));
            size += half_power(n);
            part.emplace_back(c, n);
            if (spans[j].first < spans[j].second) {
                lo = std::min(lo, spans[j].first);
                hi = std::max(hi, spans[j].second);
            }
        }
        if (size < 1 - 1e-6)
            return false;
        long budget = 4096;
        const int r = covers_everything(parts, part, m.Nb_vars(), budget, std::min(lo, hi), hi);
        if (r >= 0)
            return r == 1;
        bdd others = m.Bdd_zero();
        for (const std::pair<size_t, int>& c : part)
            others = m.Bdd_or(others, cube_to_bdd(m, parts, c.first));
        return m.Bdd_is_one_tautologic(others);
    }

    // f(j) for every cube j that meets cube i (i itself included).
    template <class F> void for_each_meeting(size_t i, F f) const
    {
        meeting->for_each_meeting(i, [&](size_t j) {
            f(j);
            return false;
        });
    }

    // The literals of cube i, as variable id * 2 + value in increasing index.
    void append_literals(const int* index_to_id, size_t i, bdd_cube_lists& out) const
    {
        bits.for_each_literal(at[i], [&](long v, int l) {
            out.literals.push_back(static_cast<uint32_t>(index_to_id[v]) << 1 | static_cast<uint32_t>(l));
        });
        out.ends.push_back(out.literals.size());
    }

private:
    void index(long vars, bool primes)
    {
        for (size_t c : at)
            spans.push_back(bits.span(c));
        meeting.reset(new meet_index(bits, at, spans, vars));
        if (primes)
            return;
        containing.reset(new implied_index(bits));
        for (size_t i = 0; i < at.size(); i++)
            containing->add(at[i], static_cast<uint32_t>(i));
    }

    cube_store bits;
    std::vector<size_t> at;
    std::vector<std::pair<size_t, size_t>> spans; // of each cube's literals, in words
    // Constant 0 cubes: covered by anything, covering nothing.
    std::vector<bool> zero;
    std::unique_ptr<meet_index> meeting;
    std::unique_ptr<implied_index> containing;
};

} // namespace bddpp_cover_detail

#endif
