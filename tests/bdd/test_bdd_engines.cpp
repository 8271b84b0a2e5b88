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

// The printed covers of every level where nodes cannot be seen (the level-0
// cubes taken from the diagram itself, the covers remembered as literal
// lists) against the literal engine's: random sums of products, and functions
// whose rest loses its top node part-way (the then part left equal to the
// else part), printed twice, after a collection between.
TEST(BddEngineDifferential, PrintedCoversOfEveryLevelMatchTheLiteralOnes)
{
    struct Case {
        unsigned seed;
        int vars;
        int products;
        int top_level; // the literal level-2 walk grows too fast beyond small functions
    };
    const Case cases[] = {{1, 5, 4, 2}, {2, 6, 6, 2}, {3, 7, 8, 2}, {4, 10, 12, 1}, {5, 30, 6, 1}};
    auto texts = [](bdd_engine e, const Case& k) {
        bddpp_manager m(policy_of(e, e == bdd_engine::literal));
        bdd_test::add_vars(m, k.vars);
        std::mt19937 rng(k.seed);
        auto var = [&](long i) { return m.Bdd_var_by_index(i); };
        std::vector<bdd> functions;
        bdd f = m.Bdd_zero();
        for (int p = 0; p < k.products; p++) {
            bdd cube = m.Bdd_one();
            for (int l = 0; l < 2 + static_cast<int>(rng() % 5); l++) {
                bdd v = var(static_cast<long>(rng() % k.vars));
                if (rng() % 2)
                    v = m.Bdd_not(v);
                cube = m.Bdd_and(cube, v);
            }
            f = m.Bdd_or(f, cube);
            functions.push_back(f);
        }
        // a (b or c) or not a not b c: its rest after the cube a b is not b c.
        const bdd b_or_c = m.Bdd_or(var(1), var(2));
        const bdd left = m.Bdd_and(var(0), b_or_c);
        const bdd right = m.Bdd_and(m.Bdd_and(m.Bdd_not(var(0)), m.Bdd_not(var(1))), var(2));
        functions.push_back(m.Bdd_or(left, right));
        // A chain: x0 or (not x1 and not x2 ... and xn), then with its negation.
        bdd chain = var(k.vars - 1);
        for (long i = k.vars - 2; i >= 1; i--)
            chain = m.Bdd_and(m.Bdd_not(var(i)), chain);
        functions.push_back(m.Bdd_or(var(0), chain));
        functions.push_back(m.Bdd_not(functions.back()));
        std::vector<std::string> out;
        for (int round = 0; round < 2; round++) {
            for (int level = 0; level <= k.top_level; level++)
                for (const bdd& g : functions)
                    out.push_back(m.Print_sop_to_String(" + ", ".", "!", "", g, level));
            m.Bdd_gc();
        }
        return out;
    };
    for (const Case& k : cases) {
        const std::vector<std::string> literal = texts(bdd_engine::literal, k);
        const std::vector<std::string> fast = texts(bdd_engine::fast, k);
        ASSERT_EQ(literal.size(), fast.size());
        for (size_t i = 0; i < literal.size(); i++)
            EXPECT_EQ(literal[i], fast[i]) << "seed " << k.seed << " text " << i;
    }
}

// Level-1 and level-2 covers where nodes cannot be seen (primes, essential
// primes and the greedy choice on cubes as bit sets) against the literal
// engine's, as printed texts and as cube lists: functions given by truth
// tables, chosen for what the level-2 cover goes through, then random dense
// and sparse ones.
TEST(BddEngineDifferential, LevelOneAndTwoCoversOnBitSetsMatchTheLiteralOnes)
{
    struct Case {
        int vars;
        uint64_t truth; // bit a: the value where variable i is bit i of a
    };
    const Case chosen[] = {
        {4, 0xc08e},       // a pass finds no disjoint prime; the level-1 cover as long
        {4, 0xbcb5},       // the same, the level-1 cover strictly shorter
        {4, 0xda1d},       // one essential prime, eight others
        {5, 0x404c40},     // sparse, a pass finds no disjoint prime
        {5, 0x8cc49801},   // sparse, the level-1 cover strictly shorter
        {5, 0xbb686f68},   // dense, the level-1 cover strictly shorter
        {4, 0x8421},       // minterms only: every prime essential
        {5, 0xfffffffeu},  // one point missing: five essential primes
    };
    std::vector<Case> cases(std::begin(chosen), std::end(chosen));
    std::mt19937_64 rng(19);
    for (int k = 0; k < 240; k++) {
        const int vars = 4 + k % 3;
        const uint64_t all = vars == 6 ? ~uint64_t(0) : (uint64_t(1) << (1 << vars)) - 1;
        uint64_t truth = rng() & all;
        if (k % 2)
            truth &= rng() & rng();
        cases.push_back({vars, truth});
    }
    auto texts = [](bdd_engine e, const Case& k) {
        bddpp_manager m(policy_of(e, e == bdd_engine::literal));
        bdd_test::add_vars(m, k.vars);
        const bdd f = bdd_test::from_truth(m, bdd_test::truth_of(k.vars, [&](uint64_t a) { return (k.truth >> a) & 1; }),
                                           k.vars);
        std::vector<std::string> out;
        for (int level = 1; level <= 2; level++) {
            bdd_list cover;
            m.Bdd_sop(f, cover, level);
            out.push_back(bdd_test::text_of(m, cover));
            out.push_back(m.Print_sop_to_String(" + ", ".", "!", "", f, level));
        }
        return out;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("vars " + std::to_string(k.vars) + ", truth " + std::to_string(k.truth));
        EXPECT_EQ(texts(bdd_engine::literal, k), texts(bdd_engine::fast, k));
    }
}

// The covers of levels 1 and 2, as printed, of a sum of products over vars
// variables, each drawn by product(m, rng, p), by a fast manager whose node
// numbers are seen (the walk on diagrams) or not (the covers on bit sets).
template <class Product>
static std::vector<std::string> cover_texts(bool observed, int vars, int products, unsigned seed, Product product)
{
    bddpp_manager m(policy_of(bdd_engine::fast, observed));
    bdd_test::add_vars(m, vars);
    std::mt19937 rng(seed);
    bdd f = m.Bdd_zero();
    for (int p = 0; p < products; p++) {
        const bdd cube = product(m, rng, p);
        f = m.Bdd_or(f, cube);
    }
    std::vector<std::string> out;
    for (int level = 1; level <= 2; level++)
        out.push_back(m.Print_sop_to_String(" + ", ".", "!", "", f, level));
    return out;
}

// Covers of sums of many products over more variables than the literal walk
// can take: the covers on bit sets against the fast engine's where node
// numbers are seen (the walk on diagrams), through the larger indexes of the
// cubes that meet or imply others. These functions have about twice as many
// other primes as essential ones, and need a few of the others.
TEST(BddEngineDifferential, LargeLevelOneAndTwoCoversMatchTheOnesOnDiagrams)
{
    const int vars = 14;
    auto product = [](bddpp_manager& m, std::mt19937& rng, int p) {
        bdd cube = m.Bdd_one();
        const int free = p % 3 == 0 ? 5 : p % 3 == 1 ? 3 : 1;
        for (long i = 0; i < vars; i++) {
            if (static_cast<int>(rng() % vars) < free)
                continue;
            const bdd v = m.Bdd_var_by_index(i);
            cube = m.Bdd_and(cube, rng() % 2 ? v : m.Bdd_not(v));
        }
        return cube;
    };
    for (unsigned seed = 1; seed <= 2; seed++)
        EXPECT_EQ(cover_texts(true, vars, 80, seed, product), cover_texts(false, vars, 80, seed, product))
            << "seed " << seed;
}

// The same over 140 variables, three words of the bit sets: short products
// on variables far apart, most of them of one value only, a few of both
// values, as in the OR of many step signals of a long chart.
TEST(BddEngineDifferential, CoversOverManyWordsMatchTheOnesOnDiagrams)
{
    const int vars = 140;
    auto product = [](bddpp_manager& m, std::mt19937& rng, int) {
        bdd cube = m.Bdd_one();
        for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
            // Variables below 8 come with both values, the others with one.
            const long i = rng() % 4 == 0 ? static_cast<long>(rng() % 8) : static_cast<long>(8 + rng() % (vars - 8));
            const bdd v = m.Bdd_var_by_index(i);
            cube = m.Bdd_and(cube, i < 8 && rng() % 2 ? m.Bdd_not(v) : v);
        }
        return cube;
    };
    for (unsigned seed = 1; seed <= 3; seed++)
        EXPECT_EQ(cover_texts(true, vars, 6, seed, product), cover_texts(false, vars, 6, seed, product))
            << "seed " << seed;
}

// The widening of primes against a constraint (Bdd_simplify3), of the
// function itself (Bdd_simplify) and of the level-1 cubes where nodes cannot
// be seen, against the literal engine's:
// random sums of products over variables whose ids follow the order or not
// (the primes are widened in increasing id), with constraints disjoint from
// the function, overlapping it, or empty.
TEST(BddEngineDifferential, WideningMatchesTheLiteralOne)
{
    enum class constraint { disjoint, overlapping, empty };
    struct Case {
        int vars;
        bool ids_out_of_order;
        constraint c;
    };
    const Case cases[] = {
        {8, false, constraint::disjoint},   {9, false, constraint::disjoint},
        {9, true, constraint::disjoint},    {9, false, constraint::overlapping},
        {9, true, constraint::overlapping}, {8, false, constraint::empty},
    };
    auto results = [](bdd_engine e, const Case& k, unsigned seed) {
        bddpp_manager m(policy_of(e, false));
        std::mt19937 order_rng(seed);
        m.New_var_last("v0");
        for (int i = 1; i < k.vars; i++) {
            const std::string name = "v" + std::to_string(i);
            if (k.ids_out_of_order)
                m.New_var_before(static_cast<long>(order_rng() % m.Nb_vars()), name);
            else
                m.New_var_last(name);
        }
        std::mt19937 rng(seed);
        auto sum = [&](int products) {
            bdd s = m.Bdd_zero();
            for (int p = 0; p < products; p++) {
                bdd cube = m.Bdd_one();
                const int literals = 2 + static_cast<int>(rng() % 5);
                for (int l = 0; l < literals; l++) {
                    bdd v = m.Bdd_var_by_index(static_cast<long>(rng() % k.vars));
                    if (rng() % 2)
                        v = m.Bdd_not(v);
                    cube = m.Bdd_and(cube, v);
                }
                s = m.Bdd_or(s, cube);
            }
            return s;
        };
        const bdd f = sum(12);
        bdd c = m.Bdd_zero();
        if (k.c != constraint::empty) {
            c = sum(10);
            if (k.c == constraint::disjoint)
                c = m.Bdd_and(c, m.Bdd_not(f));
        }
        std::vector<std::string> texts;
        const bdd wider = m.Bdd_simplify3(f, c);
        texts.push_back(m.Print_sop_to_String("+", ".", "!", "", wider, 0));
        // The variables quantified in turn while f stays disjoint from c:
        // by runs on the fast engine.
        const bdd simpler = m.Bdd_simplify(f, c);
        texts.push_back(m.Print_sop_to_String("+", ".", "!", "", simpler, 0));
        bdd_list cover;
        m.Bdd_sop(f, cover, 1);
        texts.push_back(bdd_test::text_of(m, cover));
        return texts;
    };
    for (const Case& k : cases) {
        for (unsigned seed = 1; seed <= 10; seed++) {
            SCOPED_TRACE("vars " + std::to_string(k.vars) + ", seed " + std::to_string(seed));
            EXPECT_EQ(results(bdd_engine::literal, k, seed), results(bdd_engine::fast, k, seed));
        }
    }
}
