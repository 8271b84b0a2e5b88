// Cubes as bit sets over variable indices, and the indexes over a store of
// them that the fast engine's prime implicants and covers search (which
// cubes meet a given one, which cubes a given one implies). Only the fast
// engine's cover files include it.
#ifndef KELM_BDDPP_CUBE_STORE_H
#define KELM_BDDPP_CUBE_STORE_H

#include "bddpp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace bddpp_cover_detail {

// Key of a function: its node's global id and its link.
inline uint64_t function_key(const bdd& f)
{
    return static_cast<uint64_t>(f.global_id()) << 1 | (f.link_type() == -1 ? 1u : 0u);
}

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

// The product of the literals of a cube, built from the bottom of the order.
inline bdd cube_to_bdd(bddpp_manager& m, const cube_store& cubes, size_t c)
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

} // namespace bddpp_cover_detail

#endif
