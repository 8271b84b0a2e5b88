// Prime implicants and covers of the fast engine.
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
#include "bddpp_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <unordered_map>
#include <unordered_set>

using std::endl;

namespace {

// Key of a function: its node's global id and its link.
uint64_t function_key(const bdd& f)
{
    return static_cast<uint64_t>(f.global_id()) << 1 | (f.link_type() == -1 ? 1u : 0u);
}

// The ternary graph: one vertex per distinct sub-function of the tree.
struct tdd_graph {
    struct vertex {
        bdd f;
        bdd top;        // positive literal of the top variable, or the constant
        long index;     // index of the top variable, -1 for a constant
        int value;      // 1 or 0 for a constant vertex, -1 otherwise
        int then_v, else_v, dc_v;
    };
    std::vector<vertex> vertices;
    std::unordered_map<uint64_t, int> by_function;

    // Builds f's vertex and everything below it, in the literal tree's order:
    // then subtree, else subtree, the conjunction, don't-care subtree.
    int build(bddpp_manager& m, const bdd& f)
    {
        const uint64_t key = function_key(f);
        auto found = by_function.find(key);
        if (found != by_function.end())
            return found->second;
        if (m.Bdd_is_tautology(f)) {
            vertices.push_back(vertex{f, f, -1, m.Bdd_is_one_tautologic(f) ? 1 : 0, -1, -1, -1});
        } else {
            const bdd t = m.Bdd_then(f);
            const int tv = build(m, t);
            const bdd e = m.Bdd_else(f);
            const int ev = build(m, e);
            const bdd both = m.Bdd_and(t, e);
            const int dv = build(m, both);
            vertices.push_back(vertex{f, m.Bdd_if(f), m.Bdd_if_index(f), -1, tv, ev, dv});
        }
        const int v = static_cast<int>(vertices.size()) - 1;
        by_function.emplace(key, v);
        return v;
    }
};

// Bits set in x, without the library call that a build for any x86-64
// makes of the builtin.
inline size_t bit_count(uint64_t x)
{
    x = x - (x >> 1 & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + (x >> 2 & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<size_t>((x * 0x0101010101010101u) >> 56);
}

// 2^-n, exactly: the exponent field written directly where the value is a
// normal number, the library otherwise.
inline double half_power(int n)
{
    if (n < 0 || n > 1022)
        return std::ldexp(1.0, -n);
    const uint64_t b = static_cast<uint64_t>(1023 - n) << 52;
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// Cubes as bit sets over variable indices: one word array for the positive
// literals and one for the negative ones, in one flat store.
class cube_store {
public:
    explicit cube_store(long vars) : words(static_cast<size_t>((vars + 63) / 64)) {}
    size_t add()
    {
        const size_t at = bits.size();
        bits.resize(at + 2 * words, 0);
        return at;
    }
    // Room for n more cubes without moving those held.
    void reserve(size_t n) { bits.reserve(bits.size() + 2 * words * n); }
    size_t copy(size_t from)
    {
        const size_t at = add();
        std::copy(bits.begin() + from, bits.begin() + from + 2 * words, bits.begin() + at);
        return at;
    }
    void set(size_t c, long index, bool positive)
    {
        bits[c + (positive ? 0 : words) + index / 64] |= uint64_t(1) << (index % 64);
    }
    void clear(size_t c, long index)
    {
        bits[c + index / 64] &= ~(uint64_t(1) << (index % 64));
        bits[c + words + index / 64] &= ~(uint64_t(1) << (index % 64));
    }
    // Literal of the variable at index: 1, 0 or 2 when absent.
    int literal(size_t c, long index) const
    {
        if (bits[c + index / 64] >> (index % 64) & 1)
            return 1;
        if (bits[c + words + index / 64] >> (index % 64) & 1)
            return 0;
        return 2;
    }
    // Every literal of b is a literal of a: the cube a implies the cube b.
    bool implies(size_t a, size_t b) const
    {
        for (size_t w = 0; w < 2 * words; w++)
            if (bits[b + w] & ~bits[a + w])
                return false;
        return true;
    }
    bool equal(size_t a, size_t b) const { return std::equal(&bits[a], &bits[a] + 2 * words, &bits[b]); }
    // The cubes a and b share a point: no variable has opposite literals.
    // Outside the words [lo, hi) one of them has no literal.
    bool meet(size_t a, size_t b, size_t lo, size_t hi) const
    {
        for (size_t w = lo; w < hi; w++)
            if ((bits[a + w] & bits[b + words + w]) | (bits[a + words + w] & bits[b + w]))
                return false;
        return true;
    }
    // The literals of b on the variables that a leaves free, as a cube of
    // into (a store of as many variables, c without literals); true when
    // there is none. Those of b lie within the words [lo, hi).
    bool free_part(size_t a, size_t b, cube_store& into, size_t c, size_t lo, size_t hi) const
    {
        uint64_t any = 0;
        for (size_t w = lo; w < hi; w++) {
            const uint64_t free = ~(bits[a + w] | bits[a + words + w]);
            into.bits[c + w] = bits[b + w] & free;
            into.bits[c + words + w] = bits[b + words + w] & free;
            any |= into.bits[c + w] | into.bits[c + words + w];
        }
        return any == 0;
    }
    void reset() { bits.clear(); }
    // The literals of cube c, all within the words [lo, hi) of each half.
    size_t literal_count(size_t c, size_t lo, size_t hi) const
    {
        size_t n = 0;
        for (size_t w = lo; w < hi; w++) {
            if (bits[c + w] != 0)
                n += bit_count(bits[c + w]);
            if (bits[c + words + w] != 0)
                n += bit_count(bits[c + words + w]);
        }
        return n;
    }
    // The least and one past the last word, of either half, that holds a
    // literal of cube c (0, 0 for none).
    std::pair<size_t, size_t> span(size_t c) const
    {
        size_t lo = words, hi = 0;
        for (size_t w = 0; w < words; w++) {
            if ((bits[c + w] | bits[c + words + w]) != 0) {
                lo = std::min(lo, w);
                hi = w + 1;
            }
        }
        return lo < hi ? std::make_pair(lo, hi) : std::make_pair(size_t(0), size_t(0));
    }
    size_t word_count() const { return words; }
    // The literals of cube c in increasing index: f(index, value).
    template <class F> void for_each_literal(size_t c, F f) const
    {
        for (size_t w = 0; w < words; w++) {
            const uint64_t positive = bits[c + w];
            for (uint64_t any = positive | bits[c + words + w]; any != 0; any &= any - 1) {
                const unsigned b = static_cast<unsigned>(__builtin_ctzll(any));
                f(static_cast<long>(w * 64 + b), static_cast<int>(positive >> b & 1));
            }
        }
    }
    // The 2 * word_count() words of the cube at c: positive then negative
    // literals. Valid until the next cube is added.
    const uint64_t* data(size_t c) const { return &bits[c]; }
    std::vector<uint64_t>::iterator begin_of(size_t c) { return bits.begin() + static_cast<long>(c); }
    size_t hash(size_t c) const
    {
        // The nonzero words with their places: cubes of a few literals over
        // many variables cost a few products, not one per word.
        uint64_t h = 0x9E3779B97F4A7C15u;
        for (size_t w = 0; w < 2 * words; w++)
            if (bits[c + w] != 0)
                h = (h ^ bits[c + w] ^ (w << 56 | w)) * 0xBF58476D1CE4E5B9u;
        return static_cast<size_t>(h ^ (h >> 29));
    }

private:
    size_t words;
    std::vector<uint64_t> bits;
};

} // namespace

namespace {

// The cubes of a store split by their literals, variable after variable
// (positive, negative, free), so that the cubes meeting a given one are
// found without testing all of them: a cube with a literal on the split
// variable only meets the cubes with the same literal or none there.
class meet_index {
public:
    // spans: the words holding the literals of each cube (cube_store::span).
    meet_index(const cube_store& cubes, const std::vector<size_t>& at, const std::vector<std::pair<size_t, size_t>>& spans,
               long vars)
        : cubes(cubes), at(at), spans(spans), vars(vars)
    {
        std::vector<size_t> all(at.size());
        for (size_t i = 0; i < all.size(); i++)
            all[i] = i;
        root = build(all, 0);
    }
    // f(j) for every cube j that meets cube i (i itself included), those
    // free on the split variables first, until f returns true; true when it
    // did.
    template <class F> bool for_each_meeting(size_t i, F f) const { return visit(root, i, f); }

private:
    struct node {
        long var;          // split variable, -1 for a bucket
        int child[3];      // positive, negative, free
        std::vector<size_t> bucket;
    };
    static const size_t bucket_size = 8;

    int build(std::vector<size_t>& ids, long from)
    {
        const int n = static_cast<int>(nodes.size());
        nodes.push_back(node{-1, {-1, -1, -1}, {}});
        for (long v = from; ids.size() > bucket_size && v < vars; v++) {
            std::vector<size_t> side[3];
            for (size_t j : ids)
                side[cubes.literal(at[j], v) == 1 ? 0 : cubes.literal(at[j], v) == 0 ? 1 : 2].push_back(j);
            if (side[0].size() == ids.size() || side[1].size() == ids.size() || side[2].size() == ids.size())
                continue;
            ids.clear();
            nodes[n].var = v;
            for (int s = 0; s < 3; s++) {
                const int c = build(side[s], v + 1);
                nodes[n].child[s] = c;
            }
            return n;
        }
        nodes[n].bucket = ids;
        return n;
    }
    template <class F> bool visit(int n, size_t i, F& f) const
    {
        const node& x = nodes[n];
        if (x.var < 0) {
            for (size_t j : x.bucket)
                if (cubes.meet(at[i], at[j], std::max(spans[i].first, spans[j].first),
                               std::min(spans[i].second, spans[j].second)) &&
                    f(j))
                    return true;
            return false;
        }
        const int l = cubes.literal(at[i], x.var);
        return visit(x.child[2], i, f) || (l != 0 && visit(x.child[0], i, f)) || (l != 1 && visit(x.child[1], i, f));
    }

    const cube_store& cubes;
    const std::vector<size_t>& at;
    const std::vector<std::pair<size_t, size_t>>& spans;
    long vars;
    std::vector<node> nodes;
    int root;
};

// Hash and equality of the cubes of one store, for sets of their offsets.
struct cube_hash {
    const cube_store* s;
    size_t operator()(size_t c) const { return s->hash(c); }
};
struct cube_equal {
    const cube_store* s;
    bool operator()(size_t a, size_t b) const { return s->equal(a, b); }
};

} // namespace

// The product of the literals of a cube, built from the bottom of the order.
static bdd cube_to_bdd(bddpp_manager& m, const cube_store& cubes, size_t c)
{
    int link = 1;
    bdd_node* node = m.Bdd_node_one();
    for (long i = m.Nb_vars() - 1; i >= 0; i--) {
        const int value = cubes.literal(c, i);
        if (value == 2)
            continue;
        int l = 1;
        if (value == 1)
            node = m.Find_or_create_bdd_node(i, link, -1, node, m.Bdd_node_one(), l);
        else
            node = m.Find_or_create_bdd_node(i, -1, link, m.Bdd_node_one(), node, l);
        link = l;
    }
    return bdd(&m, link, node);
}

// Whether the cubes of list (in store) cover every point: a cube without
// literals does; a list whose sizes, 2^-literals each, add up to less than
// 1 does not; a variable met with one value only can be set to the other,
// which drops the cubes that hold it; otherwise both cofactors on the
// variable met most often must be covered. The same answer as the OR of the
// cubes compared with 1, without building it. Each call spends one unit of
// budget; -1 once it is spent (the caller then builds the OR), else 0 or 1.
// The cubes have no literal outside the words [lo, hi) of each half.
static int covers_everything(const cube_store& store, const std::vector<std::pair<size_t, int>>& list, long vars,
                             long& budget, size_t lo, size_t hi)
{
    if (--budget < 0)
        return -1;
    const size_t words = store.word_count();
    double size = 0;
    std::vector<uint64_t> pos(words), neg(words);
    for (const std::pair<size_t, int>& c : list) {
        if (c.second == 0)
            return 1;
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
            if (!touched)
                rest.push_back(c);
        }
        return covers_everything(store, rest, vars, budget, lo, hi);
    }
    // The variable met most often, the first in index among those.
    long best = -1;
    size_t best_count = 0;
    for (size_t w = lo; w < hi; w++) {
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
        if (r != 1)
            return r;
    }
    return 1;
}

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

// Cubes of a store in a tree by their literals in increasing index (free
// variables take no place in it), each cube, under a number of the caller's,
// at the tree node of its last literal. A cube implies another exactly when
// it holds each of its literals: the cubes implied by a given one are found
// by following, from each node reached, only the edges of the given cube's
// literals, either edge by edge or literal by literal, whichever is fewer.
class implied_index {
public:
    explicit implied_index(const cube_store& cubes) : cubes(cubes), nodes(1) {}

    void add(size_t c, uint32_t number)
    {
        uint32_t n = 0;
        for_each_literal(c, [&](uint32_t literal) {
            uint32_t& child = edge(n, literal);
            if (child == 0) {
                child = static_cast<uint32_t>(nodes.size());
                nodes.emplace_back();
                nodes.back().label = literal;
                nodes.back().sibling = nodes[n].first_child;
                nodes[n].first_child = child;
                ++nodes[n].children;
            }
            n = child;
        });
        next.push_back(nodes[n].first);
        numbers.push_back(number);
        nodes[n].first = static_cast<uint32_t>(numbers.size());
    }

    // Whether the cube c implies a cube of the tree whose number is taken.
    template <class F> bool implies_one(size_t c, F take) const
    {
        literals.clear();
        for_each_literal(c, [&](uint32_t literal) { literals.push_back(literal); });
        return reaches(0, 0, c, take);
    }

private:
    struct node {
        uint32_t first = 0;       // 1 + the first cube ending here, 0 for none
        uint32_t first_child = 0; // 0 for none
        uint32_t sibling = 0;     // the next child of the same parent, 0 for none
        uint32_t children = 0;
        uint32_t label = 0;       // literal of the edge from the parent: index * 2 + (value 0)
    };

    // The literals of cube c in increasing index, as index * 2 + (value 0).
    template <class F> void for_each_literal(size_t c, F f) const
    {
        cubes.for_each_literal(c, [&](long v, int value) { f(static_cast<uint32_t>(v) << 1 | (value == 0)); });
    }

    // Nodes reached from n, whose edges may match literals[from] onwards.
    template <class F> bool reaches(uint32_t n, size_t from, size_t c, F& take) const
    {
        const node& x = nodes[n];
        for (uint32_t k = x.first; k != 0; k = next[k - 1])
            if (take(numbers[k - 1]))
                return true;
        if (x.children <= literals.size() - from) {
            for (uint32_t child = x.first_child; child != 0; child = nodes[child].sibling) {
                const uint32_t label = nodes[child].label;
                if (cubes.literal(c, label >> 1) == static_cast<int>(~label & 1)) {
                    const size_t at = static_cast<size_t>(
                        std::lower_bound(literals.begin() + static_cast<long>(from), literals.end(), label) -
                        literals.begin());
                    if (reaches(child, at + 1, c, take))
                        return true;
                }
            }
        } else {
            for (size_t i = from; i < literals.size(); i++) {
                const uint32_t child = find_edge(n, literals[i]);
                if (child != 0 && reaches(child, i + 1, c, take))
                    return true;
            }
        }
        return false;
    }

    // The edges, by (node, literal), in a table of open addressing.
    static uint64_t edge_key(uint32_t n, uint32_t literal) { return static_cast<uint64_t>(n) << 32 | literal; }
    size_t position(uint64_t key) const
    {
        key *= 0x9E3779B97F4A7C15u;
        return static_cast<size_t>(key ^ key >> 29) & (edges.size() - 1);
    }
    uint32_t find_edge(uint32_t n, uint32_t literal) const
    {
        if (edges.empty())
            return 0;
        const uint64_t key = edge_key(n, literal);
        for (size_t i = position(key);; i = (i + 1) & (edges.size() - 1)) {
            if (edges[i].second == 0)
                return 0;
            if (edges[i].first == key)
                return edges[i].second;
        }
    }
    // The slot of the edge, 0 when it is new (to be filled by the caller).
    uint32_t& edge(uint32_t n, uint32_t literal)
    {
        if (2 * (nodes.size() + 1) > edges.size()) {
            std::vector<std::pair<uint64_t, uint32_t>> old(std::max<size_t>(64, 2 * edges.size()));
            old.swap(edges);
            for (const std::pair<uint64_t, uint32_t>& e : old)
                if (e.second != 0)
                    place(e.first) = e;
        }
        const uint64_t key = edge_key(n, literal);
        std::pair<uint64_t, uint32_t>& e = place(key);
        e.first = key;
        return e.second;
    }
    std::pair<uint64_t, uint32_t>& place(uint64_t key)
    {
        size_t i = position(key);
        while (edges[i].second != 0 && edges[i].first != key)
            i = (i + 1) & (edges.size() - 1);
        return edges[i];
    }

    const cube_store& cubes;
    std::vector<node> nodes;
    std::vector<std::pair<uint64_t, uint32_t>> edges;
    // By cube added: 1 + the next cube ending at the same node, and its number.
    std::vector<uint32_t> next;
    std::vector<uint32_t> numbers;
    mutable std::vector<uint32_t> literals; // of the cube looked up
};

// Primes of every vertex by the recursion P(f) = P(h) + x.(P(f1) - P(h)) +
// not x.(P(f0) - P(h)), h = f1 and f0: a prime of a cofactor that implies h
// is a prime of h, and only those lose their literal.
struct prime_sets {
    const tdd_graph& g;
    cube_store& cubes;
    std::vector<std::vector<size_t>> of;
    std::vector<bool> done;

    prime_sets(const tdd_graph& graph, cube_store& store)
        : g(graph), cubes(store), of(graph.vertices.size()), done(graph.vertices.size(), false)
    {
    }

    const std::vector<size_t>& primes(int v)
    {
        if (done[v])
            return of[v];
        const tdd_graph::vertex& x = g.vertices[v];
        std::vector<size_t> result;
        if (x.index < 0) {
            if (x.value == 1)
                result.push_back(cubes.add());
        } else {
            const std::vector<size_t>& ph = primes(x.dc_v);
            std::unordered_set<size_t, cube_hash, cube_equal> in_h(ph.begin(), ph.end(), ph.size() * 2 + 1,
                                                                   cube_hash{&cubes}, cube_equal{&cubes});
            for (int side = 0; side < 2; side++) {
                for (size_t p : primes(side == 0 ? x.then_v : x.else_v)) {
                    if (in_h.count(p))
                        continue;
                    const size_t c = cubes.copy(p);
                    cubes.set(c, x.index, side == 0);
                    result.push_back(c);
                }
            }
            result.insert(result.end(), ph.begin(), ph.end());
        }
        of[v] = std::move(result);
        done[v] = true;
        return of[v];
    }
};

} // namespace

namespace {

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

} // namespace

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

// The primes of f as cubes of a store, in the order of the walk or, past its
// budget, of the recursion.
static void prime_cubes(bddpp_manager& m, const bdd& f, cube_store& cubes, std::vector<size_t>& list)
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

// ---------------------------------------------------------------- covers without intermediate functions

namespace {

// The answers of one restriction test per (node, link), in a table reused
// from test to test: a new test only moves to a new stamp, so that nothing
// is cleared and nothing is allocated once the table is large enough. Each
// test starts on the table's first small part and widens it as it fills:
// most tests are short, and a short test then stays within a few cache lines.
class restriction_memo {
public:
    void start()
    {
        next_stamp();
        used = 0;
        mask = first_size - 1;
        if (slots.size() < first_size)
            slots.resize(first_size);
    }
    // The slot of key: its value when found is true, else the place to fill.
    std::pair<int*, bool> find(uint64_t key)
    {
        if (2 * (used + 1) > mask + 1)
            grow();
        for (size_t i = position(key);; i = (i + 1) & mask) {
            slot& s = slots[i];
            if (s.stamp != stamp) {
                s.stamp = stamp;
                s.key = key;
                s.value = -1;
                ++used;
                return {&s.value, false};
            }
            if (s.key == key)
                return {&s.value, s.value >= 0};
        }
    }

private:
    struct slot {
        uint64_t key = 0;
        unsigned stamp = 0;
        int value = -1;
    };
    static const size_t first_size = 256;
    void next_stamp()
    {
        if (++stamp == 0) {
            for (slot& s : slots)
                s.stamp = 0;
            stamp = 1;
        }
    }
    size_t position(uint64_t key) const
    {
        key *= 0x9E3779B97F4A7C15u;
        return static_cast<size_t>(key ^ key >> 32) & mask;
    }
    // Twice the part in use: the answers so far move under a new stamp.
    void grow()
    {
        std::vector<std::pair<uint64_t, int>> kept;
        for (size_t i = 0; i <= mask; i++)
            if (slots[i].stamp == stamp && slots[i].value >= 0)
                kept.emplace_back(slots[i].key, slots[i].value);
        next_stamp();
        mask = 2 * mask + 1;
        if (slots.size() < mask + 1)
            slots.resize(mask + 1);
        used = 0;
        for (const std::pair<uint64_t, int>& k : kept)
            *find(k.first).first = k.second;
    }
    std::vector<slot> slots;
    unsigned stamp = 0;
    size_t used = 0;
    size_t mask = 0;
};

// Whether f restricted by a partial assignment is the constant want (1 or
// 0), found by walking f's diagram without creating a node.
class restriction_test {
public:
    restriction_test(const bddpp_manager& m, const int* values, int want, restriction_memo& known)
        : m(m), values(values), want(want), known(known)
    {
        known.start();
    }
    // Until the walk first takes both branches of a node it follows one
    // path, which meets no node twice: only below such a node are answers
    // remembered.
    bool holds(int link, const bdd_node* node, bool branched = false)
    {
        while (!branched) {
            if (node->is_constant())
                return (link == 1) == (want == 1);
            const long i = m.Bdd_node_index(node);
            if (values[i] == 1) {
                node = node->get_then_node();
            } else if (values[i] == 0) {
                link *= node->get_else_link();
                node = node->get_else_node();
            } else {
                branched = true;
            }
        }
        if (node->is_constant())
            return (link == 1) == (want == 1);
        const uint64_t key = reinterpret_cast<uintptr_t>(node) << 1 | (link == -1);
        const std::pair<int*, bool> found = known.find(key);
        if (found.second)
            return *found.first != 0;
        const long i = m.Bdd_node_index(node);
        const int el = link * node->get_else_link();
        bool r;
        if (values[i] == 1)
            r = holds(link, node->get_then_node(), true);
        else if (values[i] == 0)
            r = holds(el, node->get_else_node(), true);
        else
            r = holds(link, node->get_then_node(), true) && holds(el, node->get_else_node(), true);
        // The table may have grown during the walk below: find the slot again.
        *known.find(key).first = r ? 1 : 0;
        return r;
    }

private:
    const bddpp_manager& m;
    const int* values;
    int want;
    restriction_memo& known;
};

// The greedy widening of a cube against g: the literals are freed in turn,
// each kept free when g restricted to the cube is still the constant want.
// When they come in increasing index, one walk of g's diagram from the top
// answers every test: before the test of the literal at index q, the nodes
// reached above q (through the literals kept, both branches of the free
// variables) are settled, and the test holds exactly when no node reached
// at q or below can lead to a value other than want, the node at q through
// either branch and the nodes below through the cube's own literals (those
// of the cube's first form: none below q is tested yet). Whether a node can
// lead there is found once per cube. Only the levels that hold a reached
// node are visited, in increasing index.
//
// One workspace serves the whole run (widening_space): its tables grow to
// the largest manager seen and each cube clears only what it filled, so that
// a function over thousands of variables costs what its cubes reach.
class ordered_widening {
public:
    // Numbers the nodes of (link, node), a function of m, for the widenings
    // that follow: the walks of each cube then mark nodes in arrays by number
    // instead of looking them up in tables.
    void prepare(const bddpp_manager& m, int link, const bdd_node* node)
    {
        if (levels.size() < static_cast<size_t>(m.Nb_vars())) {
            levels.resize(static_cast<size_t>(m.Nb_vars()));
            cube.resize(static_cast<size_t>(m.Nb_vars()), 2);
        }
        vertices.clear();
        number.clear();
        vertices.push_back(vertex{-1, 0, 0, 1}); // the constant node
        root_link = link;
        root = number_of(m, node);
        for (uint32_t v = 1; v < vertices.size(); v++) {
            const bdd_node* x = nodes[v];
            const uint32_t t = number_of(m, x->get_then_node());
            const uint32_t e = number_of(m, x->get_else_node());
            vertices[v].then_v = t;
            vertices[v].else_v = e;
        }
        nodes.clear();
        const size_t slots = 2 * vertices.size();
        if (seen_stamp.size() < slots) {
            seen_stamp.resize(slots, 0);
            escape_stamp.resize(slots, 0);
            escape_value.resize(slots, 0);
        }
    }

    // Frees the literals of values at the increasing indices of order while
    // the prepared function restricted to the cube stays want; true when one
    // stayed free. Values holds 2 (no literal) outside order.
    bool widen(int want_value, int* values, const std::vector<long>& order)
    {
        want = want_value;
        for (long q : order)
            cube[q] = values[q];
        next_stamp();
        for (long i : filled)
            levels[i].clear();
        filled.clear();
        pending.clear();
        lost = false;
        escaping = 0;
        reach(root_link, root);
        bool wider = false;
        for (long q : order) {
            settle_above(q, values);
            bool holds = !lost && escaping == 0;
            for (size_t k = 0; holds && k < levels[q].size(); k++) {
                const std::pair<int, uint32_t>& e = levels[q][k];
                const vertex& x = vertices[e.second];
                holds = !escapes_from(e.first, x.then_v) && !escapes_from(e.first * x.else_link, x.else_v);
            }
            if (holds) {
                values[q] = 2;
                wider = true;
            }
        }
        for (long q : order)
            cube[q] = 2;
        return wider;
    }

private:
    struct vertex {
        long index; // of the node's variable, -1 for the constant
        uint32_t then_v, else_v;
        int else_link;
    };

    uint32_t number_of(const bddpp_manager& m, const bdd_node* node)
    {
        if (node->is_constant())
            return 0;
        auto found = number.find(node);
        if (found != number.end())
            return found->second;
        const uint32_t v = static_cast<uint32_t>(vertices.size());
        number.emplace(node, v);
        vertices.push_back(vertex{m.Bdd_node_index(node), 0, 0, node->get_else_link()});
        if (nodes.size() <= v)
            nodes.resize(v + 1);
        nodes[v] = node;
        return v;
    }

    static size_t slot(int link, uint32_t v) { return 2 * static_cast<size_t>(v) + (link == -1); }

    void next_stamp()
    {
        if (++stamp == 0) {
            std::fill(seen_stamp.begin(), seen_stamp.end(), 0);
            std::fill(escape_stamp.begin(), escape_stamp.end(), 0);
            stamp = 1;
        }
    }

    // Adds a reached function; a constant other than want loses the cube.
    void reach(int link, uint32_t v)
    {
        if (v == 0) {
            if ((link == 1) != (want == 1))
                lost = true;
            return;
        }
        const size_t s = slot(link, v);
        if (seen_stamp[s] == stamp)
            return;
        seen_stamp[s] = stamp;
        const long at = vertices[v].index;
        std::vector<std::pair<int, uint32_t>>& level = levels[at];
        if (level.empty()) {
            filled.push_back(at);
            pending.push_back(at);
            std::push_heap(pending.begin(), pending.end(), std::greater<long>());
        }
        level.emplace_back(link, v);
        if (escapes_from(link, v))
            ++escaping;
    }

    // Follows the reached nodes of the levels above q: one branch where
    // values keeps a literal, both where the variable is free.
    void settle_above(long q, const int* values)
    {
        while (!pending.empty() && pending.front() < q) {
            const long i = pending.front();
            std::pop_heap(pending.begin(), pending.end(), std::greater<long>());
            pending.pop_back();
            for (size_t k = 0; k < levels[i].size(); k++) {
                const std::pair<int, uint32_t> e = levels[i][k];
                if (escapes_from(e.first, e.second))
                    --escaping;
                const vertex& x = vertices[e.second];
                const int el = e.first * x.else_link;
                const uint32_t t = x.then_v, f = x.else_v;
                if (values[i] != 0)
                    reach(e.first, t);
                if (values[i] != 1)
                    reach(el, f);
            }
        }
    }

    // Whether (link, v) restricted to the cube's first literals has a point
    // of value other than want.
    bool escapes_from(int link, uint32_t v)
    {
        if (v == 0)
            return (link == 1) != (want == 1);
        const size_t s = slot(link, v);
        if (escape_stamp[s] == stamp)
            return escape_value[s] != 0;
        const vertex& x = vertices[v];
        const long i = x.index;
        const int el = link * x.else_link;
        const uint32_t t = x.then_v, f = x.else_v;
        bool r;
        if (cube[i] == 1)
            r = escapes_from(link, t);
        else if (cube[i] == 0)
            r = escapes_from(el, f);
        else
            r = escapes_from(link, t) || escapes_from(el, f);
        escape_stamp[s] = stamp;
        escape_value[s] = r ? 1 : 0;
        return r;
    }

    // The prepared function: its nodes by number (0 the constant).
    std::vector<vertex> vertices;
    std::unordered_map<const bdd_node*, uint32_t> number;
    std::vector<const bdd_node*> nodes; // while numbering
    int root_link = 1;
    uint32_t root = 0;
    // Marks of the current cube, by 2 * number + (complemented).
    std::vector<unsigned> seen_stamp, escape_stamp;
    std::vector<unsigned char> escape_value;
    unsigned stamp = 0;
    std::vector<std::vector<std::pair<int, uint32_t>>> levels;
    std::vector<int> cube;
    std::vector<long> filled;  // the levels holding a reached node
    std::vector<long> pending; // those not settled yet, as a heap of the least first
    int want = 1;
    bool lost = false;
    size_t escaping = 0;
};

// The run's widening workspace.
ordered_widening& widening_space()
{
    static ordered_widening space;
    return space;
}

} // namespace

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
