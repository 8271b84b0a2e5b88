// The BDD form of a chart: variables, receptivities, assertions, queries and
// the text form of a BDD.
#include "compil_test_charts.h"
#include "fatal_error_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace compil_test;

namespace {

std::vector<String> variable_names(const tpen_BDD_fichier& chart)
{
    // Names in index order, so a test compares the whole ordering at once.
    std::vector<String> names;
    for (int i = 0; i < chart.nombre_variables(); ++i)
        names.push_back(chart.nom_variable(i));
    return names;
}

// A chart with inputs a, b, c (bool), two steps 1 and 2 and one transition
// from 1 to 2 with the given receptivity.
std::string one_transition(const std::string& receptivity)
{
    // FR and TO take step indices: the transition, named 7, goes from index 0 (step 1) to index 1
    // (step 2).
    return gt("\"a\": bool\n\"b\": bool\n\"c\": bool", "", "IS: 1 0 0\nNS: 2 0 100",
              "7 0 50 FR: (0) TO: (1) : \"" + receptivity + "\"");
}

} // namespace

TEST(BddForm, VariablesComeInDeclarationOrderWithTheirSets)
{
    // Each bool input brings a _pre_ variable, an event input none, each step RE, FE, X, RTL in
    // that order. Second case: a 0, a_pre_ 1, e 2, b 3, b_pre_ 4, step 1 on 5 to 8 and step 12 on
    // 9 to 12; external conditions are the bool inputs, external events e, internal conditions the
    // _pre_ and step variables, internal events the RE and FE of each step.
    struct Case {
        std::string inputs;
        std::string steps;
        std::vector<String> names;
        std::set<int> conditions_externes, evenements_externes, conditions_internes, evenements_internes;
    } cases[] = {
        {"", "IS: 4 0 0", {"RE4", "FE4", "X4", "RTL4"}, {}, {}, {0, 1, 2, 3}, {0, 1}},
        {"\"a\": bool\n\"e\": event\n\"b\": bool",
         "IS: 1 0 0\nNS: 12 0 100",
         {"a", "a_pre_", "e", "b", "b_pre_", "RE1", "FE1", "X1", "RTL1", "RE12", "FE12", "X12", "RTL12"},
         {0, 3},
         {2},
         {1, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {5, 6, 9, 10}},
        {"\"e\": event\n\"f\": event", "IS: 0 0 0", {"e", "f", "RE0", "FE0", "X0", "RTL0"}, {}, {0, 1}, {2, 3, 4, 5},
         {2, 3}},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(gt(c.inputs, "", c.steps, ""));
        ASSERT_TRUE(chart);
        EXPECT_EQ(variable_names(*chart), c.names) << c.inputs;
        EXPECT_EQ(chart->nombre_variables(), static_cast<int>(c.names.size()));
        EXPECT_EQ(chart->ens_conditions_externes(), c.conditions_externes) << c.inputs;
        EXPECT_EQ(chart->ens_evenements_externes(), c.evenements_externes) << c.inputs;
        EXPECT_EQ(chart->ens_conditions_internes(), c.conditions_internes) << c.inputs;
        EXPECT_EQ(chart->ens_evenements_internes(), c.evenements_internes) << c.inputs;
        // Each variable's BDD must be the manager's variable of the same name.
        for (int i = 0; i < chart->nombre_variables(); ++i)
            EXPECT_TRUE(chart->bdd_variable(i) == chart->man()->Bdd_var_by_name(c.names[i]));
    }
}

TEST(BddForm, StepVariablesAreFoundByStepIndex)
{
    // Steps named 5, 3, 9 sit at indices 0, 1, 2; the identifiers are asked by index while vars
    // looks up names.
    auto chart = bdd_form(gt("\"a\": bool", "", "IS: 5 0 0\nNS: 3 0 100\nNS: 9 0 200",
                             "1 0 50 FR: (0) TO: (1,2) : \"a\""));
    ASSERT_TRUE(chart);
    // a, a_pre_, then 4 per step: step 1 (named 3) starts at 6.
    EXPECT_EQ(chart->ident_garde_RE_etape(1), 6);
    EXPECT_EQ(chart->ident_garde_FE_etape(1), 7);
    EXPECT_EQ(chart->ident_cond_X_etape(1), 8);
    EXPECT_EQ(chart->ident_garde_RE_etape(2), 10);
    // FE variables of both downstream steps of transition 0, indices 1 and 2, named 3 and 9.
    EXPECT_EQ(chart->ens_ident_FEk_post_transition(0), vars(*chart, {"FE3", "FE9"}));
    // Lookup by RE keeps only RE variables and maps them to step indices: RE9 to 2 and RE5 to 0,
    // while FE3 and a are dropped; lookup by FE keeps FE3, index 1.
    EXPECT_EQ(chart->ens_ident_etape_by_RE(vars(*chart, {"RE9", "FE3", "a", "RE5"})), (std::set<int>{0, 2}));
    EXPECT_EQ(chart->ens_ident_etape_by_FE(vars(*chart, {"RE9", "FE3", "a", "RE5"})), (std::set<int>{1}));
    EXPECT_EQ(chart->ens_ident_etape_by_RE({}), std::set<int>{});
}

// Each case pins the function, the guard flag and the kept text of one receptivity: any text
// containing "=1" means true, as "c=10" shows; around a colon an empty or 0 side is left out and
// the rest conjoined, so "a:0" is a, and "a:b:c" keeps only a and b.
TEST(BddForm, ReceptivityTexts)
{
    struct Case {
        std::string text;
        std::string meaning;
        int guarded;
    } cases[] = {
        {"a", "a", 0},
        {"a and not b", "a and not b", 0},
        {"=1", "1", 0},
        {"b =1 or", "1", 0},
        {"c=10", "1", 0},
        {"0", "0", 0},
        {"X1 or RE2", "X1 or RE2", 0},
        {":b", "b", 1},
        {"a:", "a", 1},
        {":", "1", 1},
        {"0:b", "b", 1},
        {"a:0", "a", 1},
        {"a or b:c", "(a or b) and c", 1},
        {"a:b:c", "a and b", 1},
        {"=1:b", "b", 1},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(one_transition(c.text));
        ASSERT_TRUE(chart);
        EXPECT_TRUE(chart->bdd_receptivite_transition(0) == expr(*chart, c.meaning)) << c.text;
        EXPECT_EQ(chart->transition_gardee(0), c.guarded) << c.text;
        // The chart part keeps the text as read.
        EXPECT_EQ(chart->chart().ma_table_transitions()[0].receptivite, c.text);
    }
}

TEST(BddForm, ForcedGuardsAndOutOfRangeGuards)
{
    // The guard x is not an input, yet the second transition still counts as guarded.
    auto chart = bdd_form(gt("\"a\": bool", "", "IS: 1 0 0\nNS: 2 0 100",
                             "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (0) : \"x:a\""));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->transition_gardee(0), 0);
    EXPECT_EQ(chart->transition_gardee(1), 1);
    // Forcing makes every transition guarded; indices outside the chart still answer 0.
    chart->force_garde_transitions();
    for (int t : {0, 1})
        EXPECT_EQ(chart->transition_gardee(t), 1);
    for (int t : {-1, 2})
        EXPECT_EQ(chart->transition_gardee(t), 0);
}

TEST(BddForm, AssertionsAndTheirConjunction)
{
    struct Case {
        std::string assertions;
        std::vector<std::string> each;
        std::string general;
    } cases[] = {
        {"", {}, "1"},
        {"\"not a or not b\"", {"not a or not b"}, "not a or not b"},
        {"\"a or b\",\n\"not (a and b)\"", {"a or b", "not (a and b)"}, "a xor b"},
    };
    // With no assertion the general one is 1; with several it is their conjunction, so "a or b"
    // and "not (a and b)" give "a xor b".
    for (const Case& c : cases) {
        auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "", "IS: 1 0 0", "", c.assertions));
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->chart().nbr_assertions(), static_cast<int>(c.each.size()));
        for (size_t i = 0; i < c.each.size(); ++i)
            EXPECT_TRUE(chart->bdd_assertion(i) == expr(*chart, c.each[i])) << c.each[i];
        EXPECT_TRUE(chart->bdd_assertion_generale() == expr(*chart, c.general)) << c.assertions;
    }
}

TEST(BddForm, ActionConditions)
{
    // Step 1 has three actions: 0 is N on o, 1 and 2 are P on p.
    auto chart = bdd_form(gt("\"a\": bool", "\"o\": bool\n\"p\": event",
                             "IS: 1 0 0\nAction:\n0 \"N\" : \"a and X1\"\n1 \"P\" : \"1\"\n1 \"P\" : \"\"\nEndAction:",
                             ""));
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->bdd_cond_action(0, 0) == expr(*chart, "a and X1"));
    // Condition "1" gives the constant true.
    EXPECT_TRUE(chart->bdd_cond_action(0, 1) == chart->man()->Bdd_one());
    // An empty condition is what the parser makes of it: never.
    EXPECT_TRUE(chart->bdd_cond_action(0, 2) == chart->man()->Bdd_zero());
}

TEST(BddForm, QueriesOutOfRangeComplainAndAnswerNeutrally)
{
    auto chart = bdd_form(gt("\"a\": bool", "\"o\": bool",
                             "IS: 1 0 0\nAction:\n0 \"N\" : \"a\"\nEndAction:\nNS: 2 0 100",
                             "1 0 50 FR: (0) TO: (1) : \"a\""));
    ASSERT_TRUE(chart);
    const bdd zero = chart->man()->Bdd_zero();
    // Each bad query writes exactly its message to stderr and yields the zero BDD; step 1 has no
    // action, so (1, 0) is reported like (0, 1), as an action index out of range.
    struct Case {
        std::function<bdd()> call;
        std::string err;
    } cases[] = {
        {[&] { return chart->bdd_receptivite_transition(1); },
         "PROBLEME DANS L'UTILISATION DE 'bdd_receptivite_transition()':\nIDENT 1 DEMANDE\n"},
        {[&] { return chart->bdd_receptivite_transition(-1); },
         "PROBLEME DANS L'UTILISATION DE 'bdd_receptivite_transition()':\nIDENT -1 DEMANDE\n"},
        {[&] { return chart->bdd_cond_action(2, 0); },
         "PROBLEME DANS L'UTILISATION DE `cond_action()':\nIDENT ETAPE 2 DEMANDE\n"},
        {[&] { return chart->bdd_cond_action(0, 1); },
         "PROBLEME INTERNE DANS L'UTILISATION DE `cond_action()':\nIDENT ACTION 1 DEMANDE\n"},
        {[&] { return chart->bdd_cond_action(1, 0); },
         "PROBLEME INTERNE DANS L'UTILISATION DE `cond_action()':\nIDENT ACTION 0 DEMANDE\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const bdd f = c.call();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_TRUE(f == zero) << c.err;
    }
    testing::internal::CaptureStderr();
    // An out-of-range step answers variable 0 with a message; with no assertion, bdd_assertion(0)
    // answers true, the neutral value of a conjunction.
    EXPECT_EQ(chart->ident_cond_X_etape(2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERREUR INTERNE 2 D'ACCES DANS 'ident_cond_X_etape()'\n");
    EXPECT_TRUE(chart->bdd_assertion(0) == chart->man()->Bdd_one());
}

TEST(BddFormFatal, StepEventOfAMissingStepEndsTheRun)
{
    auto chart = bdd_form(gt("", "", "IS: 1 0 0\nNS: 2 0 100", ""));
    ASSERT_TRUE(chart);
    // Out-of-range step events end the run instead of answering; the expected message is a regular
    // expression, hence the escaped parentheses.
    kelm_test::expect_fatal([&] { chart->ident_garde_RE_etape(2); },
                "ERREUR INTERNE 2 D'ACCES DANS 'ident_garde_RE_etape\\(\\)'\nacces a l'etape 2 avec seulement 2 "
                "etapes!\n");
    kelm_test::expect_fatal([&] { chart->ident_garde_FE_etape(-1); },
                "ERREUR INTERNE 2 D'ACCES DANS 'ident_garde_FE_etape\\(\\)'\nacces a l'etape -1 avec seulement 2 "
                "etapes!\n");
}

TEST(BddFormFatal, ActionConditionThatDoesNotParseEndsTheRun)
{
    struct Case {
        std::string condition;
    } cases[] = {{"a or"}, {"a/b"}, {"(a"}, {"< 0 > a"}};
    // Each bad condition ends the run through the message box channel; the pattern skips the
    // condition text with [^"]*.
    for (const Case& c : cases) {
        auto chart = bdd_form(gt("\"a\": bool", "\"o\": event",
                                 "IS: 3 0 0\nAction:\n0 \"P\" : \"" + c.condition + "\"\nEndAction:", ""));
        ASSERT_TRUE(chart);
        SCOPED_TRACE(c.condition);
        kelm_test::expect_fatal([&] { chart->bdd_cond_action(0, 0); },
                    "ERROR about the step :\"3\":\n    action post-condition \"[^\"]*\" is unknown \\.\\.\\.\n\n"
                    "  --> break compilation processing \\.\\.\\.\n\n$",
                    kelm_error::channel::message_box);
    }
}

TEST(BddForm, UnknownNamesAreListedOncePerNameAndText)
{
    auto chart = bdd_form(gt("\"a\": bool", "\"o\": event",
                             "IS: 1 0 0\nAction:\n0 \"P\" : \"zz or a\"\n0 \"P\" : \"zz or a\"\nEndAction:\nNS: 2 0 9",
                             "1 0 50 FR: (0) TO: (1) : \"a and zz and yy and zz\",\n"
                             "2 0 60 FR: (1) TO: (0) : \"yy:zz\",\n"
                             "3 0 70 FR: (1) TO: (0) : \"qq =1\",\n"
                             "4 0 80 FR: (1) TO: (0) : \"a and zz and yy and zz\"",
                             "\"zz\""));
    ASSERT_TRUE(chart);
    using entries = std::vector<std::pair<String, String>>;
    // Right after building, the list pairs each unknown name with the text it appears in, once per
    // pair even when transitions 1 and 4 share their text or zz repeats within it; the guarded
    // "yy:zz" is listed per side and "qq =1" adds nothing.
    EXPECT_EQ(chart->noms_inconnus_a_signaler(), (entries{{"zz", "a and zz and yy and zz"},
                                                         {"yy", "a and zz and yy and zz"},
                                                         {"yy", "yy"},
                                                         {"zz", "zz"}}));
    // A receptivity with unknown names is zero; the list was emptied by the previous read.
    EXPECT_TRUE(chart->bdd_receptivite_transition(0) == chart->man()->Bdd_zero());
    EXPECT_EQ(chart->noms_inconnus_a_signaler(), entries{});
    // Action conditions join the list only when evaluated, and the two identical texts give one
    // entry.
    chart->bdd_cond_action(0, 0);
    chart->bdd_cond_action(0, 1);
    EXPECT_EQ(chart->noms_inconnus_a_signaler(), (entries{{"zz", "zz or a"}}));
    EXPECT_EQ(chart->noms_inconnus_a_signaler(), entries{});
}

TEST(BddForm, TextOfABdd)
{
    auto chart = bdd_form(one_transition("a"));
    ASSERT_TRUE(chart);
    struct Case {
        std::string expression;
        std::string text;
    } cases[] = {
        {"0", "0"},
        {"1", "1"},
        {"a", "a"},
        {"not a", "not a"},
        {"a and b", "a and b"},
        {"a or b", "a or not a and b"},
        {"not a or b", "a and b or not a"},
        {"not a and b", "not a and b"},
        {"a xor b", "a and not b or not a and b"},
        {"a and (b or c)", "a and (b or not b and c)"},
        {"not a and (b or c)", "not a and (b or not b and c)"},
        {"(a or b) and not c", "a and not c or not a and (b and not c)"},
    };
    // The text is a sum of BDD paths in variable order a, b, c, so "a or b" prints as "a or not a
    // and b" and a nested path keeps its parentheses.
    for (const Case& c : cases)
        EXPECT_EQ(chart->bddtoString(expr(*chart, c.expression), 0, "", ""), c.text) << c.expression;

    // A default bdd prints empty; with mode 1 the constants print as "tick" and "not tick" and
    // each variable name is wrapped in the two strings given.
    EXPECT_EQ(chart->bddtoString(bdd(), 0, "", ""), "");
    EXPECT_EQ(chart->bddtoString(chart->man()->Bdd_one(), 1, "", ""), "tick");
    EXPECT_EQ(chart->bddtoString(chart->man()->Bdd_zero(), 1, "", ""), "not tick");
    EXPECT_EQ(chart->bddtoString(expr(*chart, "a or b"), 1, "<", ">"), "<a> or not <a> and <b>");
}

// The text reads back, through the expression parser, as the function printed.
TEST(BddForm, TextOfABddParsesBackToTheSameFunction)
{
    auto chart = bdd_form(one_transition("a"));
    ASSERT_TRUE(chart);
    bddpp_manager* m = chart->man();
    const char* names[] = {"a", "b", "c", "X1"};
    // Seed 7 makes the 200 functions the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // The 16 low bits choose the minterms over a, b, c, X1; bit v of a minterm makes variable
        // v positive, so table 0x0001 keeps only the minterm with all four negated.
        const unsigned table = random() & 0xffff;
        bdd f = m->Bdd_zero();
        for (int minterm = 0; minterm < 16; ++minterm) {
            if (!(table >> minterm & 1))
                continue;
            bdd cube = m->Bdd_one();
            for (int v = 0; v < 4; ++v) {
                bdd literal = m->Bdd_var_by_name(names[v]);
                if (!(minterm >> v & 1))
                    literal = m->Bdd_not(literal);
                cube = m->Bdd_and(cube, literal);
            }
            f = m->Bdd_or(f, cube);
        }
        // Printing and parsing back must give the identical BDD, which the manager's == compares.
        const String text = chart->bddtoString(f, 0, "", "");
        EXPECT_TRUE(expr(*chart, text) == f) << table << ": " << text;
    }
}
