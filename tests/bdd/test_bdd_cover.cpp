#include "bdd_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

using bdd_test::add_vars;
using bdd_test::from_truth;
using bdd_test::stderr_of;
using bdd_test::truth;
using bdd_test::truth_of;

namespace {

std::vector<std::string> products(bddpp_manager& m, const bdd_list& cover)
{
    std::vector<std::string> out;
    for (const bdd& cube : cover)
        out.push_back(m.Print_product_to_String(".", "~", "", cube));
    return out;
}

std::vector<std::string> sop(bddpp_manager& m, const bdd& f, int level)
{
    bdd_list cover;
    m.Bdd_sop(f, cover, level);
    return products(m, cover);
}

// Function of a truth-table number over a, b, c, ...: bit k is the value
// where variable i has bit i of k.
bdd of_number(bddpp_manager& m, uint64_t t, int n)
{
    return from_truth(m, truth_of(n, [t](uint64_t a) { return (t >> a) & 1; }), n);
}

// Truth table of a cover written as "~b c, a ~d" over a, b, c, d.
std::vector<bool> truth_of_text(const std::string& text)
{
    std::vector<bool> table(16, false);
    std::stringstream items(text);
    std::string product;
    while (std::getline(items, product, ',')) {
        for (uint64_t a = 0; a < 16; a++) {
            bool holds = true;
            for (size_t i = 0; i < product.size(); i++) {
                const char c = product[i];
                if (c < 'a' || c > 'd')
                    continue;
                const bool negated = i > 0 && product[i - 1] == '~';
                holds = holds && (((a >> (c - 'a')) & 1) != negated);
            }
            if (holds)
                table[a] = true;
        }
    }
    return table;
}

using cube_text = std::vector<int>; // by index: 1, 0, or 2 for absent

// Prime implicants by enumeration of every cube over n variables.
std::vector<cube_text> brute_primes(const std::vector<bool>& f, int n)
{
    auto implies = [&](const cube_text& c) {
        for (uint64_t a = 0; a < f.size(); a++) {
            bool in = true;
            for (int i = 0; i < n; i++)
                if (c[i] != 2 && int((a >> i) & 1) != c[i])
                    in = false;
            if (in && !f[a])
                return false;
        }
        return true;
    };
    std::vector<cube_text> primes;
    int total = 1;
    for (int i = 0; i < n; i++)
        total *= 3;
    for (int k = 0; k < total; k++) {
        cube_text c(n);
        for (int i = 0, r = k; i < n; i++, r /= 3)
            c[i] = r % 3;
        if (!implies(c))
            continue;
        bool prime = true;
        for (int i = 0; i < n && prime; i++) {
            if (c[i] == 2)
                continue;
            cube_text wider = c;
            wider[i] = 2;
            prime = !implies(wider);
        }
        if (prime)
            primes.push_back(c);
    }
    std::sort(primes.begin(), primes.end());
    return primes;
}

} // namespace

// Covers worked out by hand on the diagrams (order a, b, c).
TEST(BddCover, LevelsOnHandWorkedFunctions)
{
    bddpp_manager m;
    add_vars(m, 3);
    const bdd a = m.Bdd_var_by_index(0);
    const bdd b = m.Bdd_var_by_index(1);
    struct Case {
        const char* what;
        bdd f;
        std::vector<std::string> level0, level1, level2;
    } cases[] = {
        {"0", m.Bdd_zero(), {}, {"0"}, {}},
        {"1", m.Bdd_one(), {"1"}, {"1"}, {"1"}},
        {"a", a, {"a"}, {"a"}, {"a"}},
        {"a + b", m.Bdd_or(a, b), {"a", "~a.b"}, {"a", "b"}, {"a", "b"}},
        // a.~c + ~a.(b + c): two essential primes, then a third once no
        // prime is disjoint from the cover; level 1 is as short, so level 2 stays.
        {"a.~c + ~a.b + ~a.c", of_number(m, 94, 3), {"a.~c", "~a.b", "~a.~b.c"}, {"a.~c", "~a.b", "~a.c"},
         {"a.~c", "~a.c", "~a.b"}},
        // Not all three equal: six primes, none essential.
        {"not (a = b = c)", of_number(m, 126, 3), {"a.b.~c", "a.~b", "~a.b", "~a.~b.c"},
         {"b.~c", "a.~b", "~a.b", "~b.c"}, {"a.~c", "~a.b", "~b.c"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(sop(m, k.f, 0), k.level0);
        EXPECT_EQ(sop(m, k.f, 1), k.level1);
        EXPECT_EQ(sop(m, k.f, 2), k.level2);
        // Fewer than four variables: the table is skipped.
        EXPECT_EQ(sop(m, k.f, 3), k.level2);
        // Unknown levels fall back to 0.
        EXPECT_EQ(sop(m, k.f, 7), k.level0);
    }
}

TEST(BddCover, PrimeAndEssentialImplicants)
{
    bddpp_manager m;
    add_vars(m, 3);
    bdd_list primes;
    m.Bdd_prime_implicants(of_number(m, 126, 3), primes);
    EXPECT_EQ(products(m, primes), (std::vector<std::string>{"a.~c", "a.~b", "~a.b", "~a.c", "b.~c", "~b.c"}));
    bdd_list essential, others;
    m.Bdd_essential_implicants(of_number(m, 94, 3), essential, others);
    EXPECT_EQ(products(m, essential), (std::vector<std::string>{"a.~c", "~a.c"}));
    EXPECT_EQ(products(m, others), (std::vector<std::string>{"~a.b", "b.~c"}));
    m.Bdd_prime_implicants(m.Bdd_zero(), primes);
    EXPECT_EQ(products(m, primes), (std::vector<std::string>{"0"}));
    m.Bdd_prime_implicants(m.Bdd_one(), primes);
    EXPECT_EQ(products(m, primes), (std::vector<std::string>{"1"}));
}

TEST(BddCover, PrimesMatchEnumeration)
{
    bddpp_manager m;
    add_vars(m, 4);
    std::mt19937 rng(11);
    std::vector<uint64_t> functions = {0x6996, 0x8000, 0x7FFF, 0xFFFE, 0x0F0F, 0xE8E8, 0x1248};
    for (int i = 0; i < 150; i++)
        functions.push_back(rng() & 0xFFFF);
    for (uint64_t t : functions) {
        if (t == 0 || t == 0xFFFF)
            continue; // constants: their own list, [0] or [1]
        SCOPED_TRACE(t);
        const std::vector<bool> table = truth_of(4, [t](uint64_t a) { return (t >> a) & 1; });
        const bdd f = from_truth(m, table, 4);
        bdd_list primes;
        m.Bdd_prime_implicants(f, primes);
        std::vector<cube_text> got;
        for (const bdd& p : primes) {
            int literals[4];
            m.Bdd_to_literals(p, literals);
            got.push_back(cube_text(literals, literals + 4));
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, brute_primes(table, 4));
        m.Bdd_gc();
    }
}

TEST(BddCover, FourVariableTable)
{
    bddpp_manager m;
    add_vars(m, 4);
    const int size = bddpp_manager::Bdd_sop_table_size();
    ASSERT_EQ(size, 43);
    EXPECT_EQ(bddpp_manager::Bdd_sop_table_entry(-1), "");
    EXPECT_EQ(bddpp_manager::Bdd_sop_table_entry(43), "");
    std::vector<std::vector<bool>> seen;
    for (int k = 0; k < size; k++) {
        const std::string text = bddpp_manager::Bdd_sop_table_entry(k);
        SCOPED_TRACE(text);
        const std::vector<bool> table = truth_of_text(text);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), table), 0);
        seen.push_back(table);
        // Level 3 returns the entry's products, in their order.
        const bdd f = from_truth(m, table, 4);
        std::string got;
        for (const std::string& p : sop(m, f, 3))
            got += (got.empty() ? "" : ",") + p;
        std::string written = text;
        for (size_t i = 0; i < written.size(); i++)
            if (written[i] == ' ' && written[i - 1] != ',')
                written[i] = '.';
        written.erase(std::remove(written.begin(), written.end(), ' '), written.end());
        EXPECT_EQ(got, written);
        m.Bdd_gc();
    }
    // Functions outside the table get the level-2 cover.
    const bdd a = m.Bdd_var_by_index(0);
    const bdd d = m.Bdd_var_by_index(3);
    const bdd g = m.Bdd_or(m.Bdd_and(a, d), m.Bdd_var_by_index(2));
    EXPECT_EQ(sop(m, g, 3), sop(m, g, 2));
    EXPECT_EQ(sop(m, m.Bdd_zero(), 3), std::vector<std::string>{});
    // A table function over other variables of a larger manager is not in the table.
    bddpp_manager big;
    add_vars(big, 5);
    const std::vector<bool> first = truth_of_text(bddpp_manager::Bdd_sop_table_entry(0));
    const bdd shifted = from_truth(big, truth_of(5, [&](uint64_t x) { return bool(first[x >> 1]); }), 5);
    EXPECT_EQ(sop(big, shifted, 3), sop(big, shifted, 2));
}

TEST(BddCover, TreeWithoutManager)
{
    bddpp_manager m;
    add_vars(m, 2);
    const bdd f = m.Bdd_or(m.Bdd_var_by_index(0), m.Bdd_var_by_index(1));
    EXPECT_EQ(stderr_of([&] { Tdd t(nullptr, f); }), "in Tdd::Tdd() : error: bdd manager not yet created !\n");
    // The tree is not shared: 3 children per non-constant tree.
    const Tdd tree(&m, f);
    std::ostringstream dump;
    tree.Print_bdd_structure(dump, 0);
    EXPECT_EQ(dump.str(), "if a\n  1\nelse if !a\n  if b\n    1\n  else if !b\n    0\n  dont care\n    0\n"
                          "dont care\n  if b\n    1\n  else if !b\n    0\n  dont care\n    0\n");
}
