// The equation automaton: declarations, marking of the kept equations,
// ordering with loop breaking, and the log dump.
#include "b_automaton.h"
#include "fatal_error_util.h"
#include "equations/equation_fixture.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace eq_fixture;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Builds the chart and orders its equations with both trace flags off. Stderr is captured and
// dropped because breaking a loop prints one line per created copy. The result must be 1 for every
// fixture, the looping one included.
std::unique_ptr<b_automaton> sorted(const chart_def& chart)
{
    CaptureStderr();
    std::unique_ptr<b_automaton> automaton = build(chart);
    std::ostringstream log;
    const int ok = automaton->make_sortable(0, 0, log);
    GetCapturedStderr();
    EXPECT_EQ(ok, 1);
    return automaton;
}

} // namespace

TEST(b_autom_dec, VariablesFollowTheDeclarationOrder)
{
    // The manager numbers the variables by joining the five lists in order: states, next states,
    // inputs, outputs, locals. So 2 + 2 + 1 + 2 + 1 gives indices 0 to 7.
    b_autom_dec dec({"X1", "X2"}, {"X1next", "X2next"}, {"a"}, {"o", "p"}, {"l"});
    bddpp_manager* manager = dec.manager_associe();
    const char* names[] = {"X1", "X2", "X1next", "X2next", "a", "o", "p", "l"};
    ASSERT_EQ(manager->Nb_vars(), 8);
    for (long i = 0; i < 8; i++)
        EXPECT_EQ(manager->Name_var_by_index(i), names[i]);
    // The wood sees every declared variable but holds no equation until one is built on it.
    EXPECT_EQ(dec.wood_associee()->Nb_vars(), 8);
    EXPECT_EQ(dec.wood_associee()->exp_number(), 0);
}

// The state and next-state lists pair one to one, so a length mismatch is fatal. The expected
// message is a regular expression, hence the escaped parentheses.
TEST(b_autom_dec, UnequalStateAndNextListsEndTheRun)
{
    kelm_test::expect_fatal([&] { b_autom_dec({"X1", "X2"}, {"X1next"}, {}, {}, {}); },
                "Parameters error in b_autom_dec::b_autom_dec\\(lists\\)");
}

TEST(b_automaton, KeepsTheNextStateAndOutputEquations)
{
    b_autom_dec dec({"X1"}, {"X1next"}, {"a"}, {"o", "q"}, {"l"});
    bddpp_manager* manager = dec.manager_associe();
    const int initial[] = {7};
    // The last two arguments are the assertion and the invariant, as the dump's closing sections
    // show.
    b_automaton automaton(&dec, initial, manager->Bdd_one(), manager->Bdd_one());
    Bddexpressionwood* wood = automaton.wood_associee();
    for (const char* name : {"X1next", "o", "l"})
        new Bddexpression(name, wood, manager->Bdd_var_by_name(name), manager->Bdd_var_by_name("a"));
    // Built before its equations, the automaton marks nothing itself.
    for (const char* name : {"X1next", "o", "l"})
        EXPECT_EQ(wood->exp_by_name(name)->getUsertype(), 0) << name;
    // Only next-state and output equations get usertype 1. The local l stays 0, and q, an output
    // without equation, has nothing to mark.
    automaton.keep_outputs_registers_equations();
    EXPECT_EQ(wood->exp_by_name("X1next")->getUsertype(), 1);
    EXPECT_EQ(wood->exp_by_name("o")->getUsertype(), 1);
    EXPECT_EQ(wood->exp_by_name("l")->getUsertype(), 0);

    // q has no equation: only the outputs line names it; the odd initial
    // value is kept and printed as a number.
    std::ostringstream dump;
    // Each state line reads name:next:initial, and the definitions are numbered in the order the
    // equations were entered.
    dump << automaton;
    EXPECT_EQ(dump.str(),
              "state X1:X1next:7;\n\n"
              "inputs a;\n\n"
              "outputs o, q;\n\n"
              "locals l;\n\n"
              "initial \n"
              "X1' = 7\n\n"
              "definitions\n"
              "0: X1next = a;\n"
              "1: o = a;\n"
              "2: l = a;\n\n"
              "assertion 1;\n\n"
              "invariant 1;\n\n");
}

TEST(b_automaton, LogDumpOfTheTwoStepChart)
{
    // Compared byte for byte with a golden file, so any change to the dump format or to the
    // two-step fixture needs that file regenerated.
    std::unique_ptr<b_automaton> automaton = sorted(two_step_chart());
    std::ostringstream dump;
    dump << *automaton;
    EXPECT_EQ(dump.str(), kelm_test::read_file(kelm_test::source_path("tests/golden/equations/two_step.log")));
}

TEST(b_automaton, EmptyDeclarationsDumpOnlyTheFixedSections)
{
    b_autom_dec dec({}, {}, {}, {}, {});
    bddpp_manager* manager = dec.manager_associe();
    // A null initial array is accepted when there are no states; the zero BDD given as invariant
    // shows as invariant 0.
    b_automaton automaton(&dec, nullptr, manager->Bdd_one(), manager->Bdd_zero());
    std::ostringstream dump;
    dump << automaton;
    // Sections whose lists are empty are left out, while the initial, assertion and invariant
    // headers always appear.
    EXPECT_EQ(dump.str(), "initial \n\nassertion 1;\n\ninvariant 0;\n\n");
    std::ostringstream log;
    EXPECT_EQ(automaton.make_sortable(0, 0, log), 1);
    EXPECT_EQ(automaton.nb_locals(), 0);
}

TEST(b_automaton, MakeSortableTracesOnRequest)
{
    // Built without the sorted helper so that the traces on stdout and in the log can be checked.
    std::unique_ptr<b_automaton> automaton = build(two_step_chart());
    std::ostringstream log;
    CaptureStdout();
    // With both flags set, progress goes to stdout and the sorted wood goes to the log, which must
    // equal a fresh dump of the wood taken after sorting.
    EXPECT_EQ(automaton->make_sortable(1, 1, log), 1);
    EXPECT_EQ(GetCapturedStdout(), "call make_sortable process \n   terminated ...\n");
    std::ostringstream wood;
    wood << *automaton->wood_associee();
    EXPECT_EQ(log.str(), "sorted and expanded wood:\n" + wood.str() + "\n");
    // Without a loop the locals stay those declared.
    EXPECT_EQ(automaton->nb_locals(), 12);

    // A second automaton is needed because the first is already sorted; with both flags off
    // nothing is printed anywhere.
    std::unique_ptr<b_automaton> quiet = build(two_step_chart());
    std::ostringstream quiet_log;
    CaptureStdout();
    quiet->make_sortable(0, 0, quiet_log);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(quiet_log.str(), "");
}

TEST(b_automaton, MakeSortableBreaksACycleOfUnguardedTransitions)
{
    std::unique_ptr<b_automaton> automaton = build(loop_chart());
    Bddexpressionwood* wood = automaton->wood_associee();
    // The level is reset first, as the other tests do before dates are computed anew. The
    // unguarded cycle must show before sorting.
    wood->update_nb_level(0);
    ASSERT_FALSE(wood->loop_detection().empty());
    // Variables created by loop breaking are counted from this value.
    const int vars_before = automaton->manager_associe()->Nb_vars();

    std::ostringstream log;
    CaptureStderr();
    // Stderr is captured because each copy made by the Shannon expansion is announced there.
    ASSERT_EQ(automaton->make_sortable(0, 0, log), 1);
    GetCapturedStderr();
    EXPECT_TRUE(wood->loop_detection().empty());

    // The new variables join the locals in index order.
    bddpp_manager* manager = automaton->manager_associe();
    const int created = manager->Nb_vars() - vars_before;
    EXPECT_GT(created, 0);
    EXPECT_EQ(automaton->nb_locals(), 12 + created);
    // The locals are the 12 declared ones followed by the created variables in manager index
    // order.
    ASSERT_EQ(static_cast<int>(automaton->local_names().size()), 12 + created);
    for (int k = 0; k < created; k++)
        EXPECT_EQ(automaton->local_names()[12 + k], manager->Name_var_by_index(vars_before + k));
    // RTL1_a has the equation-name, underscore, input pattern of Shannon_expand, so the RTL1
    // equation was split on input a.
    EXPECT_NE(std::find(automaton->local_names().begin(), automaton->local_names().end(), "RTL1_a"),
              automaton->local_names().end());

    // Either transition fires within the reaction, so step 2 ends active
    // exactly when a holds.
    const auto inputs = input_sequence({"a"}, 24, 7);
    // The 24 valuations come from seed 7, so a failing index can be replayed.
    const auto trace = simulate(*automaton, inputs);
    for (size_t k = 0; k < trace.size(); k++) {
        EXPECT_EQ(trace[k].registers.at("X2"), inputs[k].at("a")) << k;
        EXPECT_EQ(trace[k].registers.at("X1"), 1 - inputs[k].at("a")) << k;
        EXPECT_EQ(trace[k].outputs.at("o"), inputs[k].at("a")) << k;
    }
}

TEST(b_automaton, MakeSortableFailsOnALoopNoInputBreaks)
{
    chart_def chart = loop_chart();
    // With constant receptivities the loop reads no input, so there is no variable to cut on.
    chart.transitions[0].receptivity = "1";
    chart.transitions[1].receptivity = "1";
    std::unique_ptr<b_automaton> automaton = build(chart);
    const int vars_before = automaton->manager_associe()->Nb_vars();
    std::ostringstream log;
    // Failure returns 0 and leaves the manager's variables untouched.
    EXPECT_EQ(automaton->make_sortable(0, 0, log), 0);
    EXPECT_EQ(automaton->manager_associe()->Nb_vars(), vars_before);
    // The locals stay the 12 declared for the loop chart, since no variable was created.
    EXPECT_EQ(automaton->nb_locals(), 12);
}

// Worked row five: from step 1 with a = b = 1, 1 -> 2 fires on a and 2 -> 1 fires on b in the same
// reaction. X1 ends at 1 and o at 0, while p is 1 because step 2 was activated while b held.
TEST(b_automaton, ChartSemanticsOfTheFixtures)
{
    // The two-step chart, traced by hand: 1 -> 2 on a (guarded), 2 -> 1 on b
    // (unguarded, so within the same reaction as 1 -> 2).
    struct Case {
        // Inputs of the reaction, then the registers and outputs expected after it.
        int a, b;
        int x1, x2, o, p;
    } cases[] = {
        {0, 1, 1, 0, 0, 0}, {1, 0, 0, 1, 1, 0}, {1, 0, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 0},
        {1, 1, 1, 0, 0, 1}, {1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0},
    };
    // Simulation starts from the initial values, with step 1 active.
    std::unique_ptr<b_automaton> automaton = sorted(two_step_chart());
    std::vector<std::map<String, int>> inputs;
    for (const Case& c : cases)
        inputs.push_back({{"a", c.a}, {"b", c.b}});
    const auto trace = simulate(*automaton, inputs);
    for (size_t k = 0; k < trace.size(); k++) {
        EXPECT_EQ(trace[k].registers.at("X1"), cases[k].x1) << k;
        EXPECT_EQ(trace[k].registers.at("X2"), cases[k].x2) << k;
        EXPECT_EQ(trace[k].outputs.at("o"), cases[k].o) << k;
        EXPECT_EQ(trace[k].outputs.at("p"), cases[k].p) << k;
    }
}
