// The covers of the fast engine: level 1 (each path's cube widened inside
// the function, then the redundant cubes dropped) and level 2 (the
// essential primes, then others while the cover is short of the function),
// remembered by function, and the simplification of level 3 that widens
// each prime against the care set.
#include "bddpp.h"
#include "bddpp_cube_cover.h"
#include "bddpp_cube_store.h"
#include "bddpp_primes.h"
#include "bddpp_restriction.h"
#include "bddpp_tables.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace bddpp_cover_detail;

void bddpp_manager::append_literals(const bdd& cube, int* values, bdd_cube_lists& out)
{
    Bdd_to_literals(cube, values);
    for (long i = 0; i < nb_vars; i++)
        if (values[i] != 2)
            out.literals.push_back(static_cast<uint32_t>(index_to_id[i]) << 1 | static_cast<uint32_t>(values[i]));
}

// The cube list of f that compute gives, remembered in done: every writer
// covers the same next-state functions.
void bddpp_manager::remembered_cubes(std::unordered_map<uint64_t, bdd_cube_lists>& done, const bdd& f,
                                     bdd_list& out, void (bddpp_manager::*compute)(const bdd&, bdd_list&))
{
    const uint64_t key = function_key(f);
    auto found = done.find(key);
    std::vector<int> values(nb_vars);
    if (found != done.end()) {
        const bdd_cube_lists& cubes = found->second;
        size_t from = 0;
        for (size_t end : cubes.ends) {
            std::fill(values.begin(), values.end(), 2);
            for (; from < end; from++)
                values[id_to_index[cubes.literals[from] >> 1]] = static_cast<int>(cubes.literals[from] & 1);
            out.push_back(Literals_to_bdd(values.data()));
        }
        return;
    }
    const size_t first = out.size();
    (this->*compute)(f, out);
    bdd_cube_lists& cubes = done[key];
    for (size_t k = first; k < out.size(); k++) {
        if (out[k].node() != one_node)
            append_literals(out[k], values.data(), cubes);
        cubes.ends.push_back(cubes.literals.size());
    }
    cubes.literals.shrink_to_fit();
    cubes.ends.shrink_to_fit();
    covers_done->stored(cubes);
}

void bddpp_manager::sop_1_fast(const bdd& f, bdd_list& out)
{
    append_cubes(sop_1_lists(f), out);
}

const bdd_cube_lists& bddpp_manager::sop_1_lists(const bdd& f)
{
    const uint64_t key = function_key(f);
    auto found = covers_done->sop_1.find(key);
    if (found != covers_done->sop_1.end())
        return found->second;
    bdd_cube_lists first;
    sop_0_cubes(f, first);
    // Each literal is dropped, in increasing index, while the cube stays
    // inside f.
    std::vector<int> values(nb_vars, 2);
    std::vector<long> order;
    ordered_widening& widening = widening_space();
    widening.prepare(*this, f.link_type(), f.node());
    cube_store bits(nb_vars);
    std::vector<size_t> at;
    size_t from = 0;
    for (size_t end : first.ends) {
        order.clear();
        for (; from < end; from++) {
            const long i = id_to_index[first.literals[from] >> 1];
            values[i] = static_cast<int>(first.literals[from] & 1);
            order.push_back(i);
        }
        widening.widen(1, values.data(), order);
        const size_t c = bits.add();
        for (long i : order) {
            if (values[i] != 2)
                bits.set(c, i, values[i] == 1);
            values[i] = 2;
        }
        at.push_back(c);
    }
    // A cube goes when the other cubes cover f: those before as they stand
    // (without those gone), those after as they are. The cubes together
    // cover f and each lies inside it, so the others cover f exactly when
    // they cover the cube.
    const cube_cover cover(*this, std::move(bits), at, false);
    std::vector<bool> gone(at.size(), false);
    for (size_t i = 0; i < at.size(); i++)
        gone[i] = cover.covered(*this, i, gone);
    bdd_cube_lists& cubes = covers_done->sop_1[key];
    for (size_t i = 0; i < at.size(); i++)
        if (!gone[i])
            cover.append_literals(index_to_id.data(), i, cubes);
    cubes.literals.shrink_to_fit();
    cubes.ends.shrink_to_fit();
    covers_done->stored(cubes);
    return cubes;
}

void bddpp_manager::sop_2_lists(const bdd& f, bdd_cube_lists& out)
{
    cube_store store(nb_vars);
    std::vector<size_t> at;
    prime_cubes(*this, f, store, at);
    const size_t n = at.size();
    const cube_cover primes(*this, std::move(store), std::move(at), true);
    // The primes chosen, in the order of the cover, and those that meet one
    // of them: a prime is disjoint from the cover exactly when it meets no
    // chosen prime.
    std::vector<size_t> chosen;
    std::vector<bool> in(n, false), met(n, false);
    auto choose = [&](size_t i) {
        chosen.push_back(i);
        in[i] = true;
        primes.for_each_meeting(i, [&](size_t j) { met[j] = true; });
    };
    auto inside = [&](size_t i) { return in[i] || primes.covered_by(*this, i, [&](size_t j) { return in[j]; }); };
    // First the essential primes: the other primes, all inside f and together
    // covering it, cover f exactly when they cover the prime.
    const std::vector<bool> none(n, false);
    std::vector<size_t> others;
    for (size_t i = 0; i < n; i++) {
        if (primes.covered(*this, i, none))
            others.push_back(i);
        else
            choose(i);
    }
    const size_t essentials = chosen.size();
    // Then, while some other prime is disjoint from the cover (so that the
    // cover is not f yet), the first one. A prime met once stays met, so the
    // search goes on from where it stopped.
    size_t next = 0;
    for (;;) {
        while (next < others.size() && met[others[next]])
            ++next;
        if (next == others.size())
            break;
        choose(others[next]);
    }
    // The cover is f when it covers every prime; a prime inside it stays
    // inside, so the test goes on from the first prime not known inside.
    size_t unsure = 0;
    auto complete = [&]() {
        while (unsure < n && inside(unsure))
            ++unsure;
        return unsure == n;
    };
    // Stalled short of f: the other primes in order that still add a point.
    if (!complete()) {
        for (size_t p : others) {
            if (complete())
                break;
            if (!inside(p))
                choose(p);
        }
    }
    // Each essential prime has a point that no other prime covers; a cube of
    // a cover by implicants that holds it lies inside that prime alone. The
    // level-1 cover, of implicants, is thus never shorter than the essential
    // primes: it is computed only when other primes were added.
    if (chosen.size() > essentials) {
        const bdd_cube_lists& shorter = sop_1_lists(f);
        if (shorter.ends.size() < chosen.size()) {
            out = shorter;
            return;
        }
    }
    for (size_t i : chosen)
        primes.append_literals(index_to_id.data(), i, out);
}

bdd bddpp_manager::simplify3_fast(const bdd& f, const bdd& c)
{
    cube_store store(nb_vars);
    tdd_graph g;
    const int root = g.build(*this, f);
    prime_sets sets(g, store);
    const std::vector<size_t>& primes = sets.primes(root);
    std::vector<int> values(nb_vars, 2);
    std::vector<long> order;
    restriction_memo known;
    ordered_widening& widening = widening_space();
    widening.prepare(*this, c.link_type(), c.node());
    // The enlarged primes, each once: the result is their OR, in any order.
    cube_store wide(nb_vars);
    std::vector<size_t> kept;
    std::unordered_set<size_t, cube_hash, cube_equal> seen(primes.size() * 2 + 1, cube_hash{&wide}, cube_equal{&wide});
    for (size_t p : primes) {
        // Literals are dropped in increasing variable id, while the cube
        // stays disjoint from c.
        order.clear();
        for (long id = 0; id < nb_vars; id++) {
            const long i = id_to_index[id];
            values[i] = store.literal(p, i);
            if (values[i] != 2)
                order.push_back(i);
        }
        if (std::is_sorted(order.begin(), order.end())) {
            widening.widen(0, values.data(), order);
        } else {
            for (long i : order) {
                const int held = values[i];
                values[i] = 2;
                restriction_test disjoint(*this, values.data(), 0, known);
                if (!disjoint.holds(c.link_type(), c.node()))
                    values[i] = held;
            }
        }
        const size_t w = wide.add();
        for (long i : order)
            if (values[i] != 2)
                wide.set(w, i, values[i] == 1);
        if (seen.insert(w).second)
            kept.push_back(w);
    }
    std::vector<bdd> sums;
    sums.reserve(kept.size());
    for (size_t w : kept)
        sums.push_back(cube_to_bdd(*this, wide, w));
    return Bdd_or_by_halves(sums);
}

void bddpp_manager::essential_fast(const bdd_list& primes, bdd_list& essential, bdd_list& others)
{
    // A prime is essential unless the other primes cover the function; they
    // all lie inside it and together cover it, so the others cover it
    // exactly when they cover the prime.
    const cube_cover cover(*this, primes, true);
    const std::vector<bool> none(primes.size(), false);
    for (size_t i = 0; i < primes.size(); i++)
        (cover.covered(*this, i, none) ? others : essential).push_back(primes[i]);
}
