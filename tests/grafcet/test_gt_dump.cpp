// The dump of a chart into the log and the printers of its elements.
#include "gt_parse_util.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

using kelm_test::read_file;
using kelm_test::source_path;

namespace {

// Parses a chart file and returns its dump. A failed parse is recorded as a test failure, but any
// chart that was built is still dumped, and an empty string comes back when there is none, so the
// golden comparison fails instead of dereferencing null.
std::string dump_of(const std::string& chart_file)
{
    parsed_chart p = parse_gt_text(read_file(source_path(chart_file)));
    EXPECT_EQ(p.status, 0) << p.err;
    std::ostringstream out;
    if (p.chart)
        p.chart->put(out);
    return out.str();
}

// Renders any value through its stream operator, so each element printer is checked by the exact
// text it writes.
template <class T> std::string printed(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

TEST(GtDump, GoldenCharts)
{
    // The golden files hold the whole dump byte for byte, so a change in any printer, heading or
    // spacing shows up here as a mismatch.
    EXPECT_EQ(dump_of("examples/door.gt"), read_file(source_path("tests/golden/grafcet/door.dump")));
    EXPECT_EQ(dump_of("tests/golden/grafcet/small.gt"), read_file(source_path("tests/golden/grafcet/small.dump")));
}

TEST(GtDump, EmptyChart)
{
    // Every section is present but empty, which pins down the headings, the zero counts and the
    // column captions that are written even with no rows.
    parsed_chart p = parse_gt_text("Name: e Input: EndInput: Output: EndOutput: Step: EndStep: Transition: "
                                   "EndTransition: Link: EndLinkTable: Assertion: EndAssertion:");
    ASSERT_EQ(p.status, 0) << p.err;
    std::ostringstream out;
    p.chart->put(out);
    const std::string sets = " ENSEMBLE DES IDENTIFICATEURS DES CONDITIONS EXTERNES\n{}\n\n"
                             " ENSEMBLE DES IDENTIFICATEURS DES EVENEMENTS EXTERNES\n{}\n\n"
                             " ENSEMBLE DES IDENTIFICATEURS DES CONDITIONS INTERNES\n{}\n\n"
                             " ENSEMBLE DES IDENTIFICATEURS DES EVENEMENTS INTERNES\n{}\n\n\n";
    EXPECT_EQ(out.str(), "  NOM MODULE : e\n\n"
                         "  NB INPUTS : 0\n\n  TABLE DES INPUTS\n  n  variables : type\n\n"
                         "  NB OUTPUTS : 0\n\n  TABLE DES OUTPUTS\n  n  variables : type\n\n"
                         "  NB ASSERTIONS : 0\n\n  TABLE DES ASSERTIONS\n  n  bdd \n\n"
                         "  NB ETAPES : 0\n\n  TABLE DES ETAPES \n"
                         "  n   type        nom    actions associees  transitions associees\n\n"
                         "  NB TRANSITIONS : 0\n\n  TABLE DES TRANSITIONS\n  n nom gardee receptivite   etapes associees\n\n" +
                             sets + "LIENS GRAPHIQUES 0\n");
}

TEST(GtDump, ElementPrinters)
{
    EXPECT_EQ(printed(gt_declaration_variables("event", "tick")), "tick : event");
    EXPECT_EQ(printed(tpen_action(3, ACTION_P, "1")), "3 4 1");
    EXPECT_EQ(ensemble2S({}), "{}");
    // Sets print in ascending order, comma separated without spaces, whatever order they were
    // built in: {12, 3, 7} gives {3,7,12}.
    EXPECT_EQ(ensemble2S({12, 3, 7}), "{3,7,12}");
    // An empty polyline still prints its parentheses and the newline.
    EXPECT_EQ(printed(tpe_graphique({1, 2, 3, 4})), "(1, 2, 3, 4)\n");
    EXPECT_EQ(printed(tpe_graphique()), "()\n");

    // Direction 0 prints as "from" for a transition branch, the same as SENS_DEPUIS.
    struct Case {
        int kind;
        int sens;
        std::string text;
    } branches[] = {
        {LIEN_TRANSITION, SENS_VERS, "to transition: 5 : (1, 2)\n"},
        {LIEN_TRANSITION, SENS_DEPUIS, "from transition: 5 : (1, 2)\n"},
        {LIEN_TRANSITION, 0, "from transition: 5 : (1, 2)\n"},
        {LIEN_ETAPE, SENS_VERS, "to step: 5 : (1, 2)\n"},
        {LIEN_ETAPE, SENS_DEPUIS, "from step: 5 : (1, 2)\n"},
    };
    tpe_graphique line({1, 2});
    for (const Case& c : branches)
        EXPECT_EQ(printed(lien_graphique_elem(c.kind, c.sens, 5, &line)), c.text);

    EXPECT_EQ(printed(lien_graphique(LIEN_CONVERGENCE, nullptr)), "536870912 0 0 CONVERGENCE  ()");
    // Both branches are built with direction 0, yet the step prints as "from" and the transition
    // as "to". The convergence constructor therefore sets directions by branch kind, and branches
    // print in list order, separated by ", ".
    std::list<lien_graphique_elem> two = {lien_graphique_elem(LIEN_ETAPE, 0, 0, &line),
                                          lien_graphique_elem(LIEN_TRANSITION, 0, 1, &line)};
    EXPECT_EQ(printed(lien_graphique(LIEN_CONVERGENCE, &two)),
              "1 2 0 CONVERGENCE  (from step: 0 : (1, 2)\n, to transition: 1 : (1, 2)\n)");
}
