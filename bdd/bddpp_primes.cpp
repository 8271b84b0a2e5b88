// Prime implicants of the fast engine.
//
// The literal prime implicants build the ternary tree of a function (then
// cofactor, else cofactor, their conjunction), walk it with a cube and keep a
// list of implicants. Its sub-functions repeat: here they are built once, as
// a graph, in the order in which the tree would first build them, so the
// conjunctions create the same nodes in the same order.
//
// Where the manager's node numbers are observed, the walk then runs as the
// literal one, with the same cubes and implication tests (only memoised).
// Where they are not, the walk runs on cubes held as bit sets, without any
// BDD operation, and gives the same list; for functions whose tree has more
// leaves than any literal run could visit, the primes come from a recursion
// over the graph instead (same set, a documented order).
#include "bddpp.h"
#include "bddpp_primes.h"
#include "bddpp_tables.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace bddpp_cover_detail;

// Implication tests of a walk before it gives way to the recursion of
// prime_sets. The literal walk makes each test with BDD operations, about
// 1.6 microseconds each on the development machine (a 28-step cycle whose
// action reads 14 steps: 32 million tests, 51 s), so it runs for more than
// five minutes before this point; the bit-set walk gets there in one or two
// seconds.
static const uint64_t walk_budget = 200000000;

// ---------------------------------------------------------------- the literal walk, memoised

// The walk of the literal algorithm over the graph: the same cubes built by
// the same conjunctions, the same implication tests in the same order.
static bool walk_with_bdds(bddpp_manager& m, const tdd_graph& g, int v, const bdd& cube, bdd_list& list,
                           uint64_t& budget)
{
    const tdd_graph::vertex& x = g.vertices[v];
    if (x.index < 0) {
        if (x.value == 0)
            return true;
        if (list.size() > budget)
            return false;
        budget -= list.size();
        for (bdd& e : list) {
            if (m.Bdd_imply(e, cube)) {
                e = cube;
                return true;
            }
        }
        list.push_back(cube);
        return true;
    }
    const bdd on = m.Bdd_and(cube, x.top);
    if (!walk_with_bdds(m, g, x.then_v, on, list, budget))
        return false;
    const bdd not_top = m.Bdd_not(x.top);
    const bdd off = m.Bdd_and(cube, not_top);
    return walk_with_bdds(m, g, x.else_v, off, list, budget) && walk_with_bdds(m, g, x.dc_v, cube, list, budget);
}

static void primes_by_recursion(bddpp_manager& m, const tdd_graph& g, int root, bdd_list& out);

void bddpp_manager::prime_implicants_tdd_dag(const bdd& f, bdd_list& out)
{
    bdd_list list;
    {
        tdd_graph g;
        const int root = g.build(*this, f);
        uint64_t budget = walk_budget;
        if (!walk_with_bdds(*this, g, root, Bdd_one(), list, budget)) {
            primes_by_recursion(*this, g, root, out);
            return;
        }
    }
    keep_unimplied(list, out);
}

// ---------------------------------------------------------------- the walk on bit sets

namespace {

// The literal walk with cubes as bit sets. The path's cube is one working
// cube changed in place; the list holds the leaves kept, their words side by
// side in the list's order. A leaf replaces the first entry that implies it,
// or is appended. The walk gives up once its implication tests (as many as
// the list has entries at each leaf reached) pass budget.
//
// An entry implies a leaf exactly when it holds every literal of the leaf's
// path. Each level of the walk therefore carries the positions, in list
// order, of the entries that hold its path's literals: a branch keeps those
// that hold its literal too, and a leaf's first candidate is the entry it
// replaces. Whatever a branch replaces or appends holds the branch's path,
// so a level's candidates stay right once it adds the entries its branches
// appended (a replaced entry keeps its place).
struct bit_walk {
    const tdd_graph& g;
    cube_store& cubes;
    size_t path;
    uint64_t budget;
    size_t words;
    std::vector<uint64_t> dense;
    size_t entries = 0;
    // Candidate positions of every level of the walk, reused from leaf to leaf.
    std::vector<std::vector<uint32_t>> levels;

    bool holds(size_t k, long index, bool positive) const
    {
        return dense[words * k + (positive ? 0 : words / 2) + static_cast<size_t>(index / 64)] >> (index % 64) & 1;
    }

    bool walk(int v, size_t depth)
    {
        const tdd_graph::vertex& x = g.vertices[v];
        const std::vector<uint32_t>& here = levels[depth];
        if (x.index < 0) {
            if (x.value == 0)
                return true;
            if (entries > budget)
                return false;
            budget -= entries;
            const uint64_t* p = cubes.data(path);
            if (!here.empty()) {
                std::copy(p, p + words, dense.begin() + static_cast<long>(words * here.front()));
            } else {
                dense.insert(dense.end(), p, p + words);
                ++entries;
            }
            return true;
        }
        if (levels.size() < depth + 2)
            levels.resize(depth + 2);
        for (int side = 0; side < 2; side++) {
            const bool positive = side == 0;
            const int child = positive ? x.then_v : x.else_v;
            if (is_zero(child))
                continue;
            std::vector<uint32_t>& below = levels[depth + 1];
            below.clear();
            for (uint32_t k : levels[depth])
                if (holds(k, x.index, positive))
                    below.push_back(k);
            const size_t before = entries;
            cubes.set(path, x.index, positive);
            const bool done = walk(child, depth + 1);
            cubes.clear(path, x.index);
            if (!done)
                return false;
            for (size_t k = before; k < entries; k++)
                levels[depth].push_back(static_cast<uint32_t>(k));
        }
        // The don't-care branch keeps the path: it sees this level's
        // candidates, and what it appends is added by the caller.
        return is_zero(x.dc_v) || walk_same_level(x.dc_v, depth);
    }

    // A branch to the constant 0 adds nothing: its candidates are not
    // gathered.
    bool is_zero(int v) const { return g.vertices[v].index < 0 && g.vertices[v].value == 0; }

    // The walk of v on the path of depth, whose candidates levels[depth]
    // already lists; entries appended below are added to it.
    bool walk_same_level(int v, size_t depth)
    {
        if (levels.size() < depth + 2)
            levels.resize(depth + 2);
        std::vector<uint32_t>& below = levels[depth + 1];
        below = levels[depth];
        const size_t before = entries;
        if (!walk(v, depth + 1))
            return false;
        for (size_t k = before; k < entries; k++)
            levels[depth].push_back(static_cast<uint32_t>(k));
        return true;
    }
};

} // namespace

void bddpp_cover_detail::prime_cubes(bddpp_manager& m, const bdd& f, cube_store& cubes, std::vector<size_t>& list)
{
    tdd_graph g;
    const int root = g.build(m, f);
    bit_walk w{g, cubes, cubes.add(), walk_budget, 2 * cubes.word_count(), {}, 0, {std::vector<uint32_t>()}};
    if (!w.walk(root, 0)) {
        prime_sets p(g, cubes);
        list = p.primes(root);
        return;
    }
    // A later entry that implies a kept earlier one goes (an entry that went
    // could only remove entries that a kept one removes too).
    implied_index kept(cubes);
    for (size_t j = 0; j < w.entries; j++) {
        const size_t c = cubes.add();
        std::copy(w.dense.begin() + static_cast<long>(w.words * j), w.dense.begin() + static_cast<long>(w.words * (j + 1)),
                  cubes.begin_of(c));
        if (!kept.implies_one(c, [](uint32_t) { return true; })) {
            kept.add(c, 0);
            list.push_back(c);
        }
    }
}

void bddpp_manager::prime_implicants_walk(const bdd& f, bdd_list& out)
{
    remembered_cubes(covers_done->primes, f, out, &bddpp_manager::walk_primes);
}

void bddpp_manager::walk_primes(const bdd& f, bdd_list& out)
{
    cube_store cubes(nb_vars);
    std::vector<size_t> list;
    prime_cubes(*this, f, cubes, list);
    for (size_t c : list)
        out.push_back(cube_to_bdd(*this, cubes, c));
}

// Beyond the walk's budget: the primes in the recursion's order, those with
// the top literal positive, then negative, then those without it.
static void primes_by_recursion(bddpp_manager& m, const tdd_graph& g, int root, bdd_list& out)
{
    cube_store cubes(m.Nb_vars());
    prime_sets p(g, cubes);
    for (size_t c : p.primes(root))
        out.push_back(cube_to_bdd(m, cubes, c));
}
