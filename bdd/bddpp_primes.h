// The ternary graph of a function and its prime implicants as cubes of a
// store, shared by the fast engine's prime implicants and covers. Only the
// fast engine's cover files include it.
#ifndef KELM_BDDPP_PRIMES_H
#define KELM_BDDPP_PRIMES_H

#include "bddpp_cube_store.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bddpp_cover_detail {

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

// The primes of f as cubes of a store, in the order of the walk or, past its
// budget, of the recursion.
void prime_cubes(bddpp_manager& m, const bdd& f, cube_store& cubes, std::vector<size_t>& list);

} // namespace bddpp_cover_detail

#endif
