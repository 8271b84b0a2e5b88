/*
 * Builds chart fixtures for the compilation tests. It assembles .gt text from section bodies,
 * reads it with the generated scanner and parser, wraps the chart in a BDD form under the engine
 * named by engine_under_test, and explores reachable situations breadth-first with PFI_symbolique.
 * engine_under_test is global state that under_each_engine sets before each test and bdd_form
 * reads, so it must be set before bdd_form is called.
 */
#include "compil_test_charts.h"

#include "class_gt_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <list>
#include <sstream>

namespace compil_test {

std::string gt(const std::string& inputs, const std::string& outputs, const std::string& steps,
               const std::string& transitions, const std::string& assertions)
{
    // The sections follow a fixed order, and the Link section is always empty.
    return "Name: m\nInput:\n" + inputs + "\nEndInput:\nOutput:\n" + outputs + "\nEndOutput:\nStep:\n" + steps +
           "\nEndStep:\nTransition:\n" + transitions + "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\n" +
           assertions + "\nEndAssertion:\n";
}

std::unique_ptr<tpen_fichier> read_chart(const std::string& text)
{
    std::istringstream in(text);
    // The reader's log goes to this local stream and is dropped.
    std::ostringstream log;
    gtFlexLexer scanner(&in, &log);
    class_gt_parser parser;
    parser.scanner = &scanner;
    int status = parser.parse(log, 0);
    EXPECT_EQ(status, 0) << text;
    if (status != 0)
        return nullptr;
    return std::move(parser.chart);
}

std::unique_ptr<tpen_BDD_fichier> bdd_form(const std::string& text)
{
    std::unique_ptr<tpen_fichier> chart = read_chart(text);
    if (!chart)
        return nullptr;
    return std::make_unique<tpen_BDD_fichier>(std::move(chart), bdd_policy{engine_under_test, true});
}

bdd_engine engine_under_test = bdd_engine::fast;

std::string engine_name(const testing::TestParamInfo<bdd_engine>& info)
{
    return info.param == bdd_engine::literal ? "literal" : "fast";
}

bdd expr(tpen_BDD_fichier& chart, const std::string& text)
{
    int error = 0;
    // The two-argument form refuses a "<...>" priority prefix. A nonzero error fails the test, but
    // the BDD is still returned.
    bdd f = chart.man()->Parse_expression(text, &error);
    EXPECT_EQ(error, 0) << text;
    return f;
}

std::set<int> vars(const tpen_BDD_fichier& chart, std::initializer_list<const char*> names)
{
    std::set<int> result;
    for (const char* name : names) {
        // A name the chart lacks fails the test but still adds its negative index to the set.
        long index = chart.man()->Index_var_by_name(name);
        EXPECT_GE(index, 0) << name;
        result.insert(static_cast<int>(index));
    }
    return result;
}

// Of the eight draws, cases 0 to 6 give one literal each, and the default case (7) gives "1".
// X1..Xsteps name step activities. The first step is always IS, and each later one is IS one time
// in four. Transitions are joined with ",\n", and one receptivity in five gets a leading ':'.
std::string random_chart(std::mt19937& random, const std::string& assertions)
{
    const int steps = 2 + random() % 3;
    auto literal = [&random, steps]() -> std::string {
        switch (random() % 8) {
        case 0:
            return "a";
        case 1:
            return "not a";
        case 2:
            return "b";
        case 3:
            return "not b";
        case 4:
            return "c";
        case 5:
            return "X" + std::to_string(1 + random() % steps);
        case 6:
            return "not X" + std::to_string(1 + random() % steps);
        default:
            return "1";
        }
    };
    auto condition = [&random, &literal]() {
        std::string text = literal();
        if (random() % 2)
            text += std::string(random() % 2 ? " and " : " or ") + literal();
        return text;
    };

    std::string step_text;
    for (int s = 0; s < steps; ++s) {
        step_text += (s == 0 || random() % 4 == 0 ? "IS: " : "NS: ") + std::to_string(s + 1) + " 0 " +
                     std::to_string(100 * s) + "\n";
        const int actions = random() % 3;
        if (actions == 0)
            continue;
        step_text += "Action:\n";
        for (int k = 0; k < actions; ++k)
            step_text += std::to_string(random() % 4) + (random() % 2 ? " \"N\"" : " \"P\"") + " : \"" +
                         condition() + "\"\n";
        step_text += "EndAction:\n";
    }
    std::string transition_text;
    const int transitions = 1 + random() % 4;
    for (int t = 0; t < transitions; ++t) {
        std::string receptivity = condition();
        if (random() % 5 == 0)
            receptivity = ":" + receptivity;
        transition_text += (t ? ",\n" : "") + std::to_string(t + 1) + " 0 " + std::to_string(50 + 100 * t) +
                           " FR: (" + std::to_string(random() % steps) + ") TO: (" +
                           std::to_string(random() % steps) + ") : \"" + receptivity + "\"";
    }
    return gt("\"a\": bool\n\"b\": bool\n\"c\": event", "\"o1\": bool\n\"p1\": event\n\"o2\": bool\n\"p2\": event",
              step_text, transition_text, assertions);
}

// A situation is a set of ints. Each dequeued situation is checked with PFI_symbolique, and the
// first non-stable result returns at once with that situation in failing. New final situations are
// found by a linear search in found, so each one is queued once. reached is written only on
// success.
int explore(tpen_BDD_fichier& chart, std::set<int>& failing, std::vector<std::set<int>>* reached)
{
    std::set<int> initial;
    lis_Xtheta(chart, initial);
    std::vector<std::set<int>> found = {initial};
    std::deque<std::set<int>> worklist = {initial};
    std::ostringstream quiet;
    while (!worklist.empty()) {
        const std::set<int> Z = worklist.front();
        worklist.pop_front();
        std::list<trans_instantanee> evolutions;
        std::set<int> culprits;
        const int r = PFI_symbolique(chart, Z, {}, {}, &evolutions, &culprits, false, quiet);
        if (r != PFI_STABLE) {
            failing = Z;
            return r;
        }
        for (const trans_instantanee& e : evolutions) {
            if (std::find(found.begin(), found.end(), e.final) == found.end()) {
                found.push_back(e.final);
                worklist.push_back(e.final);
            }
        }
    }
    if (reached)
        *reached = found;
    return PFI_STABLE;
}

bool reachable_mode_compiles(const std::string& text)
{
    auto chart = bdd_form(text);
    std::set<int> failing;
    // && stops at the first failing check, so exploration runs only when
    // check_interpreted_parallelism reports nothing.
    return chart->check_interpreted_parallelism().empty() && explore(*chart, failing) == PFI_STABLE;
}

} // namespace compil_test
