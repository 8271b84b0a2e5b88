// The equational compilation: declarations, initial values, the equations of
// each step, transition and action, the traces, the order in which nodes are
// created, and random charts against a direct evaluation of the semantics.
#include "targets/target_writing.h"
#include "compil/compil_test_charts.h"
#include "compil/equational_reference.h"
#include "equations/equation_fixture.h"
#include "kelm_compil_equational.h"
#include "trace_modes.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace compil_test;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// The chart stays owned next to the automaton compiled from it, so later checks such as the
// reference run on random charts can still read it; the unknown action names and the captured log,
// stdout and stderr let tests check traces and complaints.
struct compiled {
    std::unique_ptr<tpen_BDD_fichier> chart;
    std::unique_ptr<b_automaton> automaton;
    noms_inconnus_actions unknown;
    std::string log, out, err;
};

// Moves the chart into the result before compiling, so the automaton is built from the copy that
// the result keeps. With show and explain at their default of zero the compilation is expected to
// print nothing. Stdout and stderr are captured only around the generating call, so output from
// the parsing in bdd_form is not caught.
compiled compile(std::unique_ptr<tpen_BDD_fichier> chart, int show = 0, int explain = 0)
{
    compiled c;
    c.chart = std::move(chart);
    std::ostringstream log;
    trace_options traces;
    traces.show = show;
    traces.explain = explain;
    CaptureStdout();
    CaptureStderr();
    // The unknown-names list is filled through the pointer, so each action name that does not
    // resolve ends up in the result.
    c.automaton.reset(genere_systeme_equationnel(*c.chart, log, &c.unknown, traces));
    c.out = GetCapturedStdout();
    c.err = GetCapturedStderr();
    c.log = log.str();
    return c;
}

// Shorthand for tests that start from gt text; bdd_form does the parsing.
compiled compile(const std::string& gt_text)
{
    return compile(bdd_form(gt_text));
}

// A function over the variables of the equation automaton.
bdd expected(const b_automaton& automaton, const std::string& text)
{
    // Parsing with the automaton's own manager makes names resolve to the automaton's variables. A
    // parse error or an unknown name fails the test, so a misspelt expected formula cannot quietly
    // become another function.
    int error = 0;
    bdd f = automaton.manager_associe()->Parse_expression(text, &error);
    EXPECT_EQ(error, 0) << text;
    EXPECT_TRUE(automaton.manager_associe()->Parse_unknown_names().empty()) << text;
    return f;
}

bdd definition(const b_automaton& automaton, const std::string& name)
{
    // A name with no equation fails the test and yields an empty bdd, so the comparison fails
    // instead of dereferencing null.
    const Bddexpression* e = automaton.wood_associee()->exp_by_name(name);
    EXPECT_NE(e, nullptr) << name;
    return e ? e->getBddExp() : bdd();
}

std::string text(const b_automaton& automaton, const bdd& f)
{
    // Prints the function as a sum of products; it is used only in failure messages.
    return automaton.manager_associe()->Print_sop_to_String(" or ", " and ", "not ", "", f, 2);
}

struct equation {
    std::string name;
    std::string definition;
};

// Checks only the equations listed; the comparison is bdd equality, so what counts is the function
// and not how the formula is written.
void expect_equations(const b_automaton& automaton, const std::vector<equation>& equations, const std::string& label)
{
    for (const equation& e : equations) {
        const bdd f = definition(automaton, e.name);
        EXPECT_TRUE(f == expected(automaton, e.definition))
            << label << ": " << e.name << " = " << text(automaton, f) << ", expected " << e.definition;
    }
}

const std::string inputs_ab = "\"a\": bool\n\"b\": bool";
// Step 1 is initial and step 2 is not; transitions name steps by their index in this list, so FR:
// (0) TO: (1) means step 1 to step 2.
const std::string two_steps = "IS: 1 0 0\nNS: 2 0 100";

} // namespace

TEST(EquationalCompilation, DeclarationsAndInitialValues)
{
    // Steps 5 and 9 are initial and step 7 is not; the transition goes from list index 0 to 1,
    // which is step 5 to step 7.
    compiled c = compile(gt("\"a\": bool\n\"e\": event", "\"o\": bool\n\"p\": event",
                            "IS: 5 0 0\nNS: 7 0 100\nIS: 9 0 200", "1 0 50 FR: (0) TO: (1) : \"a\""));
    const b_automaton& b = *c.automaton;
    EXPECT_EQ(b.state_names(), (std::vector<String>{"X5", "X7", "X9"}));
    EXPECT_EQ(b.next_names(), (std::vector<String>{"X5next", "X7next", "X9next"}));
    // Every input whatever its type; no _pre_ variable.
    EXPECT_EQ(b.input_names(), (std::vector<String>{"a", "e"}));
    EXPECT_EQ(b.output_names(), (std::vector<String>{"o", "p"}));
    std::vector<String> locals;
    for (const char* n : {"5", "7", "9"})
        for (const String& local : {"X" + String(n) + "_Reset", "X" + String(n) + "_Set", "RE" + String(n),
                                    "FE" + String(n), "ZX" + String(n), "RTL" + String(n)})
            locals.push_back(local);
    EXPECT_EQ(b.local_names(), locals);

    // Variables in the order of the lists.
    bddpp_manager* m = b.manager_associe();
    // 3 registers, 3 next-state variables, 2 inputs, 2 outputs, and 6 locals for each of the 3
    // steps: 3 + 3 + 2 + 2 + 18 = 28.
    ASSERT_EQ(m->Nb_vars(), 3 + 3 + 2 + 2 + 18);
    std::vector<String> order = {"X5", "X7", "X9", "X5next", "X7next", "X9next", "a", "e", "o", "p"};
    order.insert(order.end(), locals.begin(), locals.end());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(m->Name_var_by_index(static_cast<long>(i)), order[i]);

    // Initial values follow register order: X5 and X9 come from IS lines and start at 1, X7 from
    // an NS line starts at 0.
    EXPECT_EQ(b.initial_value(0), 1);
    EXPECT_EQ(b.initial_value(1), 0);
    EXPECT_EQ(b.initial_value(2), 1);
    EXPECT_TRUE(m->Bdd_is_one_tautologic(b.get_assertion()));
    EXPECT_TRUE(m->Bdd_is_one_tautologic(b.get_invariant()));

    // One equation per output, then seven per step; none for registers or inputs.
    EXPECT_EQ(b.wood_associee()->exp_number(), 2 + 3 * 7);
    // Registers and inputs are free variables, so their slots in the expression table stay null.
    for (const char* free_variable : {"X5", "X7", "X9", "a", "e"})
        EXPECT_EQ(b.wood_associee()->Exp_table()[m->Index_var_by_name(free_variable)], nullptr) << free_variable;
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(c.log, "");
    EXPECT_EQ(c.out, "");
}

TEST(EquationalCompilation, RegisterOfAStepWithoutTransition)
{
    compiled c = compile(gt("", "", "IS: 1 0 0", ""));
    // The expected formulas are stated over the Set and Reset locals rather than their zero
    // values. In the register formula reset outranks set for an inactive step, but an active step
    // that is both set and reset stays active: X1 = 1, Set = 1, Reset = 1 gives X1next = 1.
    expect_equations(*c.automaton,
                     {{"X1next", "X1 and X1_Set or X1 and not X1_Reset or not X1_Reset and X1_Set"},
                      {"ZX1", "X1 and X1_Set or X1 and not X1_Reset or not X1_Reset and X1_Set"},
                      {"RTL1", "X1 or X1_Set"},
                      {"RE1", "X1_Reset and X1_Set or not X1 and X1_Set"},
                      {"FE1", "X1 and X1_Reset or X1_Reset and X1_Set"},
                      {"X1_Reset", "0"},
                      {"X1_Set", "0"}},
                     "one step");
    // With neither set nor reset the register keeps its value and nothing moves.
    const auto trace = eq_fixture::simulate(*c.automaton, std::vector<std::map<String, int>>(3));
    // Three reactions with no inputs; since Set and Reset are 0, X1next reduces to X1 and the step
    // stays active.
    for (const eq_fixture::trace_line& line : trace)
        EXPECT_EQ(line.registers.at("X1"), 1);
    // With X1 = 1 and Set = Reset = 0: RTL1 = X1 or X1_Set = 1, ZX1 = 1, RE1 = 0 and FE1 = 0.
    const std::map<String, int> values = eq_fixture::react(*c.automaton, {{"X1", 1}}, {});
    EXPECT_EQ(values.at("RTL1"), 1);
    EXPECT_EQ(values.at("ZX1"), 1);
    EXPECT_EQ(values.at("RE1"), 0);
    EXPECT_EQ(values.at("FE1"), 0);
}

TEST(EquationalCompilation, FiringConditionsFeedResetAndSet)
{
    // A receptivity ending in ':' is guarded and reads the register X1; without the colon it reads
    // RTL1, which is also true when step 1 is being set in the same reaction. "=1" leaves RTL1
    // alone; an empty FR list sets step 2 on b alone and resets nothing. The assertion "not a or
    // b" is folded into the condition, giving a and b and X1.
    struct Case {
        const char* label;
        std::string steps;
        std::string transitions;
        std::string assertions;
        std::vector<equation> equations;
    } cases[] = {
        {"guarded", two_steps, "1 0 50 FR: (0) TO: (1) : \"a:\"", "",
         {{"X1_Reset", "a and X1"}, {"X2_Set", "a and X1"}, {"X1_Set", "0"}, {"X2_Reset", "0"}}},
        {"unguarded", two_steps, "1 0 50 FR: (0) TO: (1) : \"a\"", "",
         {{"X1_Reset", "a and RTL1"}, {"X2_Set", "a and RTL1"}, {"X1_Set", "0"}}},
        {"always true", two_steps, "1 0 50 FR: (0) TO: (1) : \"=1\"", "", {{"X2_Set", "RTL1"}}},
        {"no upstream step", two_steps, "1 0 50 FR:  TO: (1) : \"b\"", "",
         {{"X2_Set", "b"}, {"X1_Reset", "0"}, {"X2_Reset", "0"}}},
        {"assertion folded in", two_steps, "1 0 50 FR: (0) TO: (1) : \"a:b\"", "\"not a or b\",\n\"a or b\"",
         {{"X1_Reset", "a and b and X1"}, {"X2_Set", "a and b and X1"}}},
        {"two transitions into one step", "IS: 1 0 0\nNS: 2 0 100\nIS: 3 0 200",
         "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (2) TO: (1) : \"b:\"", "",
         {{"X2_Set", "a and RTL1 or b and X3"}, {"X1_Reset", "a and RTL1"}, {"X3_Reset", "b and X3"}}},
        {"convergence and divergence", "IS: 1 0 0\nIS: 2 0 100\nNS: 3 0 200\nNS: 4 0 300",
         "1 0 50 FR: (0,1) TO: (2,3) : \"a\"", "",
         {{"X1_Reset", "a and RTL1 and RTL2"},
          {"X2_Reset", "a and RTL1 and RTL2"},
          {"X3_Set", "a and RTL1 and RTL2"},
          {"X4_Set", "a and RTL1 and RTL2"}}},
        {"step variables in a receptivity", two_steps, "1 0 50 FR: (0) TO: (1) : \"X2 or RE1:not a\"", "",
         {{"X1_Reset", "(X2 or RE1) and not a and X1"}}},
    };
    // Every case declares inputs a and b; the equations a case does not list are not checked.
    for (const Case& c : cases) {
        compiled r = compile(gt(inputs_ab, "", c.steps, c.transitions, c.assertions));
        expect_equations(*r.automaton, c.equations, c.label);
        EXPECT_EQ(r.err, "") << c.label;
    }
}

TEST(EquationalCompilation, StepModeGuardsEveryTransition)
{
    // A chain of always-true transitions: a reaction runs it to its end
    // unless every transition is guarded.
    const std::string chain = gt("", "", "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 200",
                                 "1 0 50 FR: (0) TO: (1) : \"=1\",\n2 0 150 FR: (1) TO: (2) : \"=1\"");
    // Without guarding, X2_Set is RTL1 and both always-true transitions fire in the first
    // reaction, so X3 is already 1. With guarding, X2_Set is X1: the first reaction reaches step 2
    // only, and X3 becomes 1 in the second.
    struct Case {
        bool step;
        std::string x2_set;
        std::vector<int> x3_trace;
    } cases[] = {{false, "RTL1", {1, 1, 1}}, {true, "X1", {0, 1, 1}}};
    for (const Case& c : cases) {
        // A fresh form is built for each case because force_garde_transitions changes the form it
        // is called on.
        std::unique_ptr<tpen_BDD_fichier> form = bdd_form(chain);
        if (c.step)
            form->force_garde_transitions();
        compiled r = compile(std::move(form));
        expect_equations(*r.automaton, {{"X2_Set", c.x2_set}}, c.step ? "step" : "no step");
        std::ostringstream log;
        // make_sortable has to return 1 here before the simulation runs.
        ASSERT_EQ(r.automaton->make_sortable(0, 0, log), 1);
        const auto trace = eq_fixture::simulate(*r.automaton, std::vector<std::map<String, int>>(3));
        std::vector<int> x3;
        // The recorded registers are the values after each reaction, which is why the unguarded
        // chain shows X3 = 1 from the first line on.
        for (const eq_fixture::trace_line& line : trace)
            x3.push_back(line.registers.at("X3"));
        EXPECT_EQ(x3, c.x3_trace) << (c.step ? "step" : "no step");
    }
}

namespace {

// Steps 1 (initial) and 2, 1 -> 2 on a; step 2 carries the given actions.
std::unique_ptr<tpen_BDD_fichier> chart_with_actions(const std::list<tpen_action>& actions)
{
    // The chart is built from its parts rather than from text; output indices are 0 for o, 1 for p
    // and 2 for q, and step 2 carries the actions.
    const String name = "m";
    const std::list<gt_declaration_variables> inputs = {{"bool", "a"}, {"bool", "b"}};
    const std::list<gt_declaration_variables> outputs = {{"bool", "o"}, {"event", "p"}, {"bool", "q"}};
    auto chart = std::make_unique<tpen_fichier>(&name, &inputs, &outputs);
    const std::list<tpen_etape> steps = {tpen_etape(ETAPE_IS, 1, 0, 0, nullptr),
                                         tpen_etape(ETAPE_NS, 2, 0, 100, &actions)};
    chart->parse_etapes(&steps);
    const std::list<tpe_transition> transitions = {tpe_transition(1, 0, 50, {0}, {1}, "a")};
    chart->parse_body(&transitions, nullptr, nullptr);
    return std::make_unique<tpen_BDD_fichier>(std::move(chart));
}

} // namespace

// N and the other while-active qualifiers (D, L) are gated by ZX2; S, R and P act on activation
// and are gated by RE2. Two actions on one output are ORed, and outputs with no action get 0.
// Conditions may name the equation signals themselves.
TEST(EquationalCompilation, ActionsFeedTheOutputs)
{
    struct Case {
        const char* label;
        std::list<tpen_action> actions;
        std::vector<equation> equations;
    } cases[] = {
        {"N while active", {{0, ACTION_N, "b"}}, {{"o", "b and ZX2"}, {"p", "0"}, {"q", "0"}}},
        {"S on activation", {{0, ACTION_S, "b"}}, {{"o", "b and RE2"}}},
        {"R on activation", {{0, ACTION_R, "1"}}, {{"o", "RE2"}}},
        {"P on activation", {{1, ACTION_P, "not a"}}, {{"p", "not a and RE2"}, {"o", "0"}}},
        {"other qualifiers while active", {{0, ACTION_D, "1"}, {1, ACTION_L, "a"}}, {{"o", "ZX2"}, {"p", "a and ZX2"}}},
        {"both kinds on one output", {{2, ACTION_N, "a"}, {2, ACTION_P, "b"}}, {{"q", "a and ZX2 or b and RE2"}}},
        {"conditions on the equation signals", {{0, ACTION_N, "X1 and X2_Set or RTL1"}},
         {{"o", "(X1 and X2_Set or RTL1) and ZX2"}}},
    };
    for (const Case& c : cases) {
        compiled r = compile(chart_with_actions(c.actions));
        expect_equations(*r.automaton, c.equations, c.label);
        EXPECT_EQ(r.err, "") << c.label;
        EXPECT_TRUE(r.unknown.empty()) << c.label;
    }
}

// o gets 0 from the unparsable "a and" and 0 from the unknown a_pre_. Indices 7 and -1 are out of
// range and produce the two complaints. zz reads as 0, so "zz or b" becomes b.
TEST(EquationalCompilation, FaultyActionsDoNotStopTheCompilation)
{
    compiled r = compile(chart_with_actions({{0, ACTION_N, "a and"},
                                             {7, ACTION_N, "1"},
                                             {-1, ACTION_N, "1"},
                                             {1, ACTION_P, "zz or b"},
                                             {0, ACTION_N, "a_pre_"},
                                             {2, ACTION_N, "zz or b"},
                                             {2, ACTION_N, "zz or b"}}));
    // A condition that does not parse contributes 0; outputs out of range are
    // ignored with the query's complaint; unknown names read as 0.
    expect_equations(*r.automaton, {{"o", "0"}, {"p", "b and RE2"}, {"q", "b and ZX2"}}, "faulty");
    // The parse error and the two range complaints are printed in the order of the actions.
    EXPECT_EQ(r.err, "syntax error\nPARSING ERROR about expression: \"a and\"\n"
                     "PROBLEME DANS L'UTILISATION DE 'nom_output()':\nIDENT HORS LIMITE\n"
                     "PROBLEME DANS L'UTILISATION DE 'nom_output()':\nIDENT HORS LIMITE\n");
    // a_pre_ is a variable of the chart, not of the equations.
    EXPECT_EQ(r.unknown, (noms_inconnus_actions{{"zz", "zz or b"}, {"a_pre_", "a_pre_"}}));
}

TEST(EquationalCompilation, PreVariableOfAReceptivityIsAppendedToTheManager)
{
    // Unlike in an action, a_pre_ in a receptivity is accepted: it becomes a new variable rather
    // than an unknown name.
    compiled r = compile(gt(inputs_ab, "", two_steps, "1 0 50 FR: (0) TO: (1) : \"a_pre_ and not a:\""));
    bddpp_manager* m = r.automaton->manager_associe();
    // 2 registers, 2 next, 2 inputs, no outputs and 6 locals for each of 2 steps: 18 variables
    // declared before a_pre_.
    const int declared = 2 + 2 + 2 + 0 + 12;
    ASSERT_EQ(m->Nb_vars(), declared + 1);
    EXPECT_EQ(m->Name_var_by_index(declared), "a_pre_");
    // The wood grows along with the manager, but a_pre_ is not counted among the locals.
    EXPECT_EQ(r.automaton->wood_associee()->Nb_vars(), declared + 1);
    expect_equations(*r.automaton, {{"X2_Set", "a_pre_ and not a and X1"}}, "pre");
    EXPECT_EQ(r.automaton->nb_locals(), 12);
    EXPECT_EQ(r.err, "");
}

TEST(EquationalCompilation, TracesUnderShowAndExplain)
{
    const std::string text = gt(inputs_ab, "", two_steps, "1 0 50 FR: (0) TO: (1) : \"a\"");
    compiled quiet = compile(bdd_form(text));
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.log, "");

    // show writes its progress lines to stdout, never to the log.
    compiled shown = compile(bdd_form(text), 1, 0);
    EXPECT_EQ(shown.out, "Definition des equations de comportements locaux:\n   operation terminee ...\n");
    EXPECT_EQ(shown.log, "");

    // explain writes to the log instead: a heading and then the printed wood, which writes and as
    // '*'.
    compiled explained = compile(bdd_form(text), 0, 1);
    EXPECT_EQ(explained.out, "");
    std::ostringstream wood;
    wood << *explained.automaton->wood_associee();
    EXPECT_EQ(explained.log,
              "Definition of equations of local behavior model:\nfinding wood:\n" + wood.str() + "\n");
    EXPECT_NE(wood.str().find("<X2_Set> [type:0]X2_Set = a * RTL1"), std::string::npos) << wood.str();
}

// Equal total bdd sizes and identical text from every target writer show that the compiler and the
// fixture create the same nodes in the same order.
TEST(EquationalCompilation, NodesAreCreatedInTheOrderOfTheTables)
{
    // The fixture builds the same automata by hand from the tables, one
    // connective per statement: the node networks must match id for id.
    struct Case {
        const char* module;
        std::string chart;
        eq_fixture::chart_def fixture;
    } cases[] = {
        {"deux",
         "Name: deux\nInput:\n\"a\": bool\n\"b\": bool\nEndInput:\nOutput:\n\"o\": bool\n\"p\": event\n"
         "EndOutput:\nStep:\nIS: 1 0 0\nNS: 2 0 100\nAction:\n0 \"N\" : \"1\"\n1 \"P\" : \"b\"\nEndAction:\n"
         "EndStep:\nTransition:\n1 0 50 FR: (0) TO: (1) : \"a:\",\n2 0 150 FR: (1) TO: (0) : \"b\"\n"
         "EndTransition:\nLink:\nEndLinkTable:\nAssertion:\nEndAssertion:\n",
         eq_fixture::two_step_chart()},
        {"boucle",
         "Name: boucle\nInput:\n\"a\": bool\nEndInput:\nOutput:\n\"o\": bool\nEndOutput:\nStep:\nIS: 1 0 0\n"
         "NS: 2 0 100\nAction:\n0 \"N\" : \"1\"\nEndAction:\nEndStep:\nTransition:\n"
         "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (0) : \"not a\"\n"
         "EndTransition:\nLink:\nEndLinkTable:\nAssertion:\nEndAssertion:\n",
         eq_fixture::loop_chart()},
    };
    // The P action of the two-step chart is the fixture's S: both act on activation.
    using writer = std::function<void(const b_automaton&, std::ostream&)>;
    // The C writer takes a second stream that is discarded here; only the first is compared.
    const std::vector<writer> writers = {
        [](const b_automaton& b, std::ostream& out) {
            std::ostringstream h;
            put_target(b, "m", target_id::c, {&out, &h}, {1});
        },
        [](const b_automaton& b, std::ostream& out) { put_target(b, "m", target_id::vhdl, out, {}); },
        [](const b_automaton& b, std::ostream& out) { put_target(b, "m", target_id::blif, out, {}); },
        [](const b_automaton& b, std::ostream& out) { put_target(b, "m", target_id::ino, out, {}); },
        [](const b_automaton& b, std::ostream& out) { put_target(b, "m", target_id::lustre, out, {2}); },
    };
    for (const Case& c : cases) {
        compiled r = compile(c.chart);
        // The fixture's construction messages on stderr are captured and dropped.
        CaptureStderr();
        std::unique_ptr<b_automaton> fixture = eq_fixture::build(c.fixture);
        GetCapturedStderr();
        EXPECT_EQ(r.automaton->manager_associe()->Bdd_total_size(), fixture->manager_associe()->Bdd_total_size())
            << c.module;
        std::ostringstream log;
        CaptureStderr();
        // Both automata must be sortable before the writers run; stderr from sorting is dropped.
        ASSERT_EQ(r.automaton->make_sortable(0, 0, log), 1);
        ASSERT_EQ(fixture->make_sortable(0, 0, log), 1);
        GetCapturedStderr();
        for (const writer& write : writers) {
            std::ostringstream mine, theirs;
            CaptureStdout();
            CaptureStderr();
            write(*r.automaton, mine);
            write(*fixture, theirs);
            GetCapturedStdout();
            GetCapturedStderr();
            EXPECT_EQ(mine.str(), theirs.str()) << c.module;
        }
    }
}

// For 100 seeds, a random chart is run for 24 reactions over inputs a, b and c. Charts that cannot
// be sorted are only counted. For the others, each reaction of the reference must be determined
// and must match the simulation in outputs and registers.
TEST(EquationalCompilation, RandomChartsAgreeWithTheDirectEvaluation)
{
    int sortable = 0;
    int unstable = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        const std::string text = eq_reference::random_chart(seed);
        compiled r = compile(text);
        std::ostringstream log;
        CaptureStderr();
        const int ok = r.automaton->make_sortable(0, 0, log);
        GetCapturedStderr();
        // The seed drives both the chart and its inputs, so any failure can be reproduced from the
        // printed seed and text.
        const auto inputs = eq_fixture::input_sequence({"a", "b", "c"}, 24, seed);
        const std::vector<eq_reference::reaction> reference = eq_reference::run(*r.chart, inputs);
        if (!ok) {
            ++unstable;
            continue;
        }
        ++sortable;
        const std::vector<eq_fixture::trace_line> trace = eq_fixture::simulate(*r.automaton, inputs);
        for (size_t k = 0; k < trace.size(); ++k) {
            ASSERT_TRUE(reference[k].determined) << "seed " << seed << " reaction " << k << "\n" << text;
            ASSERT_EQ(trace[k].outputs, reference[k].outputs) << "seed " << seed << " reaction " << k << "\n" << text;
            ASSERT_EQ(trace[k].registers, reference[k].registers)
                << "seed " << seed << " reaction " << k << "\n" << text;
        }
    }
    // Both kinds occur, so that neither branch goes untested.
    EXPECT_GE(sortable, 30);
    // Requires at least 30 sortable charts and at least one unsortable chart among the 100.
    EXPECT_GE(unstable, 1);
}
