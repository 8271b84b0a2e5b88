// The mapping of a chart into its automaton: conditions rebuilt by variable
// name, inputs, steps and actions, outputs that share a name.
#include "compil_test_charts.h"
#include "kelm_compil_reachable.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace compil_test;

namespace {

// Value of f under the assignment of the named variables given by bits (bit
// i for names[i]); every variable f reads must be named.
int value(bddpp_manager* m, const bdd& f, const std::vector<String>& names, int bits)
{
    std::vector<int> values(m->Nb_vars(), 2);
    for (size_t i = 0; i < names.size(); ++i) {
        const long index = m->Index_var_by_name(names[i]);
        if (index >= 0)
            values[index] = bits >> i & 1;
    }
    const bdd r = m->Bdd_eval(f, values.data());
    EXPECT_TRUE(m->Bdd_is_tautology(r));
    return m->Bdd_is_one_tautologic(r) ? 1 : 0;
}

bdd parse(bddpp_manager* m, const std::string& text)
{
    int error = 0;
    const bdd f = m->Parse_expression(text, &error);
    EXPECT_EQ(error, 0) << text;
    return f;
}

} // namespace

// Random functions rebuilt in a manager whose order is different and that
// holds more variables denote the same function of the names.
TEST(TranslationByName, KeepsTheFunctionOfTheNames)
{
    const std::vector<String> names = {"a", "b", "c", "d"};
    bddpp_manager from, to;
    for (const String& n : names)
        from.New_var_last(n);
    for (const char* n : {"z", "d", "b", "y", "c", "a"})
        to.New_var_last(n);
    std::mt19937 random(7);
    const char* ops[] = {" and ", " or "};
    for (int round = 0; round < 200; ++round) {
        std::string text = "a";
        for (int k = 0; k < 4; ++k)
            text = "(" + text + ")" + ops[random() % 2] + (random() % 2 ? "not " : "") + names[random() % 4];
        const bdd f = parse(&from, text);
        const bdd g = bdd_translation_by_String(&from, f, &to);
        ASSERT_EQ(g.manager_ref(), &to) << text;
        for (int bits = 0; bits < 16; ++bits)
            EXPECT_EQ(value(&to, g, names, bits), value(&from, f, names, bits)) << text << " at " << bits;
    }
}

TEST(TranslationByName, ConstantsEmptyHandlesAndUnknownNames)
{
    bddpp_manager from, to;
    from.New_var_last("a");
    from.New_var_last("RE1");
    to.New_var_last("a");
    EXPECT_TRUE(bdd_translation_by_String(&from, from.Bdd_one(), &to) == to.Bdd_one());
    EXPECT_TRUE(bdd_translation_by_String(&from, from.Bdd_zero(), &to) == to.Bdd_zero());
    EXPECT_EQ(bdd_translation_by_String(&from, bdd(), &to).node(), nullptr);

    struct Case {
        const char* text;
        const char* err;
    } cases[] = {
        {"RE1", "variable RE1not found in new space\n"},
        // Below a known variable: the unknown one ends the translation.
        {"a and not RE1", "variable RE1not found in new space\n"},
        {"not a or RE1", "variable RE1not found in new space\n"},
    };
    for (const Case& c : cases) {
        const bdd f = parse(&from, c.text);
        testing::internal::CaptureStderr();
        const bdd g = bdd_translation_by_String(&from, f, &to);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.text;
        EXPECT_EQ(g.node(), nullptr) << c.text;
    }
}

// (g and H') or (not g and L'), in that order: for a xor b, the node of a and
// not b is made before that of not a and b.
TEST(TranslationByName, BuildsTheThenPartFirst)
{
    bddpp_manager from, to;
    for (bddpp_manager* m : {&from, &to}) {
        m->New_var_last("a");
        m->New_var_last("b");
    }
    const int before = to.Bdd_total_size();
    const bdd g = bdd_translation_by_String(&from, parse(&from, "a and not b or not a and b"), &to);
    EXPECT_EQ(to.Bdd_total_size(), before + 3);
    const bdd a = to.Bdd_var_by_name("a");
    const bdd b = to.Bdd_var_by_name("b");
    EXPECT_EQ(to.Bdd_and(a, to.Bdd_not(b)).global_id(), before);
    EXPECT_EQ(to.Bdd_and(to.Bdd_not(a), b).global_id(), before + 1);
    EXPECT_EQ(g.global_id(), before + 2);
}

TEST(ReachableCompilation, TransitionSetsInMessages)
{
    auto chart = bdd_form(gt("", "", "IS: 1 0 0\nNS: 2 0 100",
                             "7 0 50 FR: (0) TO: (1) : \"1\",\n12 0 150 FR: (1) TO: (0) : \"1\""));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chaine_ens_num_grafcet_trans(*chart, {}), "{}");
    EXPECT_EQ(chaine_ens_num_grafcet_trans(*chart, {1}), "{t12}");
    EXPECT_EQ(chaine_ens_num_grafcet_trans(*chart, {0, 1}), "{t7,t12}");
}

// Inputs: the "bool" ones, then the "event" ones, each in declaration order;
// outputs of one name share the action placed where the name first occurs.
TEST(ReachableCompilation, AutomatonOfTheChart)
{
    auto chart = bdd_form(gt("\"e\": event\n\"a\": bool\n\"f\": event\n\"b\": bool",
                             "\"x\": bool\n\"y\": event\n\"x\": event\n\"z\": bool",
                             "NS: 4 0 0\nIS: 7 0 100\nAction:\n3 \"N\" : \"a and X4\"\n0 \"N\" : \"b\"\n"
                             "1 \"P\" : \"e\"\nEndAction:",
                             ""));
    ASSERT_TRUE(chart);
    std::vector<int> output_to_action;
    std::unique_ptr<FBA> fba = normalise_FBA(*chart, {1}, output_to_action);
    EXPECT_EQ(output_to_action, (std::vector<int>{0, 1, 0, 2}));
    EXPECT_EQ(fba->get_name(), "m");
    const std::vector<std::pair<String, FSM_type_input>> inputs = {
        {"a", boolean}, {"b", boolean}, {"e", pure}, {"f", pure}};
    ASSERT_EQ(fba->get_inputs_number(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(fba->get_input(k), inputs[k].first);
        EXPECT_EQ(fba->get_input_type(k), inputs[k].second);
    }
    ASSERT_EQ(fba->get_state_variables_number(), 2);
    EXPECT_EQ(fba->get_state_variable(0), "4");
    EXPECT_EQ(fba->get_state_variable(1), "7");
    EXPECT_TRUE(fba->variable_initialy_false(0));
    EXPECT_TRUE(fba->variable_initialy_true(1));
    ASSERT_EQ(fba->get_actions_number(), 3);
    EXPECT_EQ(fba->get_action(0), "x");
    EXPECT_EQ(fba->get_action(1), "y");
    EXPECT_EQ(fba->get_action(2), "z");
    // Continuous actions follow the next activity of their step; Xs keeps
    // reading the current one. The impulse action is left to the evolutions.
    bddpp_manager* m = fba->get_manager();
    EXPECT_TRUE(fba->get_action_emission(0) == parse(m, "X7next and b"));
    EXPECT_TRUE(fba->get_action_emission(1) == m->Bdd_zero());
    EXPECT_TRUE(fba->get_action_emission(2) == parse(m, "X7next and a and X4"));

    // Per output conditions become per action ones; of two outputs of one
    // name, the later one's condition stands.
    const bdd per_output[] = {expr(*chart, "a"), expr(*chart, "e"), expr(*chart, "not b"), chart->man()->Bdd_zero()};
    std::vector<bdd> actions = correspondance_FBA_actions(*fba, *chart, output_to_action, per_output);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_TRUE(actions[0] == parse(m, "not b"));
    EXPECT_TRUE(actions[1] == parse(m, "e"));
    EXPECT_TRUE(actions[2] == m->Bdd_zero());
}

// The evolution from step 1 on a enters step 2, whose two impulse actions
// name outputs of one name: the automaton emits the later one's condition.
TEST(ReachableCompilation, SharedImpulseOutputTakesTheLaterCondition)
{
    auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "\"p\": event\n\"p\": event",
                             "IS: 1 0 0\nNS: 2 0 100\nAction:\n0 \"P\" : \"b\"\n1 \"P\" : \"not b\"\nEndAction:",
                             "3 0 50 FR: (0) TO: (1) : \"a\""));
    ASSERT_TRUE(chart);
    std::ostringstream log;
    std::unique_ptr<FBA> fba = genere_FBA_symbolique(*chart, log);
    EXPECT_EQ(log.str(), "\nEFFECTIVE COMPILATION\n\n");
    bddpp_manager* m = fba->get_manager();
    ASSERT_EQ(fba->get_actions_number(), 1);
    EXPECT_TRUE(fba->get_action_emission(0) == parse(m, "X1 and not X2 and a and not b"));
    EXPECT_TRUE(fba->get_forcing_to_1(1) == parse(m, "X1 and not X2 and a or not X1 and X2"));
}
