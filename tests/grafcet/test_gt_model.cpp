// The chart model: defaults, queries and their complaints, set algebra, link
// geometry, checks and the export of steps.
#include "gt_parse_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Builds a chart with no inputs, links or assertions. Each step is written as "TYPE: number x y",
// and each transition as "number x y FR: (steps) TO: (steps) : receptivity".
std::string chart_text(const std::string& steps, const std::string& transitions, const std::string& outputs = "")
{
    return "Name: m\nInput:\nEndInput:\nOutput:\n" + outputs + "\nEndOutput:\nStep:\n" + steps +
           "\nEndStep:\nTransition:\n" + transitions + "\nEndTransition:\nLink:\nEndLinkTable:\n"
           "Assertion:\nEndAssertion:\n";
}

// On a parse failure this records the failure and returns a default chart. Later expectations then
// run against an empty chart instead of a null pointer.
tpen_fichier read_chart(const std::string& text)
{
    parsed_chart p = parse_gt_text(text);
    EXPECT_EQ(p.status, 0) << p.err << text;
    return p.chart ? *p.chart : tpen_fichier();
}

// Steps 0..3 and transitions: t0 0->1, t1 0->2, t2 1,2->3, t3 3->0.
tpen_fichier diamond()
{
    // All four steps have distinct coordinates and all transitions sit at y 5, so none of the
    // overlap checks fire on this chart.
    return read_chart(chart_text("IS: 0 0 0 NS: 1 10 10 NS: 2 20 20 NS: 3 30 30",
                                 "0 0 5 FR: (0) TO: (1) : \"a\", 1 1 5 FR: (0) TO: (2) : \"b\","
                                 "2 2 5 FR: (1,2) TO: (3) : \"c\", 3 3 5 FR: (3) TO: (0) : \"d\""));
}

// Only the kind and the polyline matter here. The direction set to 0 is replaced by the link
// constructor, as the test of link directions checks.
lien_graphique_elem branch(int kind, std::list<long> coords)
{
    tpe_graphique g(coords);
    return lien_graphique_elem(kind, 0, 1, &g);
}

} // namespace

TEST(GtModel, DefaultsAndCodeNames)
{
    EXPECT_EQ(gt_declaration_variables().typev(), "?");
    EXPECT_EQ(gt_declaration_variables().nom(), "?");
    tpen_action action;
    EXPECT_EQ(action.qualificatif, ACTION_VIDE);
    EXPECT_EQ(action.ident_output, -1);
    EXPECT_EQ(action.condition, "1");
    EXPECT_EQ(lien_graphique_elem().sens, SENS_DEPUIS);
    EXPECT_EQ(lien_graphique_elem().ident, -1);
    tpen_fichier empty;
    EXPECT_EQ(empty.mon_nom_module(), "");
    EXPECT_EQ(empty.nbr_etapes() + empty.nbr_inputs() + empty.nbr_outputs() + empty.nbr_liens(), 0);
    EXPECT_TRUE(empty.ens_ident_etapes().empty());
    EXPECT_TRUE(empty.ens_ident_transitions().empty());

    // Codes 0 to 9 map to the names in order. The out-of-range code 10 falls back to "VIDE", and
    // step types fall back to "NS", which code 0 also gives.
    const char* qualifiers[] = {"VIDE", "N", "R", "S", "P", "L", "D", "SD", "DS", "SL", "VIDE"};
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(tpen_action(0, code, "1").convert_qualificatif(), qualifiers[code]) << code;
    const char* types[] = {"NS", "IS", "NS", "MS", "BMS", "EMS", "ES", "EIS", "SES", "SEIS", "NS"};
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(tpen_etape(code, 0, 0, 0, nullptr).convert_type(), types[code]) << code;
    // A step's name is its number written in decimal, not its index in the table.
    EXPECT_EQ(tpen_etape(ETAPE_NS, 12, 0, 0, nullptr).nom, "12");
}

TEST(GtModel, QueriesOutOfRangeComplainAndReturnNeutralValues)
{
    // Four steps at indices 0 to 3 are named "4" to "7", with types IS, EIS, SEIS and MS. There is
    // one transition numbered 9, outputs o as bool and p as event, and no inputs. Step 0 holds one
    // action on output 0.
    const tpen_fichier c = read_chart(chart_text("IS: 4 0 0 Action: 0 \"N\" : \"1\" EndAction: EIS: 5 1 1 SEIS: 6 2 2 MS: 7 3 3",
                                                 "9 0 0 FR: (0) TO: (1) : \"a\"", "\"o\": bool \"p\": event"));
    struct Case {
        std::function<std::string()> query;
        std::string result;
        std::string err;
    } cases[] = {
        {[&] { return c.nom_input(0); }, "?", "PROBLEME DANS L'UTILISATION DE 'nom_input()':\nAUCUNE VARIABLE DE CE TYPE\n"},
        {[&] { return c.nom_output(1); }, "p", ""},
        {[&] { return c.nom_output(2); }, "?", "PROBLEME DANS L'UTILISATION DE 'nom_output()':\nIDENT HORS LIMITE\n"},
        {[&] { return c.type_output(1); }, "event", ""},
        {[&] { return c.type_output(-1); }, "?", "PROBLEME DANS L'UTILISATION DE 'type_output()':\nIDENT HORS LIMITE\n"},
        {[&] { return c.nom_etape(3); }, "7", ""},
        {[&] { return c.nom_etape(4); }, "", "PROBLEME DANS L'UTILISATION DE 'nom_etape()':\nIDENT 4 DEMANDE\n"},
        {[&] { return c.nom_etape(-2); }, "", "PROBLEME DANS L'UTILISATION DE 'nom_etape()':\nIDENT -2 DEMANDE\n"},
        {[&] { return std::to_string(c.num_grafcet_transition(0)); }, "9", ""},
        {[&] { return std::to_string(c.num_grafcet_transition(1)); }, "-1",
         "PROBLEME DANS L'UTILISATION DE 'num_grafcet_transition()':\nIDENT 1 DEMANDE\n"},
        {[&] { return c.assertion_textuelle(0); }, "1", ""},
        {[&] { return std::to_string(c.nbr_actions(0)); }, "1", ""},
        {[&] { return std::to_string(c.nbr_actions(4)); }, "0",
         "PROBLEME DANS L'UTILISATION DE `nbr_actions()':\nIDENT ETAPE 4 DEMANDE\n"},
        {[&] { return std::to_string(c.ident_output(0, 0)); }, "0", ""},
        {[&] { return std::to_string(c.ident_output(5, 0)); }, "0",
         "PROBLEME DANS L'UTILISATION DE `ident_output(int,int)':\nIDENT ETAPE 5 DEMANDE\n"},
        {[&] { return std::to_string(c.ident_output(0, 1)); }, "0",
         "PROBLEME DANS L'UTILISATION DE `ident_output(int,int)':\nIDENT ACTION 1 DEMANDE\n"},
        {[&] { return std::to_string(c.etape_initiale(0)) + std::to_string(c.etape_initiale(1)) +
                      std::to_string(c.etape_initiale(2)) + std::to_string(c.etape_initiale(3)) +
                      std::to_string(c.etape_initiale(4)) + std::to_string(c.etape_initiale(-1)); },
         "111000", ""},
    };
    // Capture starts before the query and ends after it, so each case collects only its own
    // complaint. The expected complaint is streamed as context when the result differs.
    for (const Case& k : cases) {
        testing::internal::CaptureStderr();
        std::string result = k.query();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, k.result) << k.err;
        EXPECT_EQ(err, k.err);
    }
}

TEST(GtModel, ImpulseOutputsInDeclarationOrder)
{
    // Only event outputs are listed, in declaration order: a and c but not the bool b.
    EXPECT_EQ(read_chart(chart_text("", "", "\"a\": event \"b\": bool \"c\": event")).liste_outputs_impulsionnelles(),
              (std::list<String>{"a", "c"}));
    EXPECT_TRUE(read_chart(chart_text("", "", "\"a\": bool")).liste_outputs_impulsionnelles().empty());
}

TEST(GtModel, SetAlgebraOnADiamond)
{
    const tpen_fichier c = diamond();
    using S = std::set<int>;
    EXPECT_EQ(c.ens_ident_etapes(), (S{0, 1, 2, 3}));
    EXPECT_EQ(c.ens_ident_transitions(), (S{0, 1, 2, 3}));
    // Pre-sets of t0 ({0}) and t2 ({1,2}) united give {0,1,2}; the post-sets of t0 ({1}) and t1
    // ({2}) give {1,2}.
    EXPECT_EQ(c.ens_ident_pre_ens_transitions({0, 2}), (S{0, 1, 2}));
    EXPECT_EQ(c.ens_ident_post_ens_transitions({0, 1}), (S{1, 2}));
    // Step 0 leaves by t0 and t1: only a set holding both covers it.
    EXPECT_EQ(c.ens_ident_pre_tilde_ens_transitions({0}), (S{}));
    // Steps 1 and 2 also leave by t2, which is outside the set, so only step 0 qualifies.
    EXPECT_EQ(c.ens_ident_pre_tilde_ens_transitions({0, 1}), (S{0}));
    // Every step of the diamond is left by some transition, so with no transitions no step is
    // covered.
    EXPECT_EQ(c.ens_ident_pre_tilde_ens_transitions({}), (S{}));
    // Step 3 is entered only by t2. Step 0 is entered by t3 and steps 1 and 2 by t0 and t1, so
    // only {3} results.
    EXPECT_EQ(c.ens_ident_post_tilde_ens_transitions({2}), (S{3}));
    EXPECT_EQ(c.ens_ident_post_tilde_ens_transitions({0, 1}), (S{1, 2}));
    // For step 0 this yields t0 and t1, the transitions leaving it; for step 2 only t2.
    EXPECT_EQ(c.ens_ident_post_pre_transitions(0), (S{0, 1}));
    EXPECT_EQ(c.ens_ident_post_pre_transitions(2), (S{2}));
    // Step 7, transition 9 and step -1 lie outside the tables, and each gives an empty set.
    EXPECT_EQ(c.ens_ident_post_pre_transitions(7), (S{}));
    EXPECT_EQ(c.ens_ident_pre_transition(9), (S{}));
    EXPECT_EQ(c.ens_ident_post_etape(-1), (S{}));
    EXPECT_TRUE(c.ens_var_internes().empty());
}

// The tilde sets against their definition on random relations.
TEST(GtModel, TildeSetsMatchTheirDefinition)
{
    // A fixed seed keeps the 40 random charts the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::string steps, transitions;
        // Each chart has 1 to 5 steps and 1 to 5 transitions. Each transition takes two pre-steps,
        // possibly the same one, and one post-step, all within the table.
        const int n = 1 + random() % 5;
        const int m = 1 + random() % 5;
        for (int s = 0; s < n; ++s)
            steps += "NS: " + std::to_string(s) + " " + std::to_string(s) + " 0 ";
        for (int t = 0; t < m; ++t)
            transitions += (t ? "," : "") + std::to_string(t) + " 0 " + std::to_string(t) + " FR: (" +
                           std::to_string(random() % n) + "," + std::to_string(random() % n) + ") TO: (" +
                           std::to_string(random() % n) + ") : \"a\"";
        const tpen_fichier c = read_chart(chart_text(steps, transitions));
        std::set<int> T;
        for (int t = 0; t < m; ++t)
            if (random() % 2)
                T.insert(t);
        // A step belongs to pre_tilde when no transition outside T leaves it, and to post_tilde
        // when none outside T enters it. A step with no transitions at all therefore lands in
        // both.
        std::set<int> pre_tilde, post_tilde;
        for (int s = 0; s < n; ++s) {
            bool leaves_inside = true, enters_inside = true;
            for (int t = 0; t < m; ++t) {
                if (!T.count(t) && c.ens_ident_pre_transition(t).count(s))
                    leaves_inside = false;
                if (!T.count(t) && c.ens_ident_post_transition(t).count(s))
                    enters_inside = false;
            }
            if (leaves_inside)
                pre_tilde.insert(s);
            if (enters_inside)
                post_tilde.insert(s);
        }
        EXPECT_EQ(c.ens_ident_pre_tilde_ens_transitions(T), pre_tilde);
        EXPECT_EQ(c.ens_ident_post_tilde_ens_transitions(T), post_tilde);
    }
}

TEST(GtModel, LinkDirectionsAndGeometry)
{
    // All four branches are built with direction 0; only their kinds and polylines differ.
    std::list<lien_graphique_elem> branches = {branch(LIEN_ETAPE, {10, 1, 2, 3}), branch(LIEN_TRANSITION, {40, 7, 0, 0}),
                                               branch(LIEN_TRANSITION, {25, 9, 0, 0}), branch(LIEN_ETAPE, {3})};
    lien_graphique conv(LIEN_CONVERGENCE, &branches);
    std::vector<int> sens;
    for (const lien_graphique_elem& b : conv.sousliens)
        sens.push_back(b.sens);
    // In a convergence, step branches become SENS_DEPUIS and transition branches SENS_VERS.
    EXPECT_EQ(sens, (std::vector<int>{SENS_DEPUIS, SENS_VERS, SENS_VERS, SENS_DEPUIS}));
    // The first coordinates are 10, 40, 25 and 3. x is the integer midpoint of 40 and 3, which is
    // 21, and the width is their difference, 37. y comes out as 9, the second coordinate of a
    // transition branch.
    EXPECT_EQ(conv.mon_x(), (40 + 3) / 2);
    EXPECT_EQ(conv.ma_largeur(), 37);
    EXPECT_EQ(conv.mon_y(), 9);
    // A divergence reverses the directions: steps become SENS_VERS and transitions SENS_DEPUIS.
    lien_graphique div(LIEN_DIVERGENCE, &branches);
    EXPECT_EQ(div.sousliens.front().sens, SENS_VERS);
    EXPECT_EQ(div.sousliens.back().sens, SENS_VERS);
    EXPECT_EQ(std::next(div.sousliens.begin())->sens, SENS_DEPUIS);

    std::list<lien_graphique_elem> steps_only = {branch(LIEN_ETAPE, {}), branch(LIEN_ETAPE, {8, 8})};
    lien_graphique no_transition(LIEN_DIVERGENCE, &steps_only);
    // With no transition branch, y stays 0. x comes out as 4 from an empty polyline and one
    // starting at 8.
    EXPECT_EQ(no_transition.mon_y(), 0);
    EXPECT_EQ(no_transition.mon_x(), 4);
    lien_graphique none(LIEN_CONVERGENCE, nullptr);
    // With no branch list, x takes the same value the dump test prints, while width and y are 0.
    EXPECT_EQ(none.mon_x(), 536870912);
    EXPECT_EQ(none.ma_largeur(), 0);
    EXPECT_EQ(none.mon_y(), 0);
}

TEST(GtModel, CopiesAreIndependent)
{
    tpen_fichier original = diamond();
    tpen_fichier copy(original);
    // Exporting on the copy adds two outputs per step, 8 for the four diamond steps, and two
    // actions per step. The original keeps 0 outputs and 0 actions, so the copy has tables of its
    // own.
    copy.export_etapes();
    EXPECT_EQ(original.nbr_outputs(), 0);
    EXPECT_EQ(original.nbr_actions(0), 0);
    EXPECT_EQ(copy.nbr_outputs(), 8);
    tpen_fichier assigned;
    assigned = copy;
    EXPECT_EQ(assigned.nbr_actions(3), 2);
    // The pre-set of t2 written in the chart file survives the copy and the assignment.
    EXPECT_EQ(assigned.ens_ident_pre_transition(2), (std::set<int>{1, 2}));
}

TEST(GtModel, ChecksReportTheFirstOffender)
{
    struct Case {
        std::string steps;
        std::string transitions;
        // Verdicts of the eight checks, in the driver's order; "k/m" for a pair.
        std::vector<std::string> verdicts;
    } cases[] = {
        {"IS: 0 0 0 NS: 1 0 10", "0 5 5 FR: (0) TO: (1) : \"a\"", {"", "1", "", "", "", "", "", ""}},
        {"", "", {"", "0", "", "", "", "", "", ""}},
        {"NS: 0 0 0 EIS: 1 1 1 MS: 2 2 2", "", {"Encapsulated Initial Step", "1", "", "", "", "", "", ""}},
        {"NS: 0 0 0 SES: 1 1 1 BMS: 2 2 2", "", {"Start Encapsulated Step", "0", "", "", "", "", "", ""}},
        {"NS: 0 0 0 SEIS: 1 1 1", "", {"Start Encapsulated Initial Step", "1", "", "", "", "", "", ""}},
        {"IS: 0 0 0 EMS: 1 1 1 ES: 2 2 2", "", {"End Macro Step", "1", "", "", "", "", "", ""}},
        {"IS: 0 0 0 ES: 1 1 1", "", {"Encapsulated Step", "1", "", "", "", "", "", ""}},
        {"IS: 0 0 0 BMS: 1 1 1", "", {"Begin Macro Step", "1", "", "", "", "", "", ""}},
        {"IS: 0 0 0 MS: 1 1 1", "", {"Macro Step", "1", "", "", "", "", "", ""}},
        {"IS: 1 0 0 NS: 2 1 1 NS: 1 2 2 NS: 2 3 3", "", {"", "1", "1", "", "", "", "", ""}},
        {"IS: 0 0 0 NS: 1 1 1",
         "4 9 9 FR: (0) TO: (1) : \"a\", 5 8 8 FR: (1) TO: : \"\", 6 7 7 FR: TO: : \"\"",
         {"", "1", "", "t5", "t6", "", "", ""}},
        {"IS: 0 0 0 NS: 1 1 1", "4 9 9 FR: (7) TO: (9) : \"a\"", {"", "1", "", "", "t4", "", "", ""}},
        {"IS: 0 0 0 NS: 1 1 1", "4 9 9 FR: (0) TO: : \"a\", 5 8 8 FR: TO: (1) : \"a\"", {"", "1", "", "", "", "", "", ""}},
        {"IS: 0 0 0 NS: 1 1 1",
         "1 5 5 FR: (0) TO: (1) : \"a\", 2 5 6 FR: (0) TO: (1) : \"a\", 3 5 5 FR: (0) TO: (1) : \"a\","
         "4 5 6 FR: (0) TO: (1) : \"a\"",
         {"", "1", "", "", "", "t1/t3", "", ""}},
        {"IS: 0 0 0 NS: 1 3 3 NS: 2 1 0 NS: 3 3 3 NS: 4 0 0", "", {"", "1", "", "", "", "", "0/4", ""}},
        {"IS: 0 0 0 NS: 1 3 3", "1 4 4 FR: (0) TO: : \"a\", 2 3 3 FR: (0) TO: : \"a\", 3 0 0 FR: (0) TO: : \"a\"",
         {"", "1", "", "", "", "", "", "t2/1"}},
    };
    for (const Case& k : cases) {
        const tpen_fichier c = read_chart(chart_text(k.steps, k.transitions));
        std::vector<std::string> verdicts;
        verdicts.push_back(c.verif_traitement_tout_type_etape_kelm());
        verdicts.push_back(std::to_string(c.verif_existence_etape_initiale()));
        verdicts.push_back(c.verif_noms_identiques_etapes());
        verdicts.push_back(c.verif_non_existence_receptivite_vide());
        verdicts.push_back(c.verif_connexion_transition());
        // Each pair check returns its first offender and writes the second through the reference.
        // When nothing is found the reference must stay as it was, which the "other changed"
        // verdict would expose.
        for (auto pair_check : {&tpen_fichier::verif_aucune_superposition_transition,
                                &tpen_fichier::verif_aucune_superposition_etape,
                                &tpen_fichier::verif_aucune_superposition_etape_transition}) {
            String other = "untouched";
            String first = (c.*pair_check)(other);
            verdicts.push_back(first.empty() ? (other == "untouched" ? "" : "other changed") : first + "/" + other);
        }
        EXPECT_EQ(verdicts, k.verdicts) << k.steps << " | " << k.transitions;
    }
}

TEST(GtModel, ChecksOfNamesIndicesAndQualifiersReportTheFirstOffender)
{
    // Steps 0 and 1 give the check of generated names two step names to build from.
    const std::string steps = "IS: 0 0 0 NS: 1 1 1";
    struct Case {
        std::string inputs;
        std::string outputs;
        std::string steps;
        std::string transitions;
        // Verdicts of the name check, then "offender/index" of the step and
        // output index checks, then "step/output/qualifier".
        std::vector<std::string> verdicts;
    } cases[] = {
        {"\"a\": bool \"e\": event", "\"o\": bool", steps + " Action: 0 \"N\" : \"1\" 0 \"P\" : \"a\" EndAction:",
         "0 5 5 FR: (0) TO: (1) : \"a\"", {"", "", "", ""}},
        {"\"a\": bool \"b\": bool \"a\": event \"b\": bool", "\"a\": bool", steps, "",
         {"input \"a\" is declared twice", "", "", ""}},
        {"\"a\": bool", "\"o\": bool \"a\": bool \"o\": event", steps, "",
         {"output \"a\" has the name of an input", "", "", ""}},
        {"\"a\": bool", "\"o\": bool \"o\": event \"a\": bool", steps, "", {"output \"o\" is declared twice", "", "", ""}},
        // Inputs before outputs, whatever the kind of clash.
        {"\"a\": bool \"FE1\": bool", "\"a_pre_\": bool", steps, "",
         {"input \"FE1\" has the name of a variable that the compiler creates for step \"1\"", "", "", ""}},
        {"\"e\": event", "\"e_pre_\": bool \"ZX0\": bool", steps, "",
         {"output \"ZX0\" has the name of a variable that the compiler creates for step \"0\"", "", "", ""}},
        {"\"a\": bool", "\"RTL2\": bool \"X1_Set\": bool", steps, "",
         {"output \"X1_Set\" has the name of a variable that the compiler creates for step \"1\"", "", "", ""}},
        {"", "\"o\": bool", steps,
         "4 5 5 FR: (0) TO: (1) : \"a\", 5 6 6 FR: (1,2) TO: (9) : \"a\", 6 7 7 FR: (5) TO: (0) : \"a\"",
         {"", "t5/2", "", ""}},
        {"", "\"o\": bool \"p\": event",
         "IS: 3 0 0 Action: 1 \"N\" : \"1\" EndAction: NS: 4 1 1 Action: 0 \"P\" : \"1\" 2 \"N\" : \"1\" 5 \"N\" : \"1\" "
         "EndAction:",
         "", {"", "", "4/2", ""}},
        {"", "\"o\": bool \"p\": event",
         "IS: 3 0 0 Action: 1 \"P\" : \"1\" EndAction: NS: 4 1 1 Action: 0 \"N\" : \"1\" 1 \"SD\" : \"1\" 0 \"R\" : "
         "\"1\" EndAction:",
         "", {"", "", "", "4/p/SD"}},
    };
    for (const Case& k : cases) {
        const tpen_fichier c = read_chart("Name: m\nInput:\n" + k.inputs + "\nEndInput:\nOutput:\n" + k.outputs +
                                          "\nEndOutput:\nStep:\n" + k.steps + "\nEndStep:\nTransition:\n" +
                                          k.transitions + "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\n"
                                          "EndAssertion:\n");
        std::vector<std::string> verdicts;
        verdicts.push_back(c.verif_noms_entrees_sorties());
        for (auto indexed : {&tpen_fichier::verif_etapes_des_transitions, &tpen_fichier::verif_outputs_des_actions}) {
            // The sentinel -7 shows whether a check that finds nothing leaves the index alone.
            int index = -7;
            const String first = (c.*indexed)(index);
            verdicts.push_back(first.empty() ? (index == -7 ? "" : "index changed") : first + "/" + std::to_string(index));
        }
        String output, qualifier;
        const String step = c.verif_qualificatifs_actions(output, qualifier);
        // When no offender is found, output and qualifier must stay empty, so their joined text is
        // compared with "".
        verdicts.push_back(step.empty() ? output + qualifier : step + "/" + output + "/" + qualifier);
        EXPECT_EQ(verdicts, k.verdicts) << k.inputs << " | " << k.outputs << " | " << k.steps << " | " << k.transitions;
    }
}

TEST(GtModel, ExportEtapesAddsTwoOutputsAndTwoActionsPerStep)
{
    tpen_fichier c = read_chart(chart_text("IS: 0 0 0 Action: 0 \"N\" : \"x\" EndAction: NS: 1 1 1", "",
                                           "\"motor\": bool"));
    // The new outputs are appended after the declared ones, so motor keeps index 0. Each step then
    // adds a bool output named from EXPORTED_ZX and its step name, and an event output named from
    // EXPORTED_RE and its step name.
    c.export_etapes();
    std::vector<std::string> outputs;
    for (const gt_declaration_variables& d : c.ma_table_outputs())
        outputs.push_back(d.nom() + ":" + d.typev());
    EXPECT_EQ(outputs, (std::vector<std::string>{"motor:bool", "EXPORTED_ZX0:bool", "EXPORTED_RE0:event",
                                                 "EXPORTED_ZX1:bool", "EXPORTED_RE1:event"}));
    std::vector<std::string> actions;
    for (const tpen_etape& s : c.ma_table_etapes())
        for (const tpen_action& a : s.actions)
            actions.push_back(s.nom + ":" + std::to_string(a.ident_output) + a.convert_qualificatif() + a.condition);
    // Each step gets an N action on its bool output and a P action on its event output, both with
    // condition "1", after any actions it already had. Step 0 therefore uses outputs 1 and 2, and
    // step 1 uses outputs 3 and 4.
    EXPECT_EQ(actions, (std::vector<std::string>{"0:0Nx", "0:1N1", "0:2P1", "1:3N1", "1:4P1"}));
    // The exported event outputs are the only event outputs, so they alone form the impulse list.
    EXPECT_EQ(c.liste_outputs_impulsionnelles(), (std::list<String>{"EXPORTED_RE0", "EXPORTED_RE1"}));
}
