// The interpreter of IEC 60848's evolution rules against traces written by
// hand from the standard (charts/iec/README.md: the situation and the
// continuous outputs after each reaction of each chart's .run file), and on
// small charts where one rule decides the answer.
#include "compil_test_charts.h"
#include "iec_reference.h"
#include "kelm_run.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace compil_test;

namespace {

using ints = std::set<int>;

// The step names of X, as "{0,10}".
std::string names(const tpen_BDD_fichier& chart, const ints& X)
{
    std::string text;
    for (int s : X)
        text += (text.empty() ? "" : ",") + chart.chart().nom_etape(s);
    return "{" + text + "}";
}

// The steps named in a list of names separated by blanks.
ints steps_named(const tpen_BDD_fichier& chart, const std::string& list)
{
    ints X;
    std::istringstream in(list);
    for (std::string name; in >> name;) {
        bool known = false;
        for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
            if (chart.chart().nom_etape(s) == name) {
                X.insert(s);
                known = true;
            }
        EXPECT_TRUE(known) << "no step " << name;
    }
    return X;
}

// The outputs at 1 in declaration order, as "o=1 p=1", or "-" for none.
std::string emitted(const tpen_BDD_fichier& chart, const std::vector<int>& outputs)
{
    std::string text;
    for (int o = 0; o < chart.chart().nbr_outputs(); ++o)
        if (outputs[o])
            text += (text.empty() ? "" : " ") + chart.chart().nom_output(o) + "=1";
    return text.empty() ? "-" : text;
}

// Every declared input with its value, as "e=1 b=0".
std::string inputs_text(const tpen_BDD_fichier& chart, const run_reaction& r)
{
    std::string text;
    for (int k = 0; k < chart.chart().nbr_inputs(); ++k)
        text += (k ? " " : "") + chart.chart().nom_input(k) + "=" + std::to_string(r.inputs[k]);
    return text;
}

// The literal array of a reaction's inputs, every other variable free.
std::vector<int> valuation(const tpen_BDD_fichier& chart, const run_reaction& r)
{
    std::vector<int> values(chart.nombre_variables(), 2);
    for (int k = 0; k < chart.chart().nbr_inputs(); ++k)
        values[chart.man()->Index_var_by_name(chart.chart().nom_input(k))] = r.inputs[k];
    return values;
}

std::vector<run_reaction> read_reactions(const tpen_BDD_fichier& chart, const std::string& text)
{
    std::istringstream in(text);
    std::vector<run_reaction> reactions;
    EXPECT_EQ(lis_reactions(chart.chart(), in, reactions), "") << text;
    return reactions;
}

} // namespace

// Each reaction of each .run file, from the initial situation, against the
// chart's table in charts/iec/README.md, transcribed below with the inputs as
// the table lists them (to catch a .run file edited apart from it).
TEST(IecReference, ReproducerTraces)
{
    struct Row {
        const char* inputs;
        const char* situation;
        const char* outputs;
    };
    struct Trace {
        const char* chart;
        std::vector<Row> rows;
    };
    const Trace traces[] = {
        // One occurrence of e clears one transition of the chain 0 -e-> 1 -e-> 2.
        {"c10_event",
         {{"e=0 b=0", "{0}", "-"},
          {"e=1 b=1", "{1}", "-"},
          {"e=1 b=1", "{3}", "o=1"},
          {"e=0 b=0", "{3}", "o=1"},
          {"e=1 b=0", "{0}", "-"},
          {"e=1 b=0", "{1}", "-"},
          {"e=0 b=0", "{1}", "-"}}},
        // The toggle 0 -e-> 1 -e-> 0 moves once per occurrence.
        {"toggle_ev",
         {{"e=0", "{0}", "-"},
          {"e=1", "{1}", "o=1"},
          {"e=0", "{1}", "o=1"},
          {"e=1", "{0}", "-"},
          {"e=1", "{1}", "o=1"}}},
        // Two partial grafcets coupled by X1 and not X1 follow in the same reaction.
        {"c12_xn",
         {{"a=0 b=0", "{0,10}", "-"},
          {"a=1 b=0", "{1,11}", "o=1"},
          {"a=0 b=0", "{1,11}", "o=1"},
          {"a=0 b=1", "{0,10}", "-"},
          {"a=1 b=1", "{1,11}", "o=1"}}},
        // Step 1, deactivated and activated in one round, stays active.
        {"c08b_actwins",
         {{"s=0 a=0 r=0", "{0}", "-"},
          {"s=1 a=0 r=0", "{1,3,4}", "o1=1"},
          {"s=0 a=1 r=0", "{1,2}", "o1=1"},
          {"s=0 a=0 r=1", "{0}", "-"},
          {"s=1 a=1 r=0", "{1,2}", "o1=1"},
          {"s=0 a=0 r=1", "{0}", "-"}}},
        // Step 1 left by t1 and entered again by t2: active, with its pulse p.
        {"c09c_reenter_level",
         {{"s=0 a=0 b=0 r=0", "{0}", "-"},
          {"s=1 a=0 b=0 r=0", "{1,4}", "o=1 p=1"},
          {"s=0 a=1 b=1 r=0", "{1}", "o=1 p=1"},
          {"s=0 a=0 b=0 r=0", "{1}", "o=1"},
          {"s=0 a=0 b=0 r=1", "{0}", "-"},
          {"s=1 a=1 b=1 r=0", "{1}", "o=1 p=1"},
          {"s=0 a=0 b=0 r=1", "{0}", "-"}}},
    };
    for (const Trace& trace : traces) {
        const std::string base = kelm_test::source_path(std::string("tests/compil/charts/iec/") + trace.chart);
        auto chart = bdd_form(kelm_test::read_file(base + ".gt"));
        ASSERT_TRUE(chart) << trace.chart;
        const std::vector<run_reaction> reactions = read_reactions(*chart, kelm_test::read_file(base + ".run"));
        ASSERT_EQ(reactions.size(), trace.rows.size()) << trace.chart;
        ints X;
        lis_Xtheta(*chart, X);
        for (size_t r = 0; r < reactions.size(); ++r) {
            const Row& row = trace.rows[r];
            const std::string where = std::string(trace.chart) + " reaction " + std::to_string(r + 1);
            ASSERT_EQ(inputs_text(*chart, reactions[r]), row.inputs) << where;
            const std::vector<int> values = valuation(*chart, reactions[r]);
            const iec_evolution evolution = iec_reaction(*chart, X, values);
            ASSERT_TRUE(evolution.stable) << where;
            EXPECT_EQ(names(*chart, evolution.X), row.situation) << where;
            EXPECT_EQ(emitted(*chart, iec_outputs(*chart, X, evolution, values)), row.outputs) << where;
            X = evolution.X;
        }
    }
}

// One reaction of a small chart (inputs a, b: bool, e: event; outputs o:
// bool, p, q: event) where one rule decides the answer: the stable situation
// or "cycle", the number of rounds that clear, the steps entered and the
// outputs.
TEST(IecReference, RulesOnSmallCharts)
{
    struct Step {
        std::string head;
        std::string actions;
    };
    struct Case {
        const char* rule;
        std::vector<Step> steps;
        std::vector<std::string> transitions;
        const char* from;
        const char* inputs;
        const char* situation;
        int rounds;
        const char* entered;
        const char* outputs;
    };
    const std::string P = "1 \"P\" : \"1\"";
    const Case cases[] = {
        // Events: taken into account in the first round only.
        {"one occurrence clears one transition of a chain",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"NS: 2", ""}},
         {"FR: (0) TO: (1) : \"e\"", "FR: (1) TO: (2) : \"e\""},
         "0", "e=1", "{1}", 1, "{1}", "-"},
        {"a level crosses the same chain",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"NS: 2", ""}},
         {"FR: (0) TO: (1) : \"a\"", "FR: (1) TO: (2) : \"a\""},
         "0", "a=1", "{2}", 2, "{1,2}", "-"},
        {"an event present at the start is spent when its transition becomes enabled",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"NS: 2", ""}},
         {"FR: (0) TO: (1) : \"a\"", "FR: (1) TO: (2) : \"e\""},
         "0", "a=1 e=1", "{1}", 1, "{1}", "-"},
        {"a spent event reads 0, so its negation holds from the second round",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"NS: 2", ""}},
         {"FR: (0) TO: (1) : \"e\"", "FR: (1) TO: (2) : \"not e\""},
         "0", "e=1", "{2}", 2, "{1,2}", "-"},
        {"a source transition on an event clears once",
         {{"IS: 0", ""}, {"NS: 1", ""}},
         {"FR: TO: (1) : \"e\""},
         "0", "e=1", "{0,1}", 1, "{1}", "-"},
        // X<step> of the situation of the round.
        {"not X0 holds in the round after the one that leaves 0",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"IS: 10", ""}, {"NS: 11", ""}},
         {"FR: (0) TO: (1) : \"a\"", "FR: (2) TO: (3) : \"not X0\""},
         "0 10", "a=1", "{1,11}", 2, "{1,11}", "-"},
        {"X0 holds in the round that leaves 0",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"IS: 10", ""}, {"NS: 11", ""}},
         {"FR: (0) TO: (1) : \"a\"", "FR: (2) TO: (3) : \"X0\""},
         "0 10", "a=1", "{1,11}", 1, "{1,11}", "-"},
        // Cleared together; activation wins over deactivation.
        {"a self-loop on an event keeps its step without a new activation",
         {{"IS: 0", "0 \"N\" : \"1\"\n" + P}},
         {"FR: (0) TO: (0) : \"e\""},
         "0", "e=1", "{0}", 1, "{}", "o=1"},
        {"a step left by one transition and entered by another in one round stays",
         {{"IS: 0", ""}, {"IS: 1", P}, {"NS: 2", ""}},
         {"FR: (0) TO: (1) : \"e\"", "FR: (1) TO: (2) : \"e\""},
         "0 1", "e=1", "{1,2}", 1, "{2}", "-"},
        // Re-entry and transient steps.
        {"a step left and entered again is active and pulses again; a transient step pulses only",
         {{"IS: 0", P}, {"NS: 1", "0 \"N\" : \"1\"\n2 \"P\" : \"1\""}},
         {"FR: (0) TO: (1) : \"e\"", "FR: (1) TO: (0) : \"b\""},
         "0", "e=1 b=1", "{0}", 2, "{0,1}", "p=1 q=1"},
        {"a pulse reads the situation of its activation, a continuous action the stable one",
         {{"IS: 0", ""}, {"NS: 1", "0 \"N\" : \"X10\"\n1 \"P\" : \"X10\""}, {"IS: 10", ""}, {"NS: 11", ""}},
         {"FR: (0) TO: (1) : \"a\"", "FR: (2) TO: (3) : \"X1\""},
         "0 10", "a=1", "{1,11}", 2, "{1,11}", "p=1"},
        {"an action condition reads the event of the reaction",
         {{"IS: 0", ""}, {"NS: 1", "0 \"N\" : \"e\"\n1 \"P\" : \"e\""}},
         {"FR: (0) TO: (1) : \"e\""},
         "0", "e=1", "{1}", 1, "{1}", "o=1 p=1"},
        // Guarded transitions: the first round only.
        {"a guarded transition does not clear after the first round",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"IS: 10", ""}, {"NS: 11", ""}},
         {"FR: (0) TO: (1) : \"a\"", "FR: (2) TO: (3) : \"X1 :\""},
         "0 10", "a=1", "{1,10}", 1, "{1}", "-"},
        {"a loop of guarded transitions on levels is stable",
         {{"IS: 0", ""}, {"NS: 1", ""}},
         {"FR: (0) TO: (1) : \"a :\"", "FR: (1) TO: (0) : \"b :\""},
         "0", "a=1 b=1", "{1}", 1, "{1}", "-"},
        // Instability: rounds that never end on levels.
        {"a loop on levels cycles",
         {{"IS: 0", ""}, {"NS: 1", ""}},
         {"FR: (0) TO: (1) : \"a\"", "FR: (1) TO: (0) : \"b\""},
         "0", "a=1 b=1", "cycle", -1, "", ""},
        {"a loop on an event and a level ends after one turn",
         {{"IS: 0", ""}, {"NS: 1", ""}},
         {"FR: (0) TO: (1) : \"e\"", "FR: (1) TO: (0) : \"b\""},
         "0", "e=1 b=1", "{0}", 2, "{0,1}", "-"},
        {"a self-loop on a level cycles",
         {{"IS: 0", ""}},
         {"FR: (0) TO: (0) : \"a\""},
         "0", "a=1", "cycle", -1, "", ""},
        {"a source transition on a level cycles",
         {{"IS: 0", ""}, {"NS: 1", ""}},
         {"FR: TO: (1) : \"a\""},
         "0", "a=1", "cycle", -1, "", ""},
        {"a loop of three steps cycles",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"NS: 2", ""}},
         {"FR: (0) TO: (1) : \"a\"", "FR: (1) TO: (2) : \"a\"", "FR: (2) TO: (0) : \"a\""},
         "0", "a=1", "cycle", -1, "", ""},
        {"a loop through parallel branches cycles",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"NS: 2", ""}},
         {"FR: (0) TO: (1,2) : \"a\"", "FR: (1,2) TO: (0) : \"b\""},
         "0", "a=1 b=1", "cycle", -1, "", ""},
        {"a cycle entered after a transient start is found",
         {{"IS: 0", ""}, {"NS: 1", ""}, {"NS: 2", ""}},
         {"FR: (0) TO: (1) : \"e\"", "FR: (1) TO: (2) : \"a\"", "FR: (2) TO: (1) : \"b\""},
         "0", "e=1 a=1 b=1", "cycle", -1, "", ""},
    };
    for (const Case& c : cases) {
        std::string steps, transitions;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            steps += c.steps[k].head + " 0 " + std::to_string(100 * k) + "\n";
            if (!c.steps[k].actions.empty())
                steps += "Action:\n" + c.steps[k].actions + "\nEndAction:\n";
        }
        for (size_t t = 0; t < c.transitions.size(); ++t)
            transitions += (t ? ",\n" : "") + std::to_string(t) + " 200 " + std::to_string(100 * t) + " " +
                           c.transitions[t];
        auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool\n\"e\": event", "\"o\": bool\n\"p\": event\n\"q\": event",
                                 steps, transitions));
        ASSERT_TRUE(chart) << c.rule;
        const std::vector<run_reaction> reactions = read_reactions(*chart, c.inputs);
        ASSERT_EQ(reactions.size(), 1u) << c.rule;
        const ints X0 = steps_named(*chart, c.from);
        const std::vector<int> values = valuation(*chart, reactions[0]);
        const iec_evolution evolution = iec_reaction(*chart, X0, values);
        EXPECT_EQ(evolution.stable ? names(*chart, evolution.X) : "cycle", c.situation) << c.rule;
        if (!evolution.stable)
            continue;
        EXPECT_EQ(static_cast<int>(evolution.rounds.size()), c.rounds) << c.rule;
        EXPECT_EQ(names(*chart, evolution.entered), c.entered) << c.rule;
        EXPECT_EQ(emitted(*chart, iec_outputs(*chart, X0, evolution, values)), c.outputs) << c.rule;
    }
}

// The lift of the examples, at the top (step 11, up) when a call comes: the
// guarded transition takes it to 10 in the first round, and the call, already
// spent, does not send it on to 12 as kelm's own rules do.
TEST(IecReference, LiftStaysAtRestAfterArriving)
{
    auto chart = bdd_form(kelm_test::read_file(kelm_test::source_path("examples/lift.gt")));
    ASSERT_TRUE(chart);
    const std::vector<run_reaction> reactions = read_reactions(*chart, "call=1 up=1 down=0");
    ASSERT_EQ(reactions.size(), 1u);
    const ints X0 = steps_named(*chart, "11");
    const std::vector<int> values = valuation(*chart, reactions[0]);
    const iec_evolution evolution = iec_reaction(*chart, X0, values);
    ASSERT_TRUE(evolution.stable);
    EXPECT_EQ(names(*chart, evolution.X), "{10}");
    EXPECT_EQ(emitted(*chart, iec_outputs(*chart, X0, evolution, values)), "-");
}
