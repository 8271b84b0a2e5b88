// The fast engine against the literal one, in the same process: the same
// random scenarios must give the same functions, the same node global ids,
// the same Bdd_total_size after every operation and the same cube lists.
#include "bdd_engine_util.h"
#include "bdd_test_util.h"

#include <gtest/gtest.h>

using bdd_test::policy_of;
using bdd_test::scenario;

namespace {

std::vector<std::string> replay(bdd_engine engine, unsigned seed, int vars, int steps, bool covers, bool ids,
                                bool unobserved = false)
{
    scenario s(seed, vars, ids, policy_of(engine, !unobserved));
    return s.run(steps, covers);
}

void expect_same(const std::vector<std::string>& literal, const std::vector<std::string>& fast, unsigned seed)
{
    ASSERT_EQ(literal.size(), fast.size());
    for (size_t k = 0; k < literal.size(); k++)
        ASSERT_EQ(literal[k], fast[k]) << "seed " << seed << ", operation " << k;
}

} // namespace

TEST(BddEngineDifferential, ConnectivesAndCollectionKeepEveryNodeNumber)
{
    for (unsigned seed = 1; seed <= 60; seed++) {
        const int vars = 3 + seed % 9;
        expect_same(replay(bdd_engine::literal, seed, vars, 120, false, true),
                    replay(bdd_engine::fast, seed, vars, 120, false, true), seed);
    }
}

TEST(BddEngineDifferential, CoversKeepEveryNodeNumberWhereTheyCanBeSeen)
{
    for (unsigned seed = 1; seed <= 40; seed++) {
        const int vars = 3 + seed % 6;
        expect_same(replay(bdd_engine::literal, seed, vars, 60, true, true),
                    replay(bdd_engine::fast, seed, vars, 60, true, true), seed);
    }
}

TEST(BddEngineDifferential, CoversKeepEveryCubeListWhereNodesCannotBeSeen)
{
    for (unsigned seed = 1; seed <= 40; seed++) {
        const int vars = 3 + seed % 7;
        expect_same(replay(bdd_engine::literal, seed, vars, 60, true, false),
                    replay(bdd_engine::fast, seed, vars, 60, true, false, true), seed);
    }
}

// A diagram whose shared sub-diagrams the literal recursion revisits an
// exponential number of times: the fast engine gets the same nodes at once.
TEST(BddEngineDifferential, SharedSubDiagramsGiveTheSameNodes)
{
    auto build = [](bdd_engine e, int n) {
        bddpp_manager m(policy_of(e));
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

// Level-1 covers of functions too large for the small random scenarios: the
// widening walks and the covering checks go through their larger tables, and
// a second call, after a collection, gives the remembered list again.
TEST(BddEngineDifferential, LargeLevelOneCoversKeepTheirCubesAndAreRememberedExactly)
{
    auto covers = [](bdd_engine e, unsigned seed) {
        bddpp_manager m(policy_of(e, false));
        bdd_test::add_vars(m, 12);
        std::mt19937 rng(seed);
        // A random sum of 30 products of 3 to 6 literals.
        bdd f = m.Bdd_zero();
        for (int k = 0; k < 30; k++) {
            bdd cube = m.Bdd_one();
            const int literals = 3 + static_cast<int>(rng() % 4);
            for (int l = 0; l < literals; l++) {
                bdd v = m.Bdd_var_by_index(static_cast<long>(rng() % 12));
                if (rng() % 2)
                    v = m.Bdd_not(v);
                cube = m.Bdd_and(cube, v);
            }
            f = m.Bdd_or(f, cube);
        }
        std::vector<std::string> texts;
        for (int round = 0; round < 2; round++) {
            bdd_list cover;
            m.Bdd_sop(f, cover, 1);
            texts.push_back(bdd_test::text_of(m, cover));
            bdd back = m.Bdd_zero();
            for (const bdd& c : cover)
                back = m.Bdd_or(back, c);
            EXPECT_TRUE(back == f) << "seed " << seed;
            m.Bdd_gc();
        }
        return texts;
    };
    for (unsigned seed = 1; seed <= 6; seed++) {
        const std::vector<std::string> literal = covers(bdd_engine::literal, seed);
        const std::vector<std::string> fast = covers(bdd_engine::fast, seed);
        EXPECT_EQ(literal[0], fast[0]) << "seed " << seed;
        EXPECT_EQ(fast[0], fast[1]) << "seed " << seed;
    }
}
