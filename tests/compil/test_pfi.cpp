// The symbolic stability search on small charts, its trace, and a comparison
// with a concrete evolution of random charts for every input valuation.
#include "compil_test_charts.h"
#include "concrete_reaction.h"
#include "kelm_test_util.h"
#include "search_test_helpers.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace compil_test;

namespace {

using ints = std::set<int>;

struct search {
    int result = -1;
    std::list<trans_instantanee> evolutions;
    ints culprits;
    std::string trace;
};

search run(tpen_BDD_fichier& chart, const ints& X0, bool explain = false)
{
    search s;
    std::ostringstream trace;
    s.result = PFI_symbolique(chart, X0, {}, {}, &s.evolutions, &s.culprits, explain, trace);
    s.trace = trace.str();
    return s;
}

struct expected_evolution {
    ints final;
    std::string cond;
};

void expect_evolutions(tpen_BDD_fichier& chart, const ints& X0, const search& s,
                       const std::vector<expected_evolution>& expected, const std::string& label)
{
    ASSERT_EQ(s.evolutions.size(), expected.size()) << label;
    auto e = s.evolutions.begin();
    for (const expected_evolution& x : expected) {
        EXPECT_EQ(e->initial, X0) << label;
        EXPECT_EQ(e->final, x.final) << label;
        EXPECT_TRUE(e->cond == expr(chart, x.cond)) << label << ": " << chart.bddtoString(e->cond, 0, "", "");
        EXPECT_EQ(e->chart, &chart);
        ++e;
    }
}

const std::string no_input;
const std::string input_a = "\"a\": bool";


// Every case under both engines: the literal search and the fast one.
class StabilitySearch : public under_each_engine {
};
} // namespace

TEST_P(StabilitySearch, ReactionsThatConclude)
{
    struct Case {
        const char* name;
        std::string inputs, steps, transitions;
        ints X0;
        std::vector<expected_evolution> evolutions;
        bool step_mode;
    } cases[] = {
        {"a step without downstream transition", no_input, "IS: 1 0 0", "", {0}, {{{0}, "1"}}, false},
        // The case not a is studied first, a is queued.
        {"s to u on a", input_a, "IS: 1 0 0\nNS: 2 0 100", "5 0 50 FR: (0) TO: (1) : \"a\"", {0},
         {{{0}, "not a"}, {{1}, "a"}}, false},
        // From u, t is not blocked yet when nothing else reads a: the search still splits on a.
        {"u after s to u on a", input_a, "IS: 1 0 0\nNS: 2 0 100", "5 0 50 FR: (0) TO: (1) : \"a\"", {1},
         {{{1}, "not a"}, {{1}, "a"}}, false},
        {"guarded cycle", no_input, "IS: 1 0 0\nNS: 2 0 100",
         "1 0 50 FR: (0) TO: (1) : \":1\",\n2 0 150 FR: (1) TO: (0) : \"=1:\"", {0}, {{{1}, "1"}}, false},
        {"cycle in step mode", no_input, "IS: 1 0 0\nNS: 2 0 100",
         "1 0 50 FR: (0) TO: (1) : \"1\",\n2 0 150 FR: (1) TO: (0) : \"1\"", {0}, {{{1}, "1"}}, true},
        // Two levels in one reaction: s to u to v when a.
        {"two levels", input_a, "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 200",
         "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (2) : \"1\"", {0}, {{{0}, "not a"}, {{2}, "a"}},
         false},
        // Xs reads the situation at the start of the reaction.
        {"activity read at the start", input_a, "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 200",
         "1 0 50 FR: (0) TO: (1) : \"1\",\n2 0 150 FR: (1) TO: (2) : \"X2\"", {0}, {{{1}, "1"}}, false},
        // A parallel divergence and its synchronisation in one reaction.
        {"divergence and convergence", input_a, "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 100\nNS: 4 0 200",
         "1 0 50 FR: (0) TO: (1,2) : \"a\",\n2 0 150 FR: (1,2) TO: (3) : \"1\"", {0},
         {{{0}, "not a"}, {{3}, "a"}}, false},
        // Under not a, the split makes t1 certain: its events are drawn before
        // the case can be found stable.
        {"alternatives into one step", input_a, "IS: 1 0 0\nNS: 2 0 100\nIS: 3 0 200",
         "1 0 50 FR: (2) TO: (1) : \"not a\",\n2 0 150 FR: (1) TO: (0) : \"1\",\n3 0 250 FR: (2) TO: (1) : \":a\"",
         {0, 2}, {{{0}, "not a"}, {{0}, "a"}}, false},
        // A receptivity of two inputs splits on its top variable first.
        {"split on the top variable", "\"a\": bool\n\"b\": bool", "IS: 1 0 0\nNS: 2 0 100",
         "1 0 50 FR: (0) TO: (1) : \"a and b\"", {0}, {{{0}, "not a"}, {{0}, "a and not b"}, {{1}, "a and b"}},
         false},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(gt(c.inputs, "", c.steps, c.transitions));
        ASSERT_TRUE(chart) << c.name;
        if (c.step_mode)
            chart->force_garde_transitions();
        search s = run(*chart, c.X0);
        EXPECT_EQ(s.result, PFI_STABLE) << c.name;
        EXPECT_EQ(s.culprits, ints{}) << c.name;
        expect_evolutions(*chart, c.X0, s, c.evolutions, c.name);
    }
}

TEST_P(StabilitySearch, AssertionsRestrictTheCases)
{
    auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "", "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 100",
                             "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 50 FR: (0) TO: (2) : \"b\"",
                             "\"not a or not b\""));
    ASSERT_TRUE(chart);
    search s = run(*chart, {0});
    EXPECT_EQ(s.result, PFI_STABLE);
    // The last enabled transition (on b) gives the first split; under b the
    // assertion becomes the cube not a, which blocks the transition on a.
    expect_evolutions(*chart, {0}, s, {{{0}, "not b and not a"}, {{2}, "b"}, {{1}, "not b and a"}}, "assertion");
}

TEST_P(StabilitySearch, ReactionsThatFail)
{
    struct Case {
        const char* name;
        std::string inputs, steps, transitions;
        ints X0;
        int result;
        ints culprits;
        std::vector<expected_evolution> before;
    } cases[] = {
        {"unguarded cycle", no_input, "IS: 1 0 0\nNS: 2 0 100",
         "1 0 50 FR: (0) TO: (1) : \"1\",\n2 0 150 FR: (1) TO: (0) : \"1\"", {0}, PFI_CYCLE, {0}, {}},
        // The case not a concludes first; the case a cycles, ending the search.
        {"cycle under a", input_a, "IS: 1 0 0\nNS: 2 0 100",
         "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (0) : \"1\"", {0}, PFI_CYCLE, {0}, {{{0}, "not a"}}},
        // The split on a queues the case a, which would conclude; the case not
        // a fails first and the queued case is dropped.
        {"failure drops the queued cases", input_a, "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 100",
         "7 0 50 FR: (0) TO: (2) : \"not a and RE3\",\n8 0 50 FR: (0) TO: (1) : \"a\"", {0}, PFI_INDETERMINISME,
         {0}, {}},
        // The split on b makes the self-loop certain under b; it then fires
        // again and again.
        {"self-loop", "\"a\": bool\n\"b\": bool", "IS: 1 0 0\nNS: 2 0 100",
         "1 0 50 FR: (0) TO: (0) : \"b and X1\",\n2 0 150 FR: (0) TO: (0) : \"not b or X3\"", {0}, PFI_CYCLE, {0},
         {}},
        // A receptivity on the activation of the step it activates cannot be decided.
        {"causality", no_input, "IS: 1 0 0\nNS: 2 0 100", "7 0 50 FR: (0) TO: (1) : \"RE2\"", {0},
         PFI_INDETERMINISME, {0}, {}},
        // Under a, t8 cannot be decided, and t7 waits for the deactivation of
        // the step it enters, which t8 decides.
        {"causality after a split", input_a, "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 100",
         "7 0 50 FR: (0) TO: (1) : \"a\",\n8 0 50 FR: (1) TO: (2) : \"not FE2\"", {0}, PFI_INDETERMINISME,
         {0, 1}, {{{0}, "not a"}}},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(gt(c.inputs, "", c.steps, c.transitions));
        ASSERT_TRUE(chart) << c.name;
        search s = run(*chart, c.X0);
        EXPECT_EQ(s.result, c.result) << c.name;
        EXPECT_EQ(s.culprits, c.culprits) << c.name;
        expect_evolutions(*chart, c.X0, s, c.before, c.name);
    }
}

// Inputs that the assertions forbid never come: a case that fails only on
// them is dropped, one that fails on a condition only partly forbidden is
// searched again from the start for the allowed part, one cube at a time; a
// failure on allowed inputs still ends the search.
TEST_P(StabilitySearch, FailuresOnInputsTheAssertionsForbid)
{
    const std::string inputs = "\"a\": bool\n\"b\": bool\n\"c\": bool\n\"d\": bool\n\"e\": bool\n\"f\": bool";
    const std::string steps = "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 200";
    const std::string loop = "7 0 50 FR: (0) TO: (1) : \"a\",\n8 0 150 FR: (1) TO: (0) : \"b\"";
    struct Case {
        const char* name;
        std::string transitions, assertions;
        int result;
        ints culprits;
        std::vector<expected_evolution> evolutions;
        std::string trace;
    } cases[] = {
        // Under a the residual assertion is no cube, so b stays open: the
        // case a and b cycles, on inputs that the assertions forbid.
        {"cycle on forbidden inputs", loop, "\"not (a and b)\", \"not (c and d)\"", PFI_STABLE, {},
         {{{0}, "not a and not b"}, {{1}, "a and not b"}, {{0}, "not a and b"}},
         "CYCLE !!!\n\n CONCLUSION FINALE :\ncas exclu par l'assertion generale ==> abandonne\n"},
        // Without assertion t7 reads its own step's activation; under e or f it
        // fires whatever that is.
        {"undeterminism on partly forbidden inputs", "7 0 50 FR: (0) TO: (1) : \"RE2 or e or f\"", "\"e or f\"",
         PFI_STABLE, {}, {{{1}, "e"}, {{1}, "not e and f"}},
         "cas en partie exclu par l'assertion generale ==> repris depuis le depart\npour : e\npour : not e and f\n"},
        // The case a and b is partly allowed (c false): searched again, it
        // cycles on allowed inputs.
        {"cycle on allowed inputs", loop, "\"not (a and c)\", \"not (c and d)\"", PFI_CYCLE, {0},
         {{{0}, "not a and not b"}, {{1}, "a and not b"}, {{0}, "not a and b"}}, "CYCLE !!!\n\n CONCLUSION FINALE :\nPFI_symbolique termine\n"},
        // Under not e and f, t7 still reads its own step's activation.
        {"undeterminism on allowed inputs", "7 0 50 FR: (0) TO: (1) : \"RE2 or e\"", "\"e or f\"",
         PFI_INDETERMINISME, {0}, {{{1}, "e"}}, "Tcf={} soit {}\nPFI_symbolique termine\n"},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(gt(inputs, "", steps, c.transitions, c.assertions));
        ASSERT_TRUE(chart) << c.name;
        search s = run(*chart, {0}, true);
        EXPECT_EQ(s.result, c.result) << c.name;
        EXPECT_EQ(s.culprits, c.culprits) << c.name;
        expect_evolutions(*chart, {0}, s, c.evolutions, c.name);
        EXPECT_NE(s.trace.find(c.trace), std::string::npos) << c.name << "\n" << s.trace;
        // The trace changes nothing: the same search without it.
        search quiet = run(*chart, {0});
        EXPECT_EQ(quiet.result, s.result) << c.name;
        expect_evolutions(*chart, {0}, quiet, c.evolutions, c.name);
    }
}

// The failing case of a search as the failure line tells it: its inputs,
// allowed by the assertions, and the levels fired up to the fault; under
// those inputs the concrete evolution fails as well.
TEST_P(StabilitySearch, WhereASearchFails)
{
    const std::string inputs = "\"a\": bool\n\"b\": bool\n\"c\": bool\n\"d\": bool\n\"e\": bool\n\"f\": bool";
    const std::string steps = "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 200";
    const std::string fixture = kelm_test::read_file(
        kelm_test::source_path("tests/compil/charts/equational_assertion_loop.gt"));
    struct Case {
        const char* name;
        std::string chart;
        ints X0;
        int result;
        ints culprits;
        std::string cond;
        std::vector<ints> levels;
    } cases[] = {
        {"cycle", gt(inputs, "", steps, "7 0 50 FR: (0) TO: (1) : \"a\",\n8 0 150 FR: (1) TO: (0) : \"b\"",
                     "\"not (a and c)\", \"not (c and d)\""),
         {0}, PFI_CYCLE, {0}, "a and b and not c", {{0}, {0, 1}}},
        {"undeterminism", gt(inputs, "", steps, "7 0 50 FR: (0) TO: (1) : \"RE2 or e\"", "\"e or f\""), {0},
         PFI_INDETERMINISME, {0}, "not e and f", {}},
        // Only the inputs under which the transition stays open: not e.
        {"undeterminism on part of the case", gt(inputs, "", steps, "7 0 50 FR: (0) TO: (1) : \"RE2 or e\""),
         {0}, PFI_INDETERMINISME, {0}, "not e", {}},
        {"two levels before the cycle", fixture, {2, 3}, PFI_CYCLE, {2}, "start and not a and b and c",
         {{2}, {3}, {0, 2}}},
        {"no failure", gt(inputs, "", steps, "7 0 50 FR: (0) TO: (1) : \"a\""), {0}, PFI_STABLE, {}, "", {}},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(c.chart);
        ASSERT_TRUE(chart) << c.name;
        const tpe_lieu_echec where = PFI_localise_echec(*chart, c.X0);
        EXPECT_EQ(where.resultat, c.result) << c.name;
        EXPECT_EQ(where.culprits, c.culprits) << c.name;
        EXPECT_EQ(where.niveaux, c.levels) << c.name;
        if (c.result == PFI_STABLE)
            continue;
        EXPECT_TRUE(where.cond == expr(*chart, c.cond)) << c.name << ": " << chart->bddtoString(where.cond, 0, "", "");
        // The search itself fails the same way.
        search s = run(*chart, c.X0);
        EXPECT_EQ(s.result, c.result) << c.name;
        EXPECT_EQ(s.culprits, c.culprits) << c.name;
        if (c.result != PFI_CYCLE)
            continue;
        // One path of the condition, every input it leaves free at 0.
        bddpp_manager* m = chart->man();
        std::vector<int> values(chart->nombre_variables(), 2);
        m->Bdd_to_literals(m->Bdd_satisfy(where.cond), values.data());
        for (const std::set<int>* free : {&chart->ens_conditions_externes(), &chart->ens_evenements_externes()})
            for (int v : *free)
                if (values[v] == 2)
                    values[v] = 0;
        EXPECT_TRUE(m->Bdd_is_one_tautologic(m->Bdd_eval(chart->bdd_assertion_generale(), values.data()))) << c.name;
        std::vector<bdd> receptivities;
        for (int t = 0; t < chart->chart().nbr_transitions(); ++t)
            receptivities.push_back(chart->bdd_receptivite_transition(t));
        ints X;
        EXPECT_FALSE(concrete_reaction(*chart, receptivities, c.X0, values, X)) << c.name;
    }
}

TEST_P(StabilitySearch, StepLeftAndEnteredInOneReactionStaysActive)
{
    // Steps 0 and 1 start active. t1 (1 -> 0) fires as soon as the deactivation
    // of step 0 is known; the guarded t0 (0 -> 2) waits until that of step 2 is
    // known, a level later, and t2 then leaves step 2 on b. Step 0, entered by
    // t1 and left by t0 afterwards, stays active.
    auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "", "IS: 1 0 0\nIS: 2 0 100\nNS: 3 0 200\nNS: 4 0 300",
                             "1 0 50 FR: (0) TO: (2) : \":a\",\n2 0 50 FR: (1) TO: (0) : \"1\",\n"
                             "3 0 250 FR: (2) TO: (3) : \"b\""));
    ASSERT_TRUE(chart);
    search s = run(*chart, {0, 1}, true);
    EXPECT_EQ(s.result, PFI_STABLE);
    expect_evolutions(*chart, {0, 1}, s, {{{0}, "not a"}, {{0, 2}, "a and not b"}, {{0, 3}, "a and b"}},
                      "left and entered");
    // t1 fires a level before t0 in the case a.
    EXPECT_NE(s.trace.find("Tk={1} soit {t2}\npre-conclusion: xi={0} soit {X1}\n"), std::string::npos);
    EXPECT_NE(s.trace.find("Tk={0} soit {t1}\npre-conclusion: xi={0,2} soit {X1,X3}\n"), std::string::npos);
}

TEST_P(StabilitySearch, ImpulseOutputsOfEveryStepEnteredOnTheWay)
{
    // Step 2 is entered and left in the same reaction when a holds; its impulse
    // output is still emitted, its continuous output is not an impulse.
    auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "\"lamp\": bool\n\"pulse\": event\n\"tick\": event",
                             "IS: 1 0 0\nAction:\n2 \"P\" : \"1\"\nEndAction:\n"
                             "NS: 2 0 100\nAction:\n0 \"N\" : \"1\"\n1 \"P\" : \"b\"\n1 \"P\" : \"X1\"\nEndAction:\n"
                             "NS: 3 0 200\nAction:\n2 \"P\" : \"not b\"\nEndAction:",
                             "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (2) : \"1\""));
    ASSERT_TRUE(chart);
    search s = run(*chart, {0});
    ASSERT_EQ(s.result, PFI_STABLE);
    expect_evolutions(*chart, {0}, s, {{{0}, "not a"}, {{2}, "a"}}, "impulses");
    const std::vector<bdd>& quiet = s.evolutions.front().actions;
    ASSERT_EQ(quiet.size(), 3u);
    for (const bdd& action : quiet)
        EXPECT_TRUE(action == chart->man()->Bdd_zero());
    const std::vector<bdd>& moving = s.evolutions.back().actions;
    ASSERT_EQ(moving.size(), 3u);
    EXPECT_TRUE(moving[0] == chart->man()->Bdd_zero());
    EXPECT_TRUE(moving[1] == expr(*chart, "b or X1"));
    EXPECT_TRUE(moving[2] == expr(*chart, "not b"));
    std::ostringstream text;
    text << s.evolutions.back();
    EXPECT_EQ(text.str(), "[ initial: {0}, final:{2}, cond: a cond actions : "
                          "act: 1--> bdd: b or not b and X1 act: 2--> bdd: not b ]\n");
}

TEST_P(StabilitySearch, TraceOfTheSearchFromStepS)
{
    auto chart = bdd_form(gt(input_a, "", "IS: 1 0 0\nNS: 2 0 100", "5 0 50 FR: (0) TO: (1) : \"a\""));
    ASSERT_TRUE(chart);
    search s = run(*chart, {0}, true);
    EXPECT_EQ(s.trace, kelm_test::read_file(kelm_test::source_path("tests/golden/compil/pfi_s_a_u.trace")));
    // Without explain nothing is written.
    EXPECT_EQ(run(*chart, {0}).trace, "");
}

TEST_P(StabilitySearch, TraceOfFailures)
{
    struct Case {
        std::string transitions;
        std::string tail;
    } cases[] = {
        {"1 0 50 FR: (0) TO: (1) : \"1\",\n2 0 150 FR: (1) TO: (0) : \"1\"",
         "intersection de Tk et de Tcf non vide ==> CYCLE !!!\n\n CONCLUSION FINALE :\nPFI_symbolique termine\n"},
        {"7 0 50 FR: (0) TO: (1) : \"RE2\"",
         "\n CONCLUSION FINALE :\nNON PARTITION sur les ensembles Tcnf et Tcf\nTcnf={} soit {}\nTcf={} soit {}\n"
         "PFI_symbolique termine\n"},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(gt(no_input, "", "IS: 1 0 0\nNS: 2 0 100", c.transitions));
        ASSERT_TRUE(chart);
        search s = run(*chart, {0}, true);
        ASSERT_GE(s.trace.size(), c.tail.size());
        EXPECT_EQ(s.trace.substr(s.trace.size() - c.tail.size()), c.tail);
    }
}

TEST_P(StabilitySearch, EvolutionRecords)
{
    auto chart = bdd_form(gt(input_a, "\"o\": event\n\"p\": bool", "IS: 1 0 0", ""));
    ASSERT_TRUE(chart);
    bddpp_manager* m = chart->man();
    const bdd actions[] = {expr(*chart, "a"), m->Bdd_zero()};
    trans_instantanee e({0}, {0, 1}, actions, expr(*chart, "not a"), chart.get());
    trans_instantanee copy = e;
    trans_instantanee assigned;
    assigned = e;
    for (const trans_instantanee* x : {&e, &copy, &assigned}) {
        std::ostringstream text;
        text << *x;
        EXPECT_EQ(text.str(), "[ initial: {0}, final:{0,1}, cond: not a cond actions : act: 0--> bdd: a ]\n");
    }
    std::ostringstream empty;
    empty << trans_instantanee();
    EXPECT_EQ(empty.str(), "[ initial: {}, final:{}, cond:  cond actions : ]\n");
}

TEST_P(StabilitySearch, PendingCasesAreFirstInFirstOut)
{
    auto chart = bdd_form(gt(input_a, "", "IS: 1 0 0", ""));
    ASSERT_TRUE(chart);
    tpe_contexte queue;
    valuateur V(*chart);
    for (int i = 0; i < 3; ++i) {
        valuateur W = V;
        W.contraint_contexte(i == 1 ? expr(*chart, "a") : chart->man()->Bdd_one());
        queue.push({i}, {i + 10}, {i + 20}, {i + 30}, {i + 40}, W);
    }
    for (int i = 0; i < 3; ++i) {
        ints X, Ecp, Eca, Tcf, Tcnf;
        valuateur W(*chart);
        queue.pop(X, Ecp, Eca, Tcf, Tcnf, W);
        EXPECT_EQ(X, ints{i});
        EXPECT_EQ(Ecp, ints{i + 10});
        EXPECT_EQ(Eca, ints{i + 20});
        EXPECT_EQ(Tcf, ints{i + 30});
        EXPECT_EQ(Tcnf, ints{i + 40});
        EXPECT_TRUE(W.contraintes_evol() == (i == 1 ? expr(*chart, "a") : chart->man()->Bdd_one()));
    }
    EXPECT_TRUE(queue.empty());
}

// Random charts with receptivities over two inputs and the step activities,
// without interpreted parallelism: the conditions of the evolutions partition the inputs, and under each
// valuation the stable situation is the one a concrete evolution reaches.
TEST_P(StabilitySearch, AgreesWithAConcreteEvolution)
{
    std::mt19937 random(2024);
    const char* literals[] = {"a", "not a", "b", "not b", "X1", "not X2", "X3", "1"};
    int compared = 0;
    for (int round = 0; round < 1000; ++round) {
        const int steps = 2 + random() % 3;
        const int transitions = 1 + random() % 4;
        std::string step_text;
        for (int s = 0; s < steps; ++s)
            step_text += (s == 0 || random() % 4 == 0 ? "IS: " : "NS: ") + std::to_string(s + 1) + " 0 " +
                         std::to_string(100 * s) + "\n";
        std::string transition_text;
        for (int t = 0; t < transitions; ++t) {
            std::string receptivity = literals[random() % 8];
            if (random() % 2)
                receptivity += std::string(random() % 2 ? " and " : " or ") + literals[random() % 8];
            if (random() % 5 == 0)
                receptivity = ":" + receptivity;
            transition_text += (t ? ",\n" : "") + std::to_string(t + 1) + " 0 " + std::to_string(50 + 100 * t) +
                               " FR: (" + std::to_string(random() % steps) + ") TO: (" +
                               std::to_string(random() % steps) + ") : \"" + receptivity + "\"";
        }
        auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "", step_text, transition_text));
        ASSERT_TRUE(chart);
        // The compiler refuses such charts before any search.
        if (!chart->check_interpreted_parallelism().empty())
            continue;
        bddpp_manager* m = chart->man();
        ints X0;
        lis_Xtheta(*chart, X0);
        search s = run(*chart, X0);
        const std::string label = step_text + transition_text;
        if (s.result == PFI_INDETERMINISME) {
            EXPECT_TRUE(inactive_cycle(*chart, X0)) << label;
            continue;
        }
        std::vector<bdd> receptivities;
        for (int t = 0; t < chart->chart().nbr_transitions(); ++t)
            receptivities.push_back(chart->bdd_receptivite_transition(t));

        bool concrete_cycle = false;
        for (int valuation = 0; valuation < 4; ++valuation) {
            std::vector<int> values(chart->nombre_variables(), 2);
            values[m->Index_var_by_name("a")] = valuation & 1;
            values[m->Index_var_by_name("b")] = valuation >> 1 & 1;
            ints X;
            if (!concrete_reaction(*chart, receptivities, X0, values, X)) {
                concrete_cycle = true;
                continue;
            }
            if (s.result != PFI_STABLE)
                continue;
            int matching = 0;
            for (const trans_instantanee& e : s.evolutions) {
                if (!m->Bdd_is_one_tautologic(m->Bdd_eval(e.cond, values.data())))
                    continue;
                ++matching;
                EXPECT_EQ(e.final, X) << label << "valuation " << valuation;
            }
            EXPECT_EQ(matching, 1) << label << "valuation " << valuation;
            ++compared;
        }
        EXPECT_EQ(s.result == PFI_CYCLE, concrete_cycle) << label;
    }
    EXPECT_GT(compared, 500);
}

INSTANTIATE_TEST_SUITE_P(Engines, StabilitySearch, testing::Values(bdd_engine::literal, bdd_engine::fast), engine_name);
