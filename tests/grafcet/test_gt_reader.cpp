// The .gt reader: tokens, grammar actions, the trace, and the chart it builds.
#include "gt_parse_util.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>

using kelm_test::read_file;
using kelm_test::source_path;

namespace {

// A chart around a given step section and transition section.
std::string chart_text(const std::string& steps, const std::string& transitions,
                       const std::string& links = "", const std::string& assertions = "")
{
    // The chart declares input a and output o, both bool, so action conditions and receptivities
    // have names to use.
    return "Name: m\nInput:\n\"a\": bool\nEndInput:\nOutput:\n\"o\": bool\nEndOutput:\nStep:\n" + steps +
           "\nEndStep:\nTransition:\n" + transitions + "\nEndTransition:\nLink:\n" + links +
           "\nEndLinkTable:\nAssertion:\n" + assertions + "\nEndAssertion:\n";
}

// Reading a std::set gives the members in ascending order, whatever order the file listed them in.
std::vector<int> as_vector(const std::set<int>& s)
{
    return std::vector<int>(s.begin(), s.end());
}

} // namespace

TEST(GtReader, ReadsTheDoorChart)
{
    parsed_chart p = parse_gt_text(read_file(source_path("examples/door.gt")));
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.err, "");
    // A well-formed chart leaves the log empty when tracing is off.
    EXPECT_EQ(p.log, "");
    const tpen_fichier& c = *p.chart;
    EXPECT_EQ(c.mon_nom_module(), "door");
    ASSERT_EQ(c.nbr_inputs(), 2);
    EXPECT_EQ(c.ma_table_inputs()[0].nom(), "open");
    EXPECT_EQ(c.ma_table_inputs()[0].typev(), "bool");
    EXPECT_EQ(c.ma_table_inputs()[1].nom(), "tick");
    EXPECT_EQ(c.ma_table_inputs()[1].typev(), "event");
    ASSERT_EQ(c.nbr_outputs(), 1);
    EXPECT_EQ(c.nom_output(0), "motor");
    ASSERT_EQ(c.nbr_etapes(), 2);
    const tpen_etape& s0 = c.ma_table_etapes()[0];
    EXPECT_EQ(s0.type, ETAPE_IS);
    EXPECT_EQ(s0.nom, "0");
    EXPECT_EQ(s0.x, 100);
    EXPECT_EQ(s0.y, 40);
    ASSERT_EQ(s0.actions.size(), 1u);
    EXPECT_EQ(s0.actions.front().ident_output, 0);
    EXPECT_EQ(s0.actions.front().qualificatif, ACTION_N);
    EXPECT_EQ(s0.actions.front().condition, "1");
    EXPECT_EQ(c.ma_table_etapes()[1].type, ETAPE_NS);
    EXPECT_TRUE(c.ma_table_etapes()[1].actions.empty());
    ASSERT_EQ(c.nbr_transitions(), 1);
    const tpen_transition& t0 = c.ma_table_transitions()[0];
    EXPECT_EQ(t0.receptivite, "open");
    EXPECT_EQ(t0.numero, 0);
    EXPECT_EQ(t0.x, 100);
    EXPECT_EQ(t0.y, 100);
    EXPECT_EQ(as_vector(t0.etapes_pre), std::vector<int>{0});
    EXPECT_EQ(as_vector(t0.etapes_post), std::vector<int>{1});
    EXPECT_EQ(c.nbr_liens(), 0);
    EXPECT_EQ(c.nbr_assertions(), 0);
}

TEST(GtReader, TraceFollowsEveryReductionInOrder)
{
    // The second argument turns tracing on. The log must then equal the golden trace, one line per
    // grammar reduction, in order.
    parsed_chart p = parse_gt_text(read_file(source_path("tests/golden/grafcet/small.gt")), 1);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.log, read_file(source_path("tests/golden/grafcet/small.trace")));

    parsed_chart quiet = parse_gt_text(read_file(source_path("tests/golden/grafcet/small.gt")), 0);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.log, "");
}

TEST(GtReader, TraceOfEveryStepType)
{
    struct Case {
        std::string keyword;
        std::string line;
        int type;
    } cases[] = {
        {"IS:", "15 --> etape de type IS", ETAPE_IS},      {"NS:", "15,2 --> etape de type NS", ETAPE_NS},
        {"MS:", "15,3 --> etape de type MS", ETAPE_MS},    {"BMS:", "15,4 --> etape de type BMS", ETAPE_BMS},
        {"EMS:", "15,5 --> etape de type EMS", ETAPE_EMS}, {"ES:", "15,5 --> etape de type ES", ETAPE_ES},
        {"EIS:", "15,5 --> etape de type EIS", ETAPE_EIS}, {"SES:", "15,5 --> etape de type SES", ETAPE_SES},
        {"SEIS:", "15,5 --> etape de type SEIS", ETAPE_SEIS},
    };
    for (const Case& c : cases) {
        // Each step is written with number 3 at (1, 2), so the trace shows the rule for the
        // keyword's type and then the number 3.
        parsed_chart p = parse_gt_text(chart_text(c.keyword + " 3 1 2", ""), 1);
        ASSERT_EQ(p.status, 0) << c.keyword << p.err;
        // ES, EIS, SES, SEIS and EMS share one rule line and differ only in the type named.
        EXPECT_NE(p.log.find("11 --> generation liste vide d'etapes\n" + c.line + "\n16,2 --> 3\n"), std::string::npos)
            << c.keyword << "\n" << p.log;
        EXPECT_EQ(p.chart->ma_table_etapes()[0].type, c.type) << c.keyword;
    }
}

TEST(GtReader, StepNumbersNameStepsAndIndicesIdentifyThem)
{
    // The first step is written 7: it is step 0, named "7". A transition
    // listing 7 means the eighth step, which does not exist, so it is dropped.
    parsed_chart p = parse_gt_text(chart_text("IS: 7 0 0\nNS: 007 10 10\nNS: 99999999999 20 20",
                                              "0 5 5 FR: (7,1,1) TO: [0,2,4294967296] : \"a\",\n"
                                              "12 6 6 FR: TO: (1) : \"a\""));
    // The transition FR list (7,1,1) keeps only index 1: 7 is outside the table and the repeat
    // collapses in the set. The square brackets in TO are read like parentheses, and 4294967296
    // saturates and is dropped.
    ASSERT_EQ(p.status, 0) << p.err;
    const tpen_fichier& c = *p.chart;
    EXPECT_EQ(c.nom_etape(0), "7");
    // "007" loses its leading zeros, so steps 0 and 1 share the name "7".
    EXPECT_EQ(c.nom_etape(1), "7");
    // Numbers too large for an int saturate instead of wrapping round to a small index.
    EXPECT_EQ(c.nom_etape(2), std::to_string(INT_MAX));
    EXPECT_EQ(as_vector(c.ens_ident_pre_transition(0)), std::vector<int>{1});
    EXPECT_EQ(as_vector(c.ens_ident_post_transition(0)), (std::vector<int>{0, 2}));
    EXPECT_EQ(as_vector(c.ens_ident_pre_transition(1)), std::vector<int>{});
    EXPECT_EQ(as_vector(c.ens_ident_post_transition(1)), std::vector<int>{1});
    // Step 1 is left by t0 and entered by t1, while step 0 is entered by t0; the step-side sets
    // mirror the transitions' sets.
    EXPECT_EQ(as_vector(c.ens_ident_post_etape(1)), std::vector<int>{0});
    EXPECT_EQ(as_vector(c.ens_ident_pre_etape(1)), std::vector<int>{1});
    EXPECT_EQ(as_vector(c.ens_ident_pre_etape(0)), std::vector<int>{0});
    // The transition number written in the file, 12, is kept apart from its index 1.
    EXPECT_EQ(c.num_grafcet_transition(1), 12);
    // The indices left out are kept, in file order, for the checks.
    EXPECT_EQ(c.ma_table_transitions()[0].etapes_hors_table, (std::vector<int>{7, INT_MAX}));
    // A transition that drops nothing keeps an empty list.
    EXPECT_EQ(c.ma_table_transitions()[1].etapes_hors_table, std::vector<int>{});
}

TEST(GtReader, QualifiersOtherThanNAndPBecomeN)
{
    // The qualifier as written is kept for the checks, which refuse it.
    struct Case {
        std::string qualifier;
        int code;
        std::string err;
        // Holds the written qualifier only when the reader replaced it; N and P leave it empty.
        std::optional<String> kept;
    } cases[] = {
        {"N", ACTION_N, "", std::nullopt},
        {"P", ACTION_P, "", std::nullopt},
        {"S", ACTION_N, "type : S non encore implemente !\n remplace par : N\n", "S"},
        {"", ACTION_N, "type :  non encore implemente !\n remplace par : N\n", ""},
        {"n", ACTION_N, "type : n non encore implemente !\n remplace par : N\n", "n"},
    };
    for (const Case& c : cases) {
        parsed_chart p =
            parse_gt_text(chart_text("IS: 0 0 0 Action: 0 \"" + c.qualifier + "\" : \"a and o\" EndAction:", ""));
        ASSERT_EQ(p.status, 0) << c.qualifier;
        // Each replacement prints a two-line notice to stderr naming the written qualifier, even
        // an empty one.
        EXPECT_EQ(p.err, c.err);
        const tpen_action& action = p.chart->ma_table_etapes()[0].actions.front();
        EXPECT_EQ(action.qualificatif, c.code) << c.qualifier;
        EXPECT_EQ(action.qualificatif_non_traite, c.kept) << c.qualifier;
        EXPECT_EQ(action.condition, "a and o");
    }
}

TEST(GtReader, CharactersOutsideTokensGoToTheLog)
{
    // Each junk character sits between two tokens; the chart still parses.
    const std::string text = "Name:-door.\r\nInput:;\"x\"=:@bool|EndInput:\x80\xff\"Output:EndOutput:"
                             "Step:IS:0 0 0 EndStep:Transition:EndTransition:Link:EndLinkTable:"
                             "Assertion:EndAssertion:\r\n";
    parsed_chart p = parse_gt_text(text);
    ASSERT_EQ(p.status, 0) << p.err;
    // The log holds the junk characters in file order with nothing between them, two carriage
    // returns included.
    EXPECT_EQ(p.log, "-.\r;=@|\x80\xff\"\r");
    EXPECT_EQ(p.chart->mon_nom_module(), "door");
    EXPECT_EQ(p.chart->nom_input(0), "x");
}

TEST(GtReader, StringsKeepTheirPunctuation)
{
    parsed_chart p = parse_gt_text(
        chart_text("IS: 0 0 0", "0 1 1 FR: (0) TO: (0) : \"!a & (b + c) . [d] : e' # $ % < = > ? ` { } ~ \\ *, ;\"",
                   "", "\"\",\"x\""));
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.chart->ma_table_transitions()[0].receptivite,
              "!a & (b + c) . [d] : e' # $ % < = > ? ` { } ~ \\ *, ;");
    EXPECT_EQ(p.chart->nbr_assertions(), 2);
    EXPECT_EQ(p.chart->assertion_textuelle(0), "");
    EXPECT_EQ(p.chart->assertion_textuelle(1), "x");
}

TEST(GtReader, LinksAndPolylines)
{
    parsed_chart p = parse_gt_text(chart_text(
        "IS: 0 0 0", "", "BeginLink: Conv: IdentS: 0 Line: 1 2 3 4 5 6 7 8 EndLine: IdentT: 9 Line: 1 2 3 4 EndLine: "
                         "EndLink: BeginLink: Div: IdentT: 0 Line: 0 0 0 9999999999999999999999 EndLine: EndLink:"));
    ASSERT_EQ(p.status, 0) << p.err;
    const tpen_fichier& c = *p.chart;
    ASSERT_EQ(c.nbr_liens(), 2);
    const lien_graphique& conv = c.ma_table_liens()[0];
    EXPECT_EQ(conv.type, LIEN_CONVERGENCE);
    ASSERT_EQ(conv.sousliens.size(), 2u);
    EXPECT_EQ(conv.sousliens.front().kind, LIEN_ETAPE);
    // In the convergence the step branch goes from the step and the transition branch goes to the
    // transition.
    EXPECT_EQ(conv.sousliens.front().sens, SENS_DEPUIS);
    EXPECT_EQ(conv.sousliens.front().coords, (std::list<long>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(conv.sousliens.back().ident, 9);
    EXPECT_EQ(conv.sousliens.back().sens, SENS_VERS);
    const lien_graphique& div = c.ma_table_liens()[1];
    EXPECT_EQ(div.type, LIEN_DIVERGENCE);
    // A transition branch of a divergence is SENS_DEPUIS, the reverse of its direction in a
    // convergence.
    EXPECT_EQ(div.sousliens.front().sens, SENS_DEPUIS);
    // The oversized coordinate saturates to LONG_MAX instead of wrapping round.
    EXPECT_EQ(div.sousliens.front().coords.back(), LONG_MAX);
}

// Random charts written as text, read back and compared with what was written.
TEST(GtReader, RandomChartsReadBackAsWritten)
{
    // A fixed seed keeps the 60 charts the same on every run. Charts may have no steps or no
    // transitions at all.
    std::mt19937 random(2024);
    for (int round = 0; round < 60; ++round) {
        const int steps = random() % 5;
        const int transitions = random() % 5;
        std::ostringstream step_text;
        for (int s = 0; s < steps; ++s) {
            // Step numbers are drawn from 0 to 6, so names can repeat. The coordinates (s, 2s)
            // keep the steps apart.
            step_text << (random() % 2 ? "IS: " : "NS: ") << random() % 7 << " " << s << " " << 2 * s;
            if (random() % 2)
                step_text << " Action: " << s << " \"N\" : \"a\" 1 \"P\" : \"1\" EndAction:";
            step_text << "\n";
        }
        std::ostringstream transition_text;
        std::vector<std::vector<int>> written_pre(transitions), written_post(transitions);
        for (int t = 0; t < transitions; ++t) {
            for (std::vector<int>* list : {&written_pre[t], &written_post[t]}) {
                const int n = random() % 4;
                for (int k = 0; k < n; ++k)
                    list->push_back(random() % (steps + 2));
            }
            // Transition t is numbered 10 + t. An empty step list is written as nothing between
            // FR: and TO:.
            transition_text << (t ? ",\n" : "") << 10 + t << " " << t << " 0 FR: ";
            for (const std::vector<int>* list : {&written_pre[t], &written_post[t]}) {
                for (size_t k = 0; k < list->size(); ++k)
                    transition_text << (k ? "," : "(") << (*list)[k] << (k + 1 == list->size() ? ")" : "");
                // After the pre list comes " TO: ", and after the post list the receptivity, which
                // closes the transition.
                transition_text << (list == &written_pre[t] ? " TO: " : " : \"r\"");
            }
        }
        parsed_chart p = parse_gt_text(chart_text(step_text.str(), transition_text.str()));
        ASSERT_EQ(p.status, 0) << p.err << chart_text(step_text.str(), transition_text.str());
        const tpen_fichier& c = *p.chart;
        ASSERT_EQ(c.nbr_etapes(), steps);
        ASSERT_EQ(c.nbr_transitions(), transitions);
        for (int t = 0; t < transitions; ++t) {
            std::set<int> pre, post;
            // The expected sets keep only the indices inside the step table, mirroring what the
            // reader drops.
            for (int s : written_pre[t])
                if (s < steps)
                    pre.insert(s);
            for (int s : written_post[t])
                if (s < steps)
                    post.insert(s);
            EXPECT_EQ(c.ens_ident_pre_transition(t), pre);
            EXPECT_EQ(c.ens_ident_post_transition(t), post);
            EXPECT_EQ(c.num_grafcet_transition(t), 10 + t);
        }
        // Both directions of the step-transition relation agree.
        for (int s = 0; s < steps; ++s) {
            // The sets read from the step side must agree, member by member, with the transitions'
            // own sets in both directions.
            for (int t = 0; t < transitions; ++t) {
                EXPECT_EQ(c.ens_ident_post_etape(s).count(t), c.ens_ident_pre_transition(t).count(s));
                EXPECT_EQ(c.ens_ident_pre_etape(s).count(t), c.ens_ident_post_transition(t).count(s));
            }
        }
    }
}
