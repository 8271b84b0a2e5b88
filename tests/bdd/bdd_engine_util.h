// Helpers for comparing the fast engine with the literal one: the policy of
// a manager and a replayable random scenario of BDD operations whose trace
// records every number that the writers can print.
#ifndef KELM_BDD_ENGINE_UTIL_H
#define KELM_BDD_ENGINE_UTIL_H

#include "bddpp.h"

#include <random>
#include <string>
#include <vector>

namespace bdd_test {

// The policy of a manager running engine e, its node numbers observed or not.
inline bdd_policy policy_of(bdd_engine e, bool observed = true)
{
    return bdd_policy{e, observed};
}

// "link:global id" of a handle.
inline std::string id_of(const bdd& f)
{
    return std::to_string(f.link_type()) + ":" + std::to_string(f.global_id());
}

inline std::string ids_of(const bdd_list& cover)
{
    std::string s = "[";
    for (const bdd& c : cover)
        s += id_of(c) + " ";
    return s + "]";
}

inline std::string text_of(bddpp_manager& m, const bdd_list& cover)
{
    std::string s = "[";
    for (const bdd& c : cover)
        s += m.Print_product_to_String(" ", "~", "", c) + ", ";
    return s + "]";
}

// A manager with `vars` variables and a pool of functions on which random
// operations are replayed from a seed. With `ids` the trace holds node
// numbers (global ids and Bdd_total_size), otherwise only what the functions
// are and the texts of the covers.
class scenario {
public:
    scenario(unsigned seed, int vars, bool ids, const bdd_policy& policy) : m(policy), rng(seed), ids(ids)
    {
        for (int i = 0; i < vars; i++)
            pool.push_back(m.New_var_last("v" + std::to_string(i)));
        // Variables interleaved with ones added later in the order.
        if (vars > 2)
            pool.push_back(m.New_var_before(1L, "w"));
    }

    // Runs `steps` random operations; returns the trace of each.
    std::vector<std::string> run(int steps, bool covers)
    {
        std::vector<std::string> trace;
        for (int k = 0; k < steps; k++)
            trace.push_back(step(covers));
        return trace;
    }

    bddpp_manager m;

private:
    std::mt19937 rng;
    bool ids;
    std::vector<bdd> pool;

    const bdd& pick() { return pool[rng() % pool.size()]; }
    bdd random_literal()
    {
        const bdd v = m.Bdd_var_by_index(rng() % m.Nb_vars());
        return rng() % 2 ? v : m.Bdd_not(v);
    }
    std::string numbers(const bdd& f)
    {
        if (ids)
            return id_of(f) + " total " + std::to_string(m.Bdd_total_size()) + " map " +
                   std::to_string(m.Map_size());
        return m.Print_sop_to_String("+", ".", "!", "", f, 0);
    }
    std::string keep(const bdd& f, const std::string& what)
    {
        if (pool.size() < 40)
            pool.push_back(f);
        else
            pool[rng() % pool.size()] = f;
        return what + " " + numbers(f);
    }

    std::string step(bool covers)
    {
        const unsigned op = rng() % (covers ? 16 : 11);
        switch (op) {
        case 0:
        case 1: {
            const bdd f = pick(), g = pick();
            return keep(m.Bdd_and(f, g), "and");
        }
        case 2:
        case 3: {
            const bdd f = pick(), g = pick();
            return keep(m.Bdd_or(f, g), "or");
        }
        case 4: {
            const bdd f = pick(), g = pick(), h = pick();
            return keep(m.Bdd_ite(f, g, h), "ite");
        }
        case 5: {
            const bdd f = pick(), g = pick();
            return keep(m.Bdd_xor(f, g), "xor");
        }
        case 6: {
            const bdd f = pick();
            const bdd v = random_literal();
            return keep(m.Bdd_exist(f, v), "exist");
        }
        case 7: {
            const bdd f = pick();
            const bdd a = random_literal(), b = random_literal();
            const bdd cube = m.Bdd_and(a, b);
            return keep(m.Bdd_cube_reduce(f, cube), "cube_reduce");
        }
        case 8: {
            // Drop a few functions, then collect.
            for (int i = 0; i < 3 && pool.size() > 4; i++)
                pool.erase(pool.begin() + rng() % pool.size());
            m.Bdd_gc();
            const std::string total = ids ? " total " + std::to_string(m.Bdd_total_size()) : "";
            return "gc" + total + " map " + std::to_string(m.Map_size());
        }
        case 9: {
            const bdd f = pick(), c = pick();
            return keep(m.Bdd_simplify(f, m.Bdd_and(m.Bdd_not(f), c)), "simplify");
        }
        case 10: {
            const bdd f = pick(), g = pick();
            return keep(m.Bdd_reduce(f, g), "reduce");
        }
        case 11:
        case 12:
        case 13: {
            const bdd f = pick();
            bdd_list cover;
            const int level = static_cast<int>(op) - 11 + (rng() % 2);
            m.Bdd_sop(f, cover, level);
            return "sop" + std::to_string(level) + " " + (ids ? ids_of(cover) : "") + text_of(m, cover) + " " +
                   numbers(f);
        }
        case 14: {
            const bdd f = pick();
            bdd_list primes;
            m.Bdd_prime_implicants(f, primes);
            return "primes " + (ids ? ids_of(primes) : "") + text_of(m, primes) + " " + numbers(f);
        }
        default: {
            const bdd f = pick(), g = pick();
            const bdd c = m.Bdd_and(m.Bdd_not(f), g);
            return keep(m.Bdd_simplify3(f, c), "simplify3");
        }
        }
    }
};

} // namespace bdd_test

#endif
