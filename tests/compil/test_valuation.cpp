// Partial valuations and the transition and event sets, on charts whose sets
// are worked out by hand in the comments.
#include "compil_test_charts.h"
#include "search_test_helpers.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace compil_test;

namespace {

std::string trace_of(const valuateur& V)
{
    std::ostringstream out;
    out << V;
    return out.str();
}

// Steps 0..4 named 10..14; inputs a, b. Variables: a 0, a_pre_ 1, b 2, b_pre_ 3,
// then REs, FEs, Xs, RTLs of step k at 4+4k .. 7+4k.
//   t0 (20): 0 -> 1 on 1          t1 (21): 0 -> 2 on a
//   t2 (22): 1 -> 3 guarded, 1    t3 (23): 2 -> 3 on 0
//   t4 (24): 3 -> 4 on b          t5 (25): no step -> 0 on 1
//   t6 (26): 4 -> no step on b
const std::string sets_chart =
    gt("\"a\": bool\n\"b\": bool", "", "IS: 10 0 0\nNS: 11 0 100\nNS: 12 0 200\nNS: 13 0 300\nIS: 14 0 400",
       "20 0 50 FR: (0) TO: (1) : \"1\",\n"
       "21 0 50 FR: (0) TO: (2) : \"a\",\n"
       "22 0 150 FR: (1) TO: (3) : \":1\",\n"
       "23 0 250 FR: (2) TO: (3) : \"0\",\n"
       "24 0 350 FR: (3) TO: (4) : \"b\",\n"
       "25 0 450 FR: TO: (0) : \"1\",\n"
       "26 0 550 FR: (4) TO: : \"b\"");

int RE(int k) { return 4 + 4 * k; }
int FE(int k) { return 5 + 4 * k; }

using ints = std::set<int>;


// Every case under both engines: the literal search and the fast one.
class Valuation : public under_each_engine {
};
class TransitionSets : public under_each_engine {
};
} // namespace

TEST_P(Valuation, ReceptivitiesOfAFreshValuation)
{
    auto chart = bdd_form(sets_chart);
    ASSERT_TRUE(chart);
    valuateur V(*chart);
    const int expected[] = {0, 2, 0, 1, 2, 0, 2};
    for (int t = 0; t < 7; ++t)
        EXPECT_EQ(V.cond(t), expected[t]) << t;
    for (int v = 0; v < chart->nombre_variables(); ++v)
        EXPECT_EQ(V.valeur(v), 2);
    EXPECT_EQ(trace_of(V), " valuations \n"
                           " transition: 0 (NON GARDE,VRAI)\n"
                           " transition: 1 (NON GARDE,INCONNU (a))\n"
                           " transition: 2 (GARDE,VRAI)\n"
                           " transition: 3 (NON GARDE,FAUX)\n"
                           " transition: 4 (NON GARDE,INCONNU (b))\n"
                           " transition: 5 (NON GARDE,VRAI)\n"
                           " transition: 6 (NON GARDE,INCONNU (b))\n"
                           "contraintes : 1\n"
                           "assertion : 1\n");
}

TEST_P(Valuation, ValuesRestrictTheReceptivitiesThatReadThem)
{
    auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "", "IS: 1 0 0\nNS: 2 0 100",
                             "1 0 50 FR: (0) TO: (1) : \"a and X1 or RE2\",\n"
                             "2 0 50 FR: (1) TO: (0) : \"X1 and not b\"",
                             "\"not X2 or a\""));
    ASSERT_TRUE(chart);
    valuateur V(*chart);
    const int X1 = chart->ident_cond_X_etape(0);
    const int X2 = chart->ident_cond_X_etape(1);
    const int RE2 = chart->ident_garde_RE_etape(1);
    V.vrai(X1);
    V.faux(RE2);
    EXPECT_EQ(V.valeur(X1), 1);
    EXPECT_EQ(V.valeur(RE2), 0);
    V.vrai(X2);
    EXPECT_EQ(trace_of(V), " valuations \n"
                           " transition: 0 (NON GARDE,INCONNU (a))\n"
                           " transition: 1 (NON GARDE,INCONNU (not b))\n"
                           "contraintes : 1\n"
                           "assertion : a\n");
    EXPECT_TRUE(V.bdd_entrees(1) == expr(*chart, "not b"));

    // A copy keeps what the BDDs learnt but forgets the values themselves.
    valuateur copy = V;
    EXPECT_EQ(trace_of(copy), trace_of(V));
    EXPECT_EQ(copy.valeur(X1), 2);
    valuateur assigned(*chart);
    assigned.vrai(RE2);
    assigned = V;
    EXPECT_EQ(trace_of(assigned), trace_of(V));
    EXPECT_EQ(assigned.valeur(RE2), 2);
    EXPECT_EQ(assigned.valeur(X2), 2);
    // The original goes on without the copies.
    V.faux(chart->man()->Index_var_by_name("b"));
    EXPECT_EQ(V.cond(1), 0);
    EXPECT_EQ(copy.cond(1), 2);
}

TEST_P(Valuation, ContextConstraintsAndACubeAssertion)
{
    struct Case {
        const char* assertion;
        const char* constraint;
        std::vector<int> conds;
        const char* trace_tail;
    } cases[] = {
        // No assertion: the constraint alone restricts.
        {"1", "a", {0, 2, 2}, "contraintes : a\nassertion : 1\n"},
        // a implies b: under a the assertion is the cube b, which restricts again.
        {"not a or b", "a", {0, 0, 2}, "contraintes : a\nassertion : b\n"},
        // b or c is no cube: it does not restrict.
        {"b or c", "a", {0, 2, 2}, "contraintes : a\nassertion : b or not b and c\n"},
        {"not a or b and not c", "a", {0, 0, 1}, "contraintes : a\nassertion : b and not c\n"},
        {"a", "not a", {1, 2, 2}, "contraintes : not a\nassertion : 0\n"},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool\n\"c\": bool", "", "IS: 1 0 0\nNS: 2 0 100",
                                 "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 50 FR: (1) TO: (0) : \"b\",\n"
                                 "3 0 50 FR: (1) TO: (0) : \"c\"",
                                 std::string("\"") + c.assertion + "\""));
        ASSERT_TRUE(chart);
        valuateur V(*chart);
        V.contraint_contexte(expr(*chart, c.constraint));
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(V.cond(t), c.conds[t]) << c.assertion << " transition " << t;
        EXPECT_TRUE(V.contraintes_evol() == expr(*chart, c.constraint));
        const std::string trace = trace_of(V);
        EXPECT_EQ(trace.substr(trace.find("contraintes")), c.trace_tail) << c.assertion;
    }
}

TEST_P(Valuation, ConstraintsAccumulate)
{
    auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "", "IS: 1 0 0", "1 0 50 FR: (0) TO: (0) : \"a or b\""));
    ASSERT_TRUE(chart);
    valuateur V(*chart);
    V.contraint_contexte(expr(*chart, "not a"));
    EXPECT_EQ(V.cond(0), 2);
    V.contraint_contexte(expr(*chart, "not b"));
    EXPECT_EQ(V.cond(0), 1);
    EXPECT_TRUE(V.contraintes_evol() == expr(*chart, "not a and not b"));
}

TEST_P(Valuation, InputPartOfAReceptivity)
{
    struct Case {
        const char* receptivity;
        const char* inputs;
    } cases[] = {
        {"a and RE1", "a"},
        {"a and not a_pre_", "a"},
        {"X1", "1"},
        {"RE1 and not RE1", "0"},
        {"(a and X1) or (b and not X1)", "a or b"},
        {"e and not FE1 or RTL1", "1"},
        {"e and b", "e and b"},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(gt("\"a\": bool\n\"e\": event\n\"b\": bool", "", "IS: 1 0 0",
                                 std::string("1 0 50 FR: (0) TO: (0) : \"") + c.receptivity + "\""));
        ASSERT_TRUE(chart);
        valuateur V(*chart);
        EXPECT_TRUE(V.bdd_entrees(0) == expr(*chart, c.inputs)) << c.receptivity;
    }
}

TEST_P(Valuation, InitialSituationAndStepValues)
{
    auto chart = bdd_form(sets_chart);
    ASSERT_TRUE(chart);
    ints S = {3};
    lis_Xtheta(*chart, S);
    EXPECT_EQ(S, (ints{0, 3, 4}));

    valuateur V(*chart);
    pec_etapes_initiales(V, *chart, {1, 4});
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(V.valeur(chart->ident_cond_X_etape(k)), k == 1 || k == 4 ? 1 : 0) << k;
    pec_cond_vrai(V, {RE(0), FE(2)});
    pec_cond_faux(V, {RE(1), RE(0)});
    EXPECT_EQ(V.valeur(RE(0)), 0);
    EXPECT_EQ(V.valeur(FE(2)), 1);
    EXPECT_EQ(V.valeur(RE(1)), 0);
    EXPECT_EQ(V.valeur(0), 2);
}

TEST_P(Valuation, OnlyStepsOfTypeIsAreInitial)
{
    auto chart = bdd_form(gt("", "", "EIS: 1 0 0\nIS: 2 0 100\nNS: 3 0 200\nSEIS: 4 0 300", ""));
    ASSERT_TRUE(chart);
    ints S;
    lis_Xtheta(*chart, S);
    EXPECT_EQ(S, ints{1});
}

TEST_P(TransitionSets, FromTheInitialStep)
{
    auto chart = bdd_form(sets_chart);
    ASSERT_TRUE(chart);
    valuateur V(*chart);
    const ints X0 = {0};
    // cond 0 (certainly true): t0, t2, t5; t2 is guarded from step 1, not active.
    EXPECT_EQ(cree_Tsf(*chart, X0, X0, V), (ints{0, 5}));
    // t3 is false, t2 guarded from a step not active at the start.
    EXPECT_EQ(cree_Tcnf(*chart, X0, {}, V), (ints{2, 3}));
    EXPECT_EQ(cree_Tpf(*chart, X0, {}, V), (ints{0, 5}));
    // t0 waits for its rival t1; t5 has no rival.
    EXPECT_EQ(cree_Tprimk(*chart, {0, 5}, {2, 3}), (ints{5}));
    // t5 activates step 0, whose deactivation is not decided yet.
    EXPECT_EQ(cree_Tk(*chart, {0, 5}, {}, {2, 3}, {}, {}), ints{});
    EXPECT_EQ(cree_Tk(*chart, {0, 5}, {}, {2, 3}, {}, {FE(0)}), ints{5});
    // Tpf {t0, t5}: step 0 is left, steps 1 and 0 are entered.
    EXPECT_EQ(cree_delta_Ecp(*chart, {}, {0, 5}), (ints{RE(0), FE(0), RE(1)}));
    EXPECT_EQ(cree_delta_Ecp(*chart, {FE(0), RE(0)}, {0, 5}), (ints{RE(1)}));
    // Tcnf {t2, t3}: steps 1 and 2 cannot be left, step 3 cannot be entered.
    EXPECT_EQ(cree_delta_Eca(*chart, {}, {2, 3}), (ints{FE(1), FE(2), RE(3)}));
    EXPECT_EQ(cree_delta_Eca(*chart, {FE(2)}, {2, 3}), (ints{FE(1), RE(3)}));
    EXPECT_EQ(detecte_etapes_restantes_actives(*chart, X0, {RE(0), FE(0), RE(1)}), ints{0});
    EXPECT_EQ(detecte_etapes_restantes_actives(*chart, {1}, {RE(0), FE(0), RE(1)}), ints{});
    // t1 (on a) is the only enabled transition that still reads an input.
    EXPECT_TRUE(help_Tpf(*chart, X0, {}, {}, {2, 3}, {}, V) == expr(*chart, "a"));
}

TEST_P(TransitionSets, FromAStepWithAGuardedTransition)
{
    auto chart = bdd_form(sets_chart);
    ASSERT_TRUE(chart);
    valuateur V(*chart);
    const ints X0 = {1};
    EXPECT_EQ(cree_Tsf(*chart, X0, X0, V), (ints{2, 5}));
    // Once step 1 is left, the guarded t2 cannot fire again from it.
    EXPECT_EQ(cree_Tsf(*chart, X0, {3}, V), (ints{5}));
    EXPECT_EQ(cree_Tcnf(*chart, X0, {}, V), (ints{3}));
    // Step 0 certainly not entered: t0 and t1 are blocked.
    EXPECT_EQ(cree_Tcnf(*chart, X0, {RE(0)}, V), (ints{0, 1, 3}));
    EXPECT_EQ(cree_Tprimk(*chart, {2, 5}, {0, 1, 3}), (ints{2, 5}));
    // A guarded transition fired already is out; an unguarded one is not.
    EXPECT_EQ(cree_Tk(*chart, {2, 5}, {2}, {0, 1, 3}, {FE(0), FE(3)}, {RE(0)}), ints{5});
    EXPECT_EQ(cree_Tk(*chart, {2, 5}, {5}, {0, 1, 3}, {FE(0), FE(3)}, {RE(0)}), (ints{2, 5}));
    EXPECT_EQ(cree_Tk(*chart, {2, 5}, {5}, {0, 1, 3}, {FE(0)}, {RE(0)}), (ints{5}));
    // Nothing enabled reads an input: the last undecided one that does is chosen.
    EXPECT_TRUE(help_Tpf(*chart, X0, {}, {}, {3}, {}, V) == expr(*chart, "b"));
    EXPECT_TRUE(help_Tpf(*chart, X0, {}, {}, {3, 4, 6}, {}, V) == expr(*chart, "a"));
    EXPECT_TRUE(help_Tpf(*chart, X0, {}, {}, {1, 3}, {4, 6}, V) == chart->man()->Bdd_zero());
}

TEST_P(TransitionSets, StepsEnteredDuringTheReaction)
{
    auto chart = bdd_form(sets_chart);
    ASSERT_TRUE(chart);
    valuateur V(*chart);
    V.vrai(chart->man()->Index_var_by_name("b"));
    // Step 1 entered: the guarded t2 still does not count.
    EXPECT_EQ(cree_Tpf(*chart, {0}, {RE(1)}, V), (ints{0, 5}));
    // Step 3 entered: t4 (now true) counts, unguarded.
    EXPECT_EQ(cree_Tpf(*chart, {0}, {RE(3)}, V), (ints{0, 4, 5}));
    // A guarded transition from a step entered during the reaction is blocked.
    EXPECT_EQ(cree_Tcnf(*chart, {0}, {}, V), (ints{2, 3}));
}

TEST_P(TransitionSets, RivalsKeepEachOtherWaiting)
{
    // t0 and t1 leave step 0; t2 leaves step 1 and shares it with t3.
    auto chart = bdd_form(gt("\"a\": bool", "", "IS: 1 0 0\nIS: 2 0 100\nNS: 3 0 200",
                             "1 0 50 FR: (0) TO: (2) : \"1\",\n2 0 50 FR: (0) TO: (2) : \"1\",\n"
                             "3 0 150 FR: (1) TO: (2) : \"1\",\n4 0 150 FR: (1,0) TO: (2) : \"a\""));
    ASSERT_TRUE(chart);
    // t3 shares steps with all: until it is decided, nobody fires.
    EXPECT_EQ(cree_Tprimk(*chart, {0, 1, 2}, {}), ints{});
    EXPECT_EQ(cree_Tprimk(*chart, {0, 1, 2}, {3}), (ints{0, 1, 2}));
    // t1 waits for t0, which is neither certainly fireable nor blocked.
    EXPECT_EQ(cree_Tprimk(*chart, {1, 2}, {3}), ints{2});
    // Removal runs to a fixed point: t3 goes in the first pass, t2 (its rival) in the second.
    EXPECT_EQ(cree_Tprimk(*chart, {2, 3}, {}), ints{});
    EXPECT_EQ(cree_Tprimk(*chart, {}, {0, 1, 2, 3}), ints{});
}

TEST_P(TransitionSets, InputLiteralToSplitOn)
{
    struct Case {
        const char* receptivity;
        const char* literal;
    } cases[] = {
        {"not b", "not b"},
        {"a", "a"},
        {"not a and b", "a"},
        {"b or X1 and a", "a"},
        {"RE2 and not b", "not b"},
        {"RE2 or X1", "0"},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "", "IS: 1 0 0\nNS: 2 0 100",
                                 std::string("1 0 50 FR: (0) TO: (1) : \"") + c.receptivity + "\""));
        ASSERT_TRUE(chart);
        valuateur V(*chart);
        EXPECT_TRUE(help_Tpf(*chart, {0}, {}, {}, {}, {}, V) == expr(*chart, c.literal)) << c.receptivity;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Valuation, testing::Values(bdd_engine::literal, bdd_engine::fast), engine_name);

INSTANTIATE_TEST_SUITE_P(Engines, TransitionSets, testing::Values(bdd_engine::literal, bdd_engine::fast), engine_name);
