/*
 * Tests for bddpp_manager operations: cube checks, dependency queries, cofactors and
 * quantification, evaluation under partial assignments, simplification against a constraint,
 * literal arrays, variable replacement, translation between managers by name and OR by halves.
 * Most tests build a four_vars fixture and compare each result by equality with a BDD built
 * separately from the same variables. Error paths are checked in two ways. stderr_of captures the
 * printed text and lets the call return a value. kelm_test::expect_fatal matches the message as a
 * pattern, so parentheses are escaped and changing parts are written as .*.
 */
#include "bdd_queries.h"
#include "bdd_test_util.h"
#include "fatal_error_util.h"

#include <gtest/gtest.h>

using bdd_test::add_vars;
using bdd_test::stderr_of;
using bdd_test::truth;
using bdd_test::truth_of;

namespace {

// a, b, c, d at indices 0..3 and the handles on them.
struct four_vars {
    // Owns every node used by the fixture, so each handle below is valid only while this manager
    // lives.
    bddpp_manager m;
    bdd a, b, c, d;
    four_vars()
    {
        // add_vars names the variables a, b, c, d; the handles are then taken by index, so index i
        // holds the i-th name.
        add_vars(m, 4);
        a = m.Bdd_var_by_index(0);
        b = m.Bdd_var_by_index(1);
        c = m.Bdd_var_by_index(2);
        d = m.Bdd_var_by_index(3);
    }
    // Short forwarders that keep the case tables readable; each just calls the matching manager
    // operation.
    bdd n(const bdd& f) { return m.Bdd_not(f); }
    bdd and2(const bdd& f, const bdd& g) { return m.Bdd_and(f, g); }
    bdd and3(const bdd& f, const bdd& g, const bdd& h) { return m.Bdd_and(m.Bdd_and(f, g), h); }
    bdd or2(const bdd& f, const bdd& g) { return m.Bdd_or(f, g); }
};

} // namespace

// Both constants and every conjunction of literals count as cubes, in either polarity. Any OR, XOR
// or NAND of two variables does not.
TEST(BddOps, IsCube)
{
    four_vars v;
    struct Case {
        bdd f;
        int cube;
    } cases[] = {
        {v.m.Bdd_zero(), 1},
        {v.m.Bdd_one(), 1},
        {v.a, 1},
        {v.n(v.c), 1},
        {v.and3(v.a, v.n(v.b), v.d), 1},
        {v.and3(v.n(v.a), v.n(v.b), v.n(v.d)), 1},
        {v.or2(v.a, v.b), 0},
        {v.m.Bdd_xor(v.a, v.b), 0},
        {v.n(v.and2(v.a, v.b)), 0},
    };
    // The case index is streamed so a failure names the row.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        EXPECT_EQ(v.m.Bdd_is_cube(cases[i].f), cases[i].cube) << i;
}

// New_var_before(0, "z") places z at index 0 with the next free id, 3, so a, b, c keep ids 0, 1, 2
// but move to indices 1, 2, 3.
TEST(BddOps, DependenciesFollowIdsAndIndices)
{
    bddpp_manager m;
    add_vars(m, 3);                       // a, b, c: ids 0, 1, 2
    const bdd z = m.New_var_before(0, "z"); // id 3, index 0
    const bdd a = m.Bdd_var_by_name("a");
    const bdd c = m.Bdd_var_by_name("c");
    const bdd f = m.Bdd_and(z, m.Bdd_or(a, c));
    // f = z and (a or c) reads ids 3, 0, 2, giving {0, 2, 3}; by index z is 0, a is 1 and c is 3,
    // giving {0, 1, 3}.
    EXPECT_EQ(m.set_of_id_depend_on(f), (std::set<long>{0, 2, 3}));
    EXPECT_EQ(m.set_of_index_depend_on(f), (std::set<long>{0, 1, 3}));
    EXPECT_TRUE(m.set_of_id_depend_on(m.Bdd_one()).empty());
    // One flag per index: index 2 now holds b, which f does not read.
    int present[4];
    m.Present_variables(f, present);
    EXPECT_EQ(std::vector<int>(present, present + 4), (std::vector<int>{1, 1, 0, 1}));
    // For a constant every flag is written as 0, clearing the 1s left by the previous call.
    m.Present_variables(m.Bdd_zero(), present);
    EXPECT_EQ(std::vector<int>(present, present + 4), (std::vector<int>{0, 0, 0, 0}));

    struct Case {
        bdd v;
        int depends;
    } cases[] = {{z, 1}, {a, 1}, {m.Bdd_not(c), 1}, {m.Bdd_var_by_name("b"), 0}, {m.Bdd_and(a, c), 1}};
    for (const Case& k : cases)
        EXPECT_EQ(m.Bdd_depends_on(f, k.v), k.depends);
    EXPECT_EQ(m.Bdd_depends_on(m.Bdd_one(), a), 0);
    // A constant second argument gives 1 here while a variable gives 0 for the constant function,
    // so the constant case is not a plain variable test.
    EXPECT_EQ(m.Bdd_depends_on(m.Bdd_one(), m.Bdd_zero()), 1);
    // Variable_awaited follows indices like Present_variables; indices outside 0..3, here 4 and
    // -1, give 0.
    const int awaited[] = {1, 1, 0, 1};
    for (long i = 0; i < 4; i++)
        EXPECT_EQ(m.Variable_awaited(f, i), awaited[i]) << i;
    EXPECT_EQ(m.Variable_awaited(f, 4), 0);
    EXPECT_EQ(m.Variable_awaited(f, -1), 0);
    EXPECT_EQ(m.exists_common_variables(f, m.Bdd_var_by_name("b")), 0);
    EXPECT_EQ(m.exists_common_variables(f, m.Bdd_or(m.Bdd_var_by_name("b"), c)), 1);
    EXPECT_EQ(m.exists_common_variables(f, m.Bdd_one()), 0);

    // A handle from another manager makes Bdd_depends_on print an error and return 0, which
    // overwrites the preset 1, while set_of_id_depend_on treats it as fatal.
    bddpp_manager other;
    const bdd foreign = other.New_var_last("a");
    int r = 1;
    EXPECT_EQ(stderr_of([&] { r = m.Bdd_depends_on(f, foreign); }),
              "Error in bddpp_manager::Bdd_node_depends_on():  bad Bdd manager or bdd(s) not initialized!\n");
    EXPECT_EQ(r, 0);
    kelm_test::expect_fatal([&] { m.set_of_id_depend_on(foreign); },
                "Warning: call  bddpp_manager::set_of_id_depend_on\\(\\) with a bad manager\nAwaited: .* found: ");
}

TEST(BddOps, RestrictionAndQuantification)
{
    four_vars v;
    auto& m = v.m;
    // f = a ? b : c, so cofactors on a pick one branch and a cofactor on b gives a + not a.c = a +
    // c.
    const bdd f = m.Bdd_or(v.and2(v.a, v.b), v.and2(v.n(v.a), v.c)); // a ? b : c
    EXPECT_EQ(m.Bdd_cube_reduce(f, v.a), v.b);
    EXPECT_EQ(m.Bdd_cube_reduce(f, v.n(v.a)), v.c);
    EXPECT_EQ(m.Bdd_cube_reduce(f, v.and2(v.n(v.a), v.n(v.c))), m.Bdd_zero());
    EXPECT_EQ(m.Bdd_cube_reduce(f, v.b), v.or2(v.a, v.c));
    // Both constants leave f unchanged as the restricting cube.
    EXPECT_EQ(m.Bdd_cube_reduce(f, m.Bdd_one()), f);
    EXPECT_EQ(m.Bdd_cube_reduce(f, m.Bdd_zero()), f);
    EXPECT_EQ(m.Bdd_cube_reduce(m.Bdd_one(), v.a), m.Bdd_one());

    // Quantifying over not a gives the same result as over a: only the variable matters, not its
    // polarity.
    EXPECT_EQ(m.Bdd_exist(f, v.a), v.or2(v.b, v.c));
    EXPECT_EQ(m.Bdd_exist(f, v.n(v.a)), v.or2(v.b, v.c));
    EXPECT_EQ(m.Bdd_forall(f, v.a), v.and2(v.b, v.c));
    // Not a literal, or a variable that f does not read: f unchanged.
    EXPECT_EQ(m.Bdd_exist(f, v.and2(v.a, v.b)), f);
    EXPECT_EQ(m.Bdd_exist(f, v.d), f);
    EXPECT_EQ(m.Bdd_forall(f, v.d), f);
    EXPECT_EQ(m.Bdd_exist(f, m.Bdd_one()), f);

    // Bdd_eval reads one entry per index: 0 or 1 fixes the variable and 2 leaves it free. f never
    // reads d, so the entry 7 at index 3 cannot change the result.
    int all_free[4] = {2, 2, 2, 2};
    EXPECT_EQ(m.Bdd_eval(f, all_free), f);
    // a = 0 selects the c branch and c = 1 gives one; b stays free but is not on that branch.
    int values[4] = {0, 2, 1, 7};
    EXPECT_EQ(m.Bdd_eval(f, values), m.Bdd_one());
    values[2] = 0;
    EXPECT_EQ(m.Bdd_eval(f, values), m.Bdd_zero());
    // Fixing only a = 1 leaves the then branch, b.
    int only_a[4] = {1, 2, 2, 2};
    EXPECT_EQ(m.Bdd_eval(f, only_a), v.b);

    // Bdd_reduce: no common variable, a cube, then a constraint that is no cube.
    EXPECT_EQ(m.Bdd_reduce(f, v.d), f);
    // d is not read by f, so only the literal a restricts it and the result is b.
    EXPECT_EQ(m.Bdd_reduce(f, v.and2(v.a, v.d)), v.b);
    // c = a + b: paths a, then not a and b; f|a and f|(not a, b) = b and c.
    EXPECT_EQ(m.Bdd_reduce(f, v.or2(v.a, v.b)), v.and2(v.b, v.c));
}

TEST(BddOpsFatal, NullOperands)
{
    four_vars v;
    // A default-constructed bdd is a null handle; the message names which operand was null.
    kelm_test::expect_fatal([&] { v.m.Bdd_cube_reduce(bdd(), v.a); },
                "Error in Bdd_cube_reduce\\(\\): bdd has a Null pointer!");
    kelm_test::expect_fatal([&] { v.m.Bdd_cube_reduce(v.a, bdd()); },
                "Error in Bdd_cube_reduce\\(\\): assertion has a Null pointer!");
    int values[4];
    kelm_test::expect_fatal([&] { v.m.Bdd_OneSat(nullptr, 1, values); },
                "ERROR: call bddpp_manager::Bdd_OneSat\\(\\) with null reference");
    // Constant one has no literal form, which is fatal here, while constant zero in
    // AssignmentsAndLiterals yields all 2s.
    kelm_test::expect_fatal([&] { v.m.Bdd_to_literals(v.m.Bdd_one(), values); },
                "ERROR in  bddpp_manager::Bdd_node_to_literals\\(\\) :\nconstant 1 is not a literal ...");
    bddpp_manager other;
    bdd_list out;
    // A bdd of another manager is fatal for Bdd_sop, and the message shows the awaited and found
    // managers.
    kelm_test::expect_fatal([&] { v.m.Bdd_sop(other.Bdd_one(), out, 0); },
                "ERROR in bddpp_manager::Bdd_sop\\(\\):\n   bdd is not allocated or associated with a bad BDD "
                "manager: awaited .* found: .* ...");
}

TEST(BddOps, SimplifyStaysDisjointFromTheConstraint)
{
    four_vars v;
    auto& m = v.m;
    const bdd ab = v.and2(v.a, v.b);
    const bdd nab = v.and2(v.n(v.a), v.b);
    // a covers a.b and never meets not a.b; both simplify variants drop b.
    EXPECT_EQ(m.Bdd_simplify(ab, nab), v.a);
    EXPECT_EQ(m.Bdd_simplify3(ab, nab), v.a);
    EXPECT_EQ(m.Bdd_simplify(m.Bdd_one(), nab), m.Bdd_one());
    EXPECT_EQ(m.Bdd_simplify3(m.Bdd_zero(), nab), m.Bdd_zero());
    // Nothing to avoid: every variable goes.
    EXPECT_EQ(m.Bdd_simplify(ab, m.Bdd_zero()), m.Bdd_one());
    // Set when a.b or c.d, reset when not a and not c: each prime grows on its own.
    const bdd set = v.or2(ab, v.and2(v.c, v.d));
    const bdd reset = v.and2(v.n(v.a), v.n(v.c));
    // a + c covers a.b + c.d and is still disjoint from not a.not c.
    EXPECT_EQ(m.Bdd_simplify3(set, reset), v.or2(v.a, v.c));
}

TEST(BddOps, AssignmentsAndLiterals)
{
    four_vars v;
    auto& m = v.m;
    // Both constants give one, so a caller cannot tell from the result alone that zero has no
    // assignment.
    EXPECT_EQ(m.Bdd_satisfy(m.Bdd_zero()), m.Bdd_one());
    EXPECT_EQ(m.Bdd_satisfy(m.Bdd_one()), m.Bdd_one());
    // Then branches first: not a and b is reached through a = 0.
    EXPECT_EQ(m.Bdd_satisfy(v.or2(v.and2(v.a, v.d), v.and2(v.n(v.a), v.b))), v.and2(v.a, v.d));
    EXPECT_EQ(m.Bdd_satisfy(v.and3(v.n(v.a), v.b, v.n(v.c))), v.and3(v.n(v.a), v.b, v.n(v.c)));
    EXPECT_EQ(m.Bdd_satisfy(v.n(v.or2(v.a, v.b))), v.and2(v.n(v.a), v.n(v.b)));

    // Literal codes are 1 for positive, 0 for negative and 2 for absent, so {1, 2, 0, 2} builds
    // a.not c and all 2s build one.
    int values[4] = {1, 2, 0, 2};
    EXPECT_EQ(m.Literals_to_bdd(values), v.and2(v.a, v.n(v.c)));
    int none[4] = {2, 2, 2, 2};
    EXPECT_EQ(m.Literals_to_bdd(none), m.Bdd_one());

    struct Case {
        bdd cube;
        std::vector<int> literals;
    } cases[] = {
        {v.and3(v.a, v.n(v.c), v.d), {1, 2, 0, 1}},
        {v.n(v.b), {2, 0, 2, 2}},
        {v.m.Bdd_zero(), {2, 2, 2, 2}},
        {v.and3(v.n(v.a), v.n(v.b), v.n(v.d)), {0, 0, 2, 0}},
    };
    for (const Case& k : cases) {
        // The array is prefilled with 9 to show that every entry is written, and the empty stderr
        // shows that a cube prints no warning.
        int out[4] = {9, 9, 9, 9};
        EXPECT_EQ(stderr_of([&] { m.Bdd_to_literals(k.cube, out); }), "");
        EXPECT_EQ(std::vector<int>(out, out + 4), k.literals);
    }
    // Not cubes: warnings, and the array still follows the walked path.
    struct Warned {
        bdd f;
        std::vector<int> literals;
        const char* warnings;
    } warned[] = {
        {v.or2(v.a, v.b), {0, 1, 2, 2}, "Warning 1: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n"},
        {v.or2(v.and2(v.a, v.b), v.c), {1, 0, 1, 2},
         "Warning 2: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n"
         "Warning 1: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n"},
        {v.or2(v.n(v.a), v.b), {1, 1, 2, 2},
         "Warning 3: Bddpp_manager::Bdd_node_to_literals() not used with a cube ...\n"},
    };
    // Each row fixes both the literal array left by the walk and the exact warning lines printed.
    for (const Warned& k : warned) {
        int out[4];
        EXPECT_EQ(stderr_of([&] { m.Bdd_to_literals(k.f, out); }), k.warnings);
        EXPECT_EQ(std::vector<int>(out, out + 4), k.literals);
    }
    int out[4];
    // A null node only prints a warning and does not stop the run.
    EXPECT_EQ(stderr_of([&] { m.Bdd_node_to_literals(1, nullptr, out); }),
              "Warning: bddpp_manager::Bdd_node_to_literals() call with a NULL bdd node !\n");
}

TEST(BddOps, ReplaceVariables)
{
    four_vars v;
    auto& m = v.m;
    const bdd f = v.or2(v.and2(v.a, v.n(v.b)), v.and2(v.c, v.d));
    // The array maps each variable index to the index that replaces it.
    const long identity[4] = {0, 1, 2, 3};
    EXPECT_EQ(m.Bdd_replace_vars(f, identity), f);
    const long swap[4] = {1, 0, 3, 2};
    EXPECT_EQ(m.Bdd_replace_vars(f, swap), v.or2(v.and2(v.b, v.n(v.a)), v.and2(v.d, v.c)));
    // Mapping b onto a and d onto c turns a.not b + c.d into a.not a + c.c, which is c.
    const long merge[4] = {0, 0, 2, 2};
    EXPECT_EQ(m.Bdd_replace_vars(f, merge), v.c);
    EXPECT_EQ(m.Bdd_replace_vars(m.Bdd_zero(), swap), m.Bdd_zero());
}

TEST(BddOps, TranslationByName)
{
    bddpp_manager src;
    add_vars(src, 4);
    const bdd a = src.Bdd_var_by_name("a");
    const bdd b = src.Bdd_var_by_name("b");
    const bdd c = src.Bdd_var_by_name("c");
    const bdd d = src.Bdd_var_by_name("d");
    const bdd f = src.Bdd_or(src.Bdd_and(a, src.Bdd_xor(b, d)), src.Bdd_not(src.Bdd_or(c, a)));

    // dst orders the names differently and lacks b.
    bddpp_manager dst;
    dst.New_var_last("d");
    dst.New_var_last("x");
    dst.New_var_last("c");
    dst.New_var_last("a");
    // Variables are matched by name; b is missing in dst, so it is appended, giving 5 variables
    // with b at index 4.
    const bdd g = Bdd_isomorphe_by_name(&dst, &src, f);
    EXPECT_EQ(g.manager_ref(), &dst);
    EXPECT_EQ(dst.Nb_vars(), 5);
    EXPECT_EQ(dst.Index_var_by_name("b"), 4);
    EXPECT_EQ(dst.Bdd_is_correct(g), 1);
    // Same value on every assignment of a, b, c, d.
    const int dst_index[4] = {3, 4, 2, 0};
    // s sets bit i for src index i and t moves each bit to its dst index; for example s = 1 (only
    // a) gives t = 1 << 3 = 8.
    for (uint64_t s = 0; s < 16; s++) {
        uint64_t t = 0;
        for (int i = 0; i < 4; i++)
            if ((s >> i) & 1)
                t |= uint64_t(1) << dst_index[i];
        EXPECT_EQ(bdd_test::eval(dst, g, t), bdd_test::eval(src, f, s)) << s;
    }
    EXPECT_EQ(Bdd_isomorphe_by_name(&dst, &src, src.Bdd_zero()), dst.Bdd_zero());
    EXPECT_EQ(Bdd_isomorphe_by_name(&dst, &src, src.Bdd_not(a)), dst.Bdd_not(dst.Bdd_var_by_name("a")));
    // Back into a copy of src's variables: the very same structure.
    bddpp_manager same(&src);
    const bdd h = Bdd_isomorphe_by_name(&same, &src, f);
    EXPECT_EQ(same.Bdd_size(h), src.Bdd_size(f));
    EXPECT_EQ(same.Nb_vars(), 4);
    bdd r;
    // A null destination prints an error and returns a null handle, not a fatal stop.
    EXPECT_EQ(stderr_of([&] { r = Bdd_isomorphe_by_name(nullptr, &src, f); }),
              "ERROR: Bad call of Bdd_isomorphe_by_name() !\n");
    EXPECT_EQ(r, bdd());
}

TEST(BddOps, SmallerOperations)
{
    four_vars v;
    auto& m = v.m;
    const bdd f = v.or2(v.and2(v.a, v.b), v.c);
    // Bdd_compose substitutes its third argument for the variable given second: b := d gives a.d +
    // c, and a := 1 gives b + c.
    EXPECT_EQ(m.Bdd_compose(f, v.b, v.d), v.or2(v.and2(v.a, v.d), v.c));
    EXPECT_EQ(m.Bdd_compose(f, v.a, m.Bdd_one()), v.or2(v.b, v.c));
    bdd r;
    // A negated literal is rejected with a warning and the result is zero.
    EXPECT_EQ(stderr_of([&] { r = m.Bdd_compose(f, v.n(v.a), v.d); }),
              "Warning in bddpp_manager::Bdd_compose(): second parametre is not a variable!\n");
    EXPECT_EQ(r, m.Bdd_zero());
    EXPECT_EQ(m.Bdd_keep_first_variables(v.and2(v.a, v.c), 1), v.a);
    // c sits at index 2, outside the first two indices, so only not a is kept.
    EXPECT_EQ(m.Bdd_keep_first_variables(v.and2(v.n(v.a), v.c), 2), v.n(v.a));

    const bdd vars[3] = {v.a, v.b, v.c};
    // Bit i of the number picks the polarity of vars[i]: 5 is binary 101, giving a, not b, c. A
    // negative number gives zero.
    EXPECT_EQ(m.Minterm(5, 3, vars), v.and3(v.a, v.n(v.b), v.c));
    EXPECT_EQ(m.Minterm(-1, 3, vars), m.Bdd_zero());
    // The function id and Bdd_function_by_bdd are inverses for these three variables.
    EXPECT_EQ(m.Id_function_by_bdd(f, 3, vars), 0xF8);
    EXPECT_EQ(m.Bdd_function_by_id(0xF8, 3, vars), f);
    char table[8];
    const bdd two[2] = {v.a, v.b};
    // d is not among the listed variables, so only the entry with a and b both 1 is fixed; the
    // others depend on d and print as ?.
    bdd_test::truth_table(m, v.or2(v.and2(v.a, v.b), v.d), 2, two, table);
    EXPECT_EQ(std::string(table, 4), "???1");
    long id = 1;
    const bdd six[6] = {v.a, v.b, v.c, v.d, v.a, v.b};
    // Six variables exceed the supported count; the call prints the message and returns 0,
    // overwriting the preset 1.
    EXPECT_EQ(stderr_of([&] { id = m.Id_function_by_bdd(f, 6, six); }),
              "In bddpp_manager::Id_function_by_bdd(): number of variables (6) too big! avorted ...\n");
    EXPECT_EQ(id, 0);
    // In not a.b, variable 0 (a) is awaited false and never awaited true.
    EXPECT_EQ(bdd_test::variable_true_awaited(m, v.and2(v.n(v.a), v.b), 0), 0);
    EXPECT_EQ(bdd_test::variable_false_awaited(m, v.and2(v.n(v.a), v.b), 0), 1);
    // The result is 2 while f is still undetermined. With a = 1 and b, c free, a.b + c is open;
    // adding b = 1 makes it 1, and a = 0 with c = 0 makes it 0.
    int lits[4] = {1, 2, 2, 2};
    EXPECT_EQ(m.Bdd_eval_for_literal(f, lits), 2);
    lits[1] = 1;
    EXPECT_EQ(m.Bdd_eval_for_literal(f, lits), 1);
    lits[0] = 0;
    lits[2] = 0;
    EXPECT_EQ(m.Bdd_eval_for_literal(f, lits), 0);
    // The implicant is only checked to be a cube that implies the function, not compared with a
    // fixed cube.
    const bdd imp = m.Bdd_one_implicant(v.or2(v.and3(v.a, v.b, v.c), v.and2(v.n(v.a), v.d)));
    EXPECT_EQ(m.Bdd_is_cube(imp), 1);
    EXPECT_EQ(m.Bdd_imply(imp, v.or2(v.and3(v.a, v.b, v.c), v.and2(v.n(v.a), v.d))), 1);
}

// The OR by halves of any number of parts is their disjunction: none, one,
// an odd count, parts that overlap, parts that repeat.
TEST(BddOps, DisjunctionByHalves)
{
    four_vars v;
    auto& m = v.m;
    const std::vector<bdd> pool = {v.a, v.n(v.b), v.and2(v.c, v.d), v.and3(v.n(v.a), v.b, v.c), v.a, m.Bdd_zero()};
    // Every contiguous slice of the pool is tried, including the empty one, which must give zero.
    // The pool holds a twice and a zero part.
    for (size_t count = 0; count <= pool.size(); ++count)
        for (size_t first = 0; first + count <= pool.size(); ++first) {
            std::vector<bdd> parts(pool.begin() + first, pool.begin() + first + count);
            bdd expected = m.Bdd_zero();
            for (const bdd& p : parts)
                expected = m.Bdd_or(expected, p);
            EXPECT_EQ(m.Bdd_or_by_halves(parts), expected) << count << " parts from " << first;
        }
}
