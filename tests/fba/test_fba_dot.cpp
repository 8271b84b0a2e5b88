// The Graphviz picture of the automaton against a concrete exploration of the
// same automaton: from every reachable situation, every input vector must
// follow exactly one edge, to the situation the forcing functions give, with
// the impulse actions the emission functions give. Rendered by dot.
#include "FBA_dot.h"
#include "compil/compil_test_charts.h"
#include "fba/fba_tools.h"
#include "kelm_compil_reachable.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace {

// One parsed edge: source and target node ids, the condition text that comes before " / " in the
// label, and the impulse actions after it, split on ", ".
struct dot_edge {
    std::string from;
    std::string to;
    std::string cond;
    std::vector<std::string> impulses;
};

struct dot_graph {
    // Node id -> its label's lines: the situation, then continuous actions.
    std::map<std::string, std::vector<std::string>> nodes;
    std::vector<dot_edge> edges;
    // Id of the node drawn with peripheries=2; it stays empty if no node line carries that
    // attribute.
    std::string initial_node;
};

// Returns the text between `label="` (7 characters, hence the +7) and the next double quote, e.g.
// `s1 [label="{a}\nb"]` gives `{a}\nb`; a line without a label gives an empty string.
std::string label_of(const std::string& line)
{
    const size_t at = line.find("label=\"");
    if (at == std::string::npos)
        return "";
    const size_t end = line.find('"', at + 7);
    return line.substr(at + 7, end - at - 7);
}

// Splits at every occurrence of separator and keeps empty pieces, so it always returns at least
// one part: "a, b" on ", " gives {"a","b"} and an empty text gives {""}.
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Only lines whose first non-blank character is 's' count: with " -> " they are edges, otherwise
// nodes, and every other line of the dot text is skipped.
dot_graph parse_dot(const std::string& text)
{
    dot_graph g;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = line.substr(line.find_first_not_of(' '));
        // rfind at position 0 is a starts-with test for the 's' that begins node ids.
        if (t.rfind("s", 0) != 0)
            continue;
        const size_t arrow = t.find(" -> ");
        if (arrow == std::string::npos) {
            const std::string id = t.substr(0, t.find(' '));
            // The label's line breaks are the two characters backslash and n in the dot source,
            // not a newline, so the split is on that escape.
            g.nodes[id] = split(label_of(t), "\\n");
            if (t.find("peripheries=2") != std::string::npos)
                g.initial_node = id;
            continue;
        }
        dot_edge e;
        e.from = t.substr(0, arrow);
        // The target id runs from just after the arrow up to the next space, where the attribute
        // list begins.
        e.to = t.substr(arrow + 4, t.find(' ', arrow + 4) - arrow - 4);
        // An edge label reads "cond / imp1, imp2"; with no " / " the whole label is the condition
        // and the edge carries no impulses.
        const std::vector<std::string> parts = split(label_of(t), " / ");
        e.cond = parts[0];
        if (parts.size() > 1)
            e.impulses = split(parts[1], ", ");
        g.edges.push_back(e);
    }
    return g;
}

// Braces around the comma-separated names of the active state variables, in index order: a state
// {1,0,1} over variables a, b, c gives "{a,c}". This text must equal the first label line of the
// node, since check_graph looks nodes up by it.
std::string situation_label(const FBA& fba, const std::vector<int>& state)
{
    std::string label = "{";
    for (size_t i = 0; i < state.size(); ++i)
        if (state[i])
            label += (label.size() > 1 ? "," : "") + fba.get_state_variable(static_cast<int>(i));
    return label + "}";
}

// Checks the graph against the automaton; returns the number of
// (situation, input vector) pairs checked.
int check_graph(const FBA& fba, const dot_graph& g, const std::list<String>& impulses, const std::string& where)
{
    bddpp_manager* m = fba.get_manager();
    const int n = fba.get_state_variables_number();
    const int inputs = fba.get_inputs_number();
    // Situation text (first label line) to node id; it is the only link between a concrete state
    // and a drawn node.
    std::map<std::string, std::string> node_of;
    for (const auto& node : g.nodes)
        node_of[node.second.front()] = node.first;
    // Conditions are parsed once, in edge order, so conds[k] always belongs to g.edges[k].
    std::vector<bdd> conds;
    for (const dot_edge& e : g.edges) {
        int error = 0;
        conds.push_back(m->Parse_expression(e.cond, &error));
        EXPECT_EQ(error, 0) << where << ": " << e.cond;
    }

    std::vector<int> initial = fba_test::initial_state(fba);
    // The node marked initial must be the node of the automaton's initial situation.
    EXPECT_EQ(g.initial_node, node_of[situation_label(fba, initial)]) << where;
    // Breadth-first search over reachable situations; found holds every situation seen so far and
    // is searched linearly so each one is queued once.
    std::vector<std::vector<int>> found = {initial};
    std::deque<std::vector<int>> worklist = {initial};
    int checked = 0;
    while (!worklist.empty()) {
        const std::vector<int> state = worklist.front();
        worklist.pop_front();
        const std::string from = situation_label(fba, state);
        EXPECT_TRUE(node_of.count(from)) << where << ": no node " << from;
        // Every input vector in turn: bit k of v is the value of input k, so 2^inputs vectors per
        // situation.
        for (int v = 0; v < (1 << inputs); ++v) {
            // Values follow the variable order: n current-state slots, n next-state slots, then
            // the inputs. The next-state slots hold 2 until an edge is being checked, when they
            // receive the computed next situation.
            std::vector<int> values(2 * n + inputs, 2);
            for (int i = 0; i < n; ++i)
                values[i] = state[i];
            for (int k = 0; k < inputs; ++k)
                values[2 * n + k] = v >> k & 1;
            std::vector<int> next(n);
            bool covered = true;
            for (int i = 0; i < n; ++i) {
                const int up = m->Bdd_eval_for_literal(fba.get_forcing_to_1(i), values.data());
                const int down = m->Bdd_eval_for_literal(fba.get_forcing_to_0(i), values.data());
                // A vector is covered only when every variable is forced exactly one way; a
                // variable forced both ways, or neither way, leaves it uncovered, and its
                // successor is neither checked nor explored.
                covered = covered && up != down;
                // The next value of a variable is its forcing-to-1 value, which for a covered
                // vector is the complement of its forcing-to-0 value.
                next[i] = up;
            }
            int matches = 0;
            for (size_t k = 0; k < g.edges.size(); ++k) {
                // Only edges leaving this situation's node whose condition evaluates to 1 here are
                // counted.
                if (g.edges[k].from != node_of[from] || m->Bdd_eval_for_literal(conds[k], values.data()) != 1)
                    continue;
                ++matches;
                // An uncovered vector still counts its matching edges, so the check after the loop
                // can require that there be none.
                if (!covered)
                    continue;
                EXPECT_EQ(g.edges[k].to, node_of[situation_label(fba, next)]) << where << " from " << from;
                // The next situation is written into the next-state slots before the emissions are
                // evaluated, because emissions may read the next situation.
                for (int i = 0; i < n; ++i)
                    values[n + i] = next[i];
                std::vector<std::string> emitted;
                // Impulse actions are collected in action index order, so the label must list them
                // in that same order for the vectors to compare equal.
                for (int j = 0; j < fba.get_actions_number(); ++j)
                    if (std::find(impulses.begin(), impulses.end(), fba.get_action(j)) != impulses.end() &&
                        m->Bdd_eval_for_literal(fba.get_action_emission(j), values.data()) == 1)
                        emitted.push_back(fba.get_action(j));
                EXPECT_EQ(g.edges[k].impulses, emitted) << where << " from " << from;
                // A continuous action emitted on the way in is listed on the node.
                const std::vector<std::string>& lines = g.nodes.at(g.edges[k].to);
                for (int j = 0; j < fba.get_actions_number(); ++j) {
                    if (std::find(impulses.begin(), impulses.end(), fba.get_action(j)) != impulses.end() ||
                        m->Bdd_eval_for_literal(fba.get_action_emission(j), values.data()) != 1)
                        continue;
                    bool listed = false;
                    // An action counts as listed on any line after the situation line, either
                    // alone or as a conditional "name if ..." line.
                    for (size_t l = 1; l < lines.size(); ++l)
                        listed = listed || lines[l] == fba.get_action(j) || lines[l].rfind(fba.get_action(j) + " if ", 0) == 0;
                    EXPECT_TRUE(listed) << where << ": " << fba.get_action(j) << " on " << lines.front();
                }
            }
            // Exactly one edge for a vector the automaton covers, none otherwise.
            EXPECT_EQ(matches, covered ? 1 : 0) << where << " from " << from << " inputs " << v;
            ++checked;
            // Only covered vectors give a successor to explore, each new situation queued once.
            if (covered && std::find(found.begin(), found.end(), next) == found.end()) {
                found.push_back(next);
                worklist.push_back(next);
            }
        }
    }
    // Every drawn node must be reachable: the number of situations found equals the number of
    // nodes.
    EXPECT_EQ(found.size(), g.nodes.size()) << where;
    return checked;
}

} // namespace

TEST(FbaDot, EdgesFollowTheAutomaton)
{
    std::vector<std::pair<std::string, std::string>> charts;
    // The three example charts come first, read from the source tree.
    for (const char* name : {"door", "press", "lift"})
        charts.push_back({name, kelm_test::read_file(kelm_test::source_path(std::string("examples/") + name + ".gt"))});
    // A fixed seed makes the random charts the same on every run; they fill the list up to 150
    // charts.
    std::mt19937 random(77);
    while (charts.size() < 150)
        charts.push_back({"random chart " + std::to_string(charts.size()), compil_test::random_chart(random)});
    int compiled = 0, checked = 0;
    for (size_t c = 0; c < charts.size(); ++c) {
        auto chart = compil_test::bdd_form(charts[c].second);
        ASSERT_TRUE(chart) << charts[c].first;
        std::set<int> failing;
        // Charts that fail the interpreted-parallelism check or whose exploration does not end in
        // PFI_STABLE are skipped rather than failed.
        if (!chart->check_interpreted_parallelism().empty() || compil_test::explore(*chart, failing) != PFI_STABLE)
            continue;
        std::ostringstream log;
        std::unique_ptr<FBA> fba = genere_FBA_symbolique(*chart, log);
        const std::list<String> impulses = chart->chart().liste_outputs_impulsionnelles();
        std::ostringstream dot;
        // The chart index modulo 3 cycles the output level through 0, 1 and 2.
        DOT_put(*fba, dot, static_cast<int>(c % 3), impulses);
        // The failure context holds the chart's name and the whole dot text.
        checked += check_graph(*fba, parse_dot(dot.str()), impulses, charts[c].first + "\n" + dot.str());
        ++compiled;
    }
    // Lower bounds ensure the loop actually compiled and checked enough charts to mean something,
    // instead of skipping them all.
    EXPECT_GT(compiled, 30);
    EXPECT_GT(checked, 300);
}

TEST(FbaDot, GraphvizRendersTheExamples)
{
    // Without the dot tool installed the test is skipped.
    if (!fba_test::tool_available("dot"))
        GTEST_SKIP() << "SKIPPED: Graphviz is not installed (scripts/install-deps.sh installs it)";
    kelm_test::scratch_dir dir;
    for (const char* name : {"door", "press", "lift"}) {
        kelm_test::write_file(dir.file(std::string(name) + ".gt"),
                              kelm_test::read_file(kelm_test::source_path(std::string("examples/") + name + ".gt")));
        // The command-line program writes name.dot next to the chart in the scratch directory,
        // which dot then renders to SVG.
        const kelm_test::run_result r = kelm_test::run_kelm(dir.path(), {name, "-dot", "-O2"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string output;
        EXPECT_EQ(fba_test::run_command("dot -Tsvg '" + dir.file(std::string(name) + ".dot") + "' -o '" +
                                            dir.file(std::string(name) + "_dot.svg") + "'",
                                        output),
                  0)
            << output;
        // The rendered file must contain an svg element.
        EXPECT_NE(kelm_test::read_file(dir.file(std::string(name) + "_dot.svg")).find("<svg"), std::string::npos);
    }
}
