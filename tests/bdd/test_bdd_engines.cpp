// The fast engine against the literal one, in the same process: the same
// random scenarios must give the same functions, the same node global ids,
// the same Bdd_total_size after every operation and the same cube lists.
#include "bdd_engine_util.h"
#include "bdd_test_util.h"

#include <gtest/gtest.h>

using bdd_test::engine_scope;
using bdd_test::scenario;

namespace {

std::vector<std::string> replay(bdd_engine engine, unsigned seed, int vars, int steps, bool covers, bool ids,
                                bool unobserved = false)
{
    const engine_scope scope(engine);
    scenario s(seed, vars, ids);
    s.m.Set_cover_nodes_unobserved(unobserved);
    return s.run(steps, covers);
}

void expect_same(const std::vector<std::string>& literal, const std::vector<std::string>& fast, unsigned seed)
{
    ASSERT_EQ(literal.size(), fast.size());
    for (size_t k = 0; k < literal.size(); k++)
        ASSERT_EQ(literal[k], fast[k]) << "seed " << seed << ", operation " << k;
}

} // namespace

TEST(BddEngines, ConnectivesAndCollectionKeepEveryNodeNumber)
{
    for (unsigned seed = 1; seed <= 60; seed++) {
        const int vars = 3 + seed % 9;
        expect_same(replay(bdd_engine::literal, seed, vars, 120, false, true),
                    replay(bdd_engine::fast, seed, vars, 120, false, true), seed);
    }
}

TEST(BddEngines, CoversKeepEveryNodeNumberWhereTheyCanBeSeen)
{
    for (unsigned seed = 1; seed <= 40; seed++) {
        const int vars = 3 + seed % 6;
        expect_same(replay(bdd_engine::literal, seed, vars, 60, true, true),
                    replay(bdd_engine::fast, seed, vars, 60, true, true), seed);
    }
}

TEST(BddEngines, CoversKeepEveryCubeListWhereNodesCannotBeSeen)
{
    for (unsigned seed = 1; seed <= 40; seed++) {
        const int vars = 3 + seed % 7;
        expect_same(replay(bdd_engine::literal, seed, vars, 60, true, false),
                    replay(bdd_engine::fast, seed, vars, 60, true, false, true), seed);
    }
}

// A diagram whose shared sub-diagrams the literal recursion revisits an
// exponential number of times: the fast engine gets the same nodes at once.
TEST(BddEngines, SharedSubDiagramsGiveTheSameNodes)
{
    auto build = [](bdd_engine e, int n) {
        const engine_scope scope(e);
        bddpp_manager m;
        bdd_test::add_vars(m, 2 * n);
        bdd f = m.Bdd_zero();
        bdd g = m.Bdd_zero();
        for (int i = 0; i < n; i++) {
            const bdd x = m.Bdd_var_by_index(2 * i);
            const bdd y = m.Bdd_var_by_index(2 * i + 1);
            f = m.Bdd_xor(f, x);
            g = m.Bdd_xor(g, y);
        }
        const bdd h = m.Bdd_and(f, g);
        return bdd_test::id_of(h) + " " + std::to_string(m.Bdd_total_size());
    };
    EXPECT_EQ(build(bdd_engine::literal, 8), build(bdd_engine::fast, 8));
}
