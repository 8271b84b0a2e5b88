// Random functions of up to 8 variables (three per round, a thousand rounds):
// every operation is compared with the answer computed on truth tables.
#include "bdd_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using bdd_test::add_vars;
using bdd_test::from_truth;
using bdd_test::truth;

namespace {

using table = std::vector<bool>;

table random_table(std::mt19937& rng, int n)
{
    static const unsigned densities[] = {15, 50, 85};
    const unsigned density = densities[rng() % 3];
    table t(size_t(1) << n);
    for (size_t a = 0; a < t.size(); a++)
        t[a] = rng() % 100 < density;
    return t;
}

// Literal array (1, 0, 2 by index) read as a mask of fixed variables and their values.
uint64_t fixed(const std::vector<int>& literals, uint64_t a)
{
    for (size_t i = 0; i < literals.size(); i++) {
        if (literals[i] == 1)
            a |= uint64_t(1) << i;
        else if (literals[i] == 0)
            a &= ~(uint64_t(1) << i);
    }
    return a;
}

std::vector<int> literals_of(bddpp_manager& m, const bdd& cube)
{
    std::vector<int> literals(m.Nb_vars(), 2);
    if (!m.Bdd_is_zero_tautologic(cube) && !m.Bdd_is_one_tautologic(cube))
        m.Bdd_to_literals(cube, literals.data());
    return literals;
}

// Every variable of the support of f is in the support of g.
bool support_within(bddpp_manager& m, const bdd& f, const bdd& g)
{
    const std::set<long> sf = m.set_of_id_depend_on(f);
    const std::set<long> sg = m.set_of_id_depend_on(g);
    return std::includes(sg.begin(), sg.end(), sf.begin(), sf.end());
}

void check_cover(bddpp_manager& m, const bdd& f, int level, int n)
{
    SCOPED_TRACE(level);
    bdd_list cover;
    m.Bdd_sop(f, cover, level);
    bdd sum = m.Bdd_zero();
    for (size_t i = 0; i < cover.size(); i++) {
        ASSERT_EQ(m.Bdd_is_cube(cover[i]), 1);
        if (m.Bdd_is_zero_tautologic(f))
            continue;
        ASSERT_FALSE(m.Bdd_is_zero_tautologic(cover[i]));
        ASSERT_EQ(m.Bdd_imply(cover[i], f), 1);
        if (level == 0) {
            for (size_t j = 0; j < i; j++)
                ASSERT_EQ(m.Bdds_excl(cover[i], cover[j]), 1);
        }
        if (level == 1 || level == 2) {
            // Primes: no literal can be dropped.
            std::vector<int> literals = literals_of(m, cover[i]);
            for (int k = 0; k < n; k++) {
                if (literals[k] == 2)
                    continue;
                const bdd wider = m.Bdd_exist(cover[i], m.Bdd_var_by_index(k));
                ASSERT_EQ(m.Bdd_imply(wider, f), 0);
            }
        }
        sum = m.Bdd_or(sum, cover[i]);
    }
    ASSERT_EQ(sum, f);
}

// The covers cost most (levels 2 and 3 build a ternary tree of 3^n nodes):
// on 7 and 8 variables they are checked on a share of the functions only.
bool cover_checked(int n, int round, int level)
{
    int stride = 1;
    if (n == 7)
        stride = level < 2 ? 2 : 8;
    else if (n == 8)
        stride = level < 2 ? 4 : 16;
    return round % stride == 0;
}

} // namespace

TEST(BddProperty, RandomFunctionsAgainstTruthTables)
{
    std::mt19937 rng(20240611);
    for (int iteration = 0; iteration < 1000; iteration++) {
        const int n = 1 + iteration % 8;
        SCOPED_TRACE(iteration);
        bddpp_manager m;
        add_vars(m, n);
        const table tf = random_table(rng, n);
        const table tg = random_table(rng, n);
        const table th = random_table(rng, n);
        const bdd f = from_truth(m, tf, n);
        const bdd g = from_truth(m, tg, n);
        const bdd h = from_truth(m, th, n);
        ASSERT_EQ(truth(m, f, n), tf);
        ASSERT_EQ(m.Bdd_is_correct(f), 1);
        const size_t size = tf.size();
        auto expect = [&](const bdd& r, const std::function<bool(uint64_t)>& value, const char* what) {
            ASSERT_EQ(truth(m, r, n), bdd_test::truth_of(n, value)) << what;
        };

        expect(m.Bdd_and(f, g), [&](uint64_t a) { return tf[a] && tg[a]; }, "and");
        expect(m.Bdd_or(f, g), [&](uint64_t a) { return tf[a] || tg[a]; }, "or");
        expect(m.Bdd_not(f), [&](uint64_t a) { return !tf[a]; }, "not");
        expect(m.Bdd_xor(f, g), [&](uint64_t a) { return tf[a] != tg[a]; }, "xor");
        expect(m.Bdd_xnor(f, g), [&](uint64_t a) { return tf[a] == tg[a]; }, "xnor");
        expect(m.Bdd_nand(f, g), [&](uint64_t a) { return !(tf[a] && tg[a]); }, "nand");
        expect(m.Bdd_nor(f, g), [&](uint64_t a) { return !(tf[a] || tg[a]); }, "nor");
        expect(m.Bdd_implication(f, g), [&](uint64_t a) { return !tf[a] || tg[a]; }, "implication");
        expect(m.Bdd_ite(f, g, h), [&](uint64_t a) { return tf[a] ? tg[a] : th[a]; }, "ite");
        bool implies = true, disjoint = true;
        for (size_t a = 0; a < size; a++) {
            implies = implies && (!tf[a] || tg[a]);
            disjoint = disjoint && !(tf[a] && tg[a]);
        }
        ASSERT_EQ(m.Bdd_imply(f, g), implies);
        ASSERT_EQ(m.Bdds_excl(f, g), disjoint);
        ASSERT_EQ(m.Bdd_equiv(f, g), tf == tg);

        // Restriction by a random cube, and evaluation on the same partial assignment.
        std::vector<int> literals(n);
        for (int i = 0; i < n; i++)
            literals[i] = rng() % 3;
        const bdd cube = m.Literals_to_bdd(literals.data());
        expect(m.Bdd_cube_reduce(f, cube), [&](uint64_t a) { return tf[fixed(literals, a)]; }, "cube_reduce");
        expect(m.Bdd_eval(f, literals.data()), [&](uint64_t a) { return tf[fixed(literals, a)]; }, "eval");

        // Quantification over one variable.
        const int i = rng() % n;
        const uint64_t bit = uint64_t(1) << i;
        const bdd v = rng() % 2 ? m.Bdd_var_by_index(i) : m.Bdd_not(m.Bdd_var_by_index(i));
        expect(m.Bdd_exist(f, v), [&](uint64_t a) { return tf[a | bit] || tf[a & ~bit]; }, "exist");
        expect(m.Bdd_forall(f, v), [&](uint64_t a) { return tf[a | bit] && tf[a & ~bit]; }, "forall");

        // Restriction by a constraint: conjunction over the disjoint path cubes of g.
        bdd_list paths;
        m.Bdd_sop(g, paths, 0);
        std::vector<std::vector<int>> path_literals;
        for (const bdd& p : paths)
            path_literals.push_back(literals_of(m, p));
        expect(m.Bdd_reduce(f, g),
               [&](uint64_t a) {
                   if (paths.empty())
                       return bool(tf[a]);
                   for (const std::vector<int>& p : path_literals)
                       if (!tf[fixed(p, a)])
                           return false;
                   return true;
               },
               "reduce");

        // Renaming by a random permutation of the indices.
        std::vector<long> permutation(n);
        for (int k = 0; k < n; k++)
            permutation[k] = k;
        std::shuffle(permutation.begin(), permutation.end(), rng);
        expect(m.Bdd_replace_vars(f, permutation.data()),
               [&](uint64_t a) {
                   uint64_t b = 0;
                   for (int k = 0; k < n; k++)
                       if ((a >> permutation[k]) & 1)
                           b |= uint64_t(1) << k;
                   return bool(tf[b]);
               },
               "replace_vars");

        // A satisfying cube lies inside f.
        if (!m.Bdd_is_zero_tautologic(f)) {
            const bdd s = m.Bdd_satisfy(f);
            ASSERT_EQ(m.Bdd_is_cube(s), 1);
            ASSERT_EQ(m.Bdd_imply(s, f), 1);
        }

        // Simplification of a function disjoint from the constraint: it may
        // only grow, stays disjoint from it and reads no new variable.
        const bdd c = g;
        const bdd inside = m.Bdd_and(f, m.Bdd_not(c));
        for (int which = 0; which < 2; which++) {
            SCOPED_TRACE(which);
            const bdd r = which == 0 ? m.Bdd_simplify(inside, c) : m.Bdd_simplify3(inside, c);
            ASSERT_EQ(m.Bdd_imply(inside, r), 1);
            ASSERT_EQ(m.Bdds_excl(r, c), 1);
            ASSERT_TRUE(support_within(m, r, inside));
        }

        for (int level = 0; level <= 3; level++)
            if (cover_checked(n, iteration / 8, level))
                check_cover(m, f, level, n);
    }
}

// What a function reads, against its truth table. The queries walk the
// diagram and keep the supports asked for in a bounded cache: one manager
// answers for thousands of functions (the cache is emptied on the way), over
// variables inserted out of order so that ids and indices differ, each
// query asked both before and after the function's support is kept.
TEST(BddProperty, DependenciesAgainstTruthTables)
{
    std::mt19937 rng(20260114);
    const int n = 8;
    bddpp_manager m;
    m.New_var_last("v0");
    for (int i = 1; i < n; i++)
        m.New_var_before(static_cast<long>(rng() % m.Nb_vars()), "v" + std::to_string(i));
    std::vector<long> id_of(n);
    for (int i = 0; i < n; i++)
        id_of[i] = m.Id_var_by_name(m.Name_var_by_index(i));
    ASSERT_NE(id_of, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7}));

    std::vector<std::pair<bdd, std::set<long>>> earlier;
    for (int round = 0; round < 4000; round++) {
        SCOPED_TRACE(round);
        // A random function of a random subset of the indices.
        const uint64_t subset = rng() % 256;
        const table values = random_table(rng, n);
        const table t = bdd_test::truth_of(n, [&](uint64_t a) { return values[a & subset]; });
        const bdd f = from_truth(m, t, n);
        std::set<long> indices;
        for (int i = 0; i < n; i++)
            for (uint64_t a = 0; a < t.size(); a++)
                if (t[a] != t[a ^ (uint64_t(1) << i)])
                    indices.insert(i);

        for (int pass = 0; pass < 2; pass++) {
            for (int i = 0; i < n; i++) {
                ASSERT_EQ(m.Variable_awaited(f, i), indices.count(i)) << pass << " " << i;
                ASSERT_EQ(m.Bdd_depends_on(f, m.Bdd_var_by_index(i)), indices.count(i)) << pass << " " << i;
            }
            ASSERT_EQ(m.set_of_index_depend_on(f), indices);
        }
        std::set<long> ids;
        for (long i : indices)
            ids.insert(id_of[i]);
        ASSERT_EQ(m.set_of_id_depend_on(f), ids);
        std::vector<int> present(n, 7);
        m.Present_variables(f, present.data());
        for (int i = 0; i < n; i++)
            ASSERT_EQ(present[i], static_cast<int>(indices.count(i))) << i;
        for (const auto& g : earlier) {
            const bool common = std::any_of(indices.begin(), indices.end(), [&](long i) { return g.second.count(i); });
            ASSERT_EQ(m.exists_common_variables(f, g.first), common);
            ASSERT_EQ(m.set_of_index_depend_on(g.first), g.second);
        }
        earlier.emplace_back(f, indices);
        if (earlier.size() > 8)
            earlier.erase(earlier.begin());
        // Intermediate nodes go, so that the cache's budget stays small.
        m.Bdd_gc();
    }
}
