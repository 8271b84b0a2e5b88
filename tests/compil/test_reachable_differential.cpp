// The compiled automaton against the concrete interpreter of the evolution
// rules: on random input sequences, for the example charts and for random
// charts, both must reach the same situation and emit the same outputs at
// every reaction.
#include "compil_test_charts.h"
#include "concrete_reaction.h"
#include "fba/fba_tools.h"
#include "kelm_compil_reachable.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>

using namespace compil_test;

namespace {

using ints = std::set<int>;

std::vector<bdd> receptivities_of(const tpen_BDD_fichier& chart)
{
    std::vector<bdd> receptivities;
    for (int t = 0; t < chart.chart().nbr_transitions(); ++t)
        receptivities.push_back(chart.bdd_receptivite_transition(t));
    return receptivities;
}

// The chart's literal array for situation X and the input vector of the
// automaton's inputs.
std::vector<int> chart_values(const tpen_BDD_fichier& chart, const FBA& fba, const ints& X,
                              const std::vector<int>& vector)
{
    std::vector<int> values(chart.nombre_variables(), 2);
    for (int k = 0; k < fba.get_inputs_number(); ++k)
        values[chart.man()->Index_var_by_name(fba.get_input(k))] = vector[k];
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
        values[chart.ident_cond_X_etape(s)] = X.count(s) ? 1 : 0;
    return values;
}

bool allowed(const tpen_BDD_fichier& chart, const std::vector<int>& values)
{
    bddpp_manager* m = chart.man();
    return m->Bdd_is_one_tautologic(m->Bdd_eval(chart.bdd_assertion_generale(), values.data()));
}

// In every situation of reached, under every input vector the assertions
// allow there, the automaton's forcing functions lead where the concrete
// evolution leads and its emissions are the concrete outputs. Returns the
// number of (situation, forbidden vector) pairs under which the concrete
// evolution cycles: reactions the automaton need not describe.
int expect_agreement_on_allowed_inputs(tpen_BDD_fichier& chart, const FBA& fba, const std::vector<ints>& reached,
                                       const std::string& label)
{
    bddpp_manager* fm = fba.get_manager();
    const int n = fba.get_state_variables_number();
    const int width = fba.get_inputs_number();
    const std::vector<bdd> receptivities = receptivities_of(chart);
    auto value_of = [fm](const bdd& f, const std::vector<int>& values) {
        const bdd r = fm->Bdd_eval(f, values.data());
        EXPECT_TRUE(fm->Bdd_is_tautology(r));
        return fm->Bdd_is_one_tautologic(r) ? 1 : 0;
    };
    int forbidden_cycles = 0;
    for (const ints& X0 : reached) {
        for (int bits = 0; bits < 1 << width; ++bits) {
            std::vector<int> vector(width);
            for (int k = 0; k < width; ++k)
                vector[k] = bits >> k & 1;
            const std::vector<int> values = chart_values(chart, fba, X0, vector);
            ints X, entered;
            const bool stable = concrete_reaction(chart, receptivities, X0, values, X, &entered);
            if (!allowed(chart, values)) {
                forbidden_cycles += stable ? 0 : 1;
                continue;
            }
            const std::string where = label + " from " + ensemble2S(X0) + " inputs " + fba_test::bits(vector);
            EXPECT_TRUE(stable) << where;
            if (!stable)
                continue;
            std::vector<int> automaton(2 * n + width, 2);
            for (int i = 0; i < n; ++i)
                automaton[i] = X0.count(i) ? 1 : 0;
            for (int k = 0; k < width; ++k)
                automaton[2 * n + k] = vector[k];
            for (int i = 0; i < n; ++i) {
                const int up = value_of(fba.get_forcing_to_1(i), automaton);
                EXPECT_NE(up, value_of(fba.get_forcing_to_0(i), automaton)) << where << " step " << i;
                EXPECT_EQ(up, X.count(i) ? 1 : 0) << where << " step " << i;
                automaton[n + i] = X.count(i) ? 1 : 0;
            }
            const std::vector<int> outputs = concrete_outputs(chart, X0, X, entered, values);
            for (int j = 0; j < fba.get_actions_number(); ++j) {
                int expected = 0;
                for (int o = 0; o < chart.chart().nbr_outputs(); ++o)
                    if (chart.chart().nom_output(o) == fba.get_action(j) && outputs[o])
                        expected = 1;
                EXPECT_EQ(value_of(fba.get_action_emission(j), automaton), expected) << where << " action " << j;
            }
        }
    }
    return forbidden_cycles;
}

// Runs the automaton and the interpreter side by side over reactions random
// input vectors (kept only when they satisfy the assertions in the current
// situation); returns the number of reactions compared.
int compare(tpen_BDD_fichier& chart, const FBA& fba, unsigned seed, int reactions, const std::string& label)
{
    bddpp_manager* m = chart.man();
    const int width = fba.get_inputs_number();
    std::vector<long> input_index;
    for (int k = 0; k < width; ++k)
        input_index.push_back(m->Index_var_by_name(fba.get_input(k)));
    std::vector<bdd> receptivities;
    for (int t = 0; t < chart.chart().nbr_transitions(); ++t)
        receptivities.push_back(chart.bdd_receptivite_transition(t));

    std::mt19937 random(seed);
    ints X;
    lis_Xtheta(chart, X);
    std::vector<std::vector<int>> sequence;
    std::vector<ints> situations;
    std::vector<std::vector<int>> outputs;
    for (int r = 0; r < reactions; ++r) {
        std::vector<int> vector(width), values;
        for (int attempt = 0;; ++attempt) {
            if (attempt == 100) {
                ADD_FAILURE() << label << ": no input satisfies the assertions";
                return r;
            }
            values.assign(chart.nombre_variables(), 2);
            for (int k = 0; k < width; ++k)
                values[input_index[k]] = vector[k] = random() % 2;
            for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
                values[chart.ident_cond_X_etape(s)] = X.count(s) ? 1 : 0;
            if (m->Bdd_is_one_tautologic(m->Bdd_eval(chart.bdd_assertion_generale(), values.data())))
                break;
        }
        ints next, entered;
        EXPECT_TRUE(concrete_reaction(chart, receptivities, X, values, next, &entered)) << label;
        sequence.push_back(vector);
        outputs.push_back(concrete_outputs(chart, X, next, entered, values));
        situations.push_back(next);
        X = next;
    }

    const std::vector<fba_test::reaction> trace = fba_test::simulate(fba, sequence);
    for (int r = 0; r < reactions; ++r) {
        const std::string where = label + " reaction " + std::to_string(r) + " inputs " + fba_test::bits(sequence[r]);
        std::vector<int> expected_state(fba.get_state_variables_number(), 0);
        for (int s : situations[r])
            expected_state[s] = 1;
        EXPECT_EQ(fba_test::bits(trace[r].state), fba_test::bits(expected_state)) << where;
        std::vector<int> expected_actions(fba.get_actions_number(), 0);
        for (int o = 0; o < chart.chart().nbr_outputs(); ++o)
            for (int j = 0; j < fba.get_actions_number(); ++j)
                if (fba.get_action(j) == chart.chart().nom_output(o) && outputs[r][o])
                    expected_actions[j] = 1;
        EXPECT_EQ(fba_test::bits(trace[r].actions), fba_test::bits(expected_actions)) << where;
        if (::testing::Test::HasFailure())
            return r;
    }
    return reactions;
}

// A ring of steps, each left on one input, under two assertions that exclude
// pairs of inputs: loops that the assertions often forbid.
std::string random_ring(std::mt19937& random)
{
    const char* inputs[] = {"a", "b", "c", "d"};
    const int steps = 2 + random() % 4;
    std::string step_text, transition_text;
    for (int s = 0; s < steps; ++s) {
        step_text += (s == 0 ? "IS: " : "NS: ") + std::to_string(s) + " 0 " + std::to_string(100 * s) + "\n";
        if (random() % 3 == 0)
            step_text += std::string("Action:\n") + (random() % 2 ? "0 \"N\"" : "1 \"P\"") + " : \"" +
                         inputs[random() % 4] + "\"\nEndAction:\n";
        transition_text += (s ? ",\n" : "") + std::to_string(s) + " 0 " + std::to_string(50 + 100 * s) + " FR: (" +
                           std::to_string(s) + ") TO: (" + std::to_string((s + 1) % steps) + ") : \"" +
                           inputs[random() % 4] + "\"";
    }
    std::string assertions;
    for (int k = 0; k < 2; ++k) {
        const int x = random() % 4;
        const int y = (x + 1 + random() % 3) % 4;
        assertions += std::string(k ? ", " : "") + "\"not (" + inputs[x] + " and " + inputs[y] + ")\"";
    }
    return gt("\"a\": bool\n\"b\": bool\n\"c\": bool\n\"d\": bool", "\"o\": bool\n\"p\": event", step_text,
              transition_text, assertions);
}

} // namespace

TEST(ReachableDifferential, ExampleCharts)
{
    const std::string folder = kelm_test::source_path("examples");
    int charts = 0;
    for (const std::string& file : kelm_test::list_files(folder)) {
        if (file.size() < 3 || file.compare(file.size() - 3, 3, ".gt") != 0)
            continue;
        auto chart = bdd_form(kelm_test::read_file(folder + "/" + file));
        ASSERT_TRUE(chart) << file;
        ASSERT_EQ(chart->check_interpreted_parallelism(), "") << file;
        std::ostringstream log;
        std::unique_ptr<FBA> fba = genere_FBA_symbolique(*chart, log);
        for (unsigned seed = 1; seed <= 4; ++seed)
            EXPECT_EQ(compare(*chart, *fba, seed, 60, file), 60) << file;
        ++charts;
    }
    EXPECT_GE(charts, 3);
}

// Random charts without interpreted parallelism whose receptivities and
// action conditions read inputs and step activities only.
TEST(ReachableDifferential, RandomCharts)
{
    std::mt19937 random(1848);
    int compiled = 0, refused = 0;
    for (int round = 0; round < 1000; ++round) {
        const std::string text = random_chart(random);
        auto chart = bdd_form(text);
        ASSERT_TRUE(chart) << text;
        if (!chart->check_interpreted_parallelism().empty())
            continue;
        ints failing;
        const int verdict = explore(*chart, failing);
        if (verdict != PFI_STABLE) {
            // A refused chart must be refused for a reason the interpreter sees.
            if (verdict == PFI_INDETERMINISME) {
                EXPECT_TRUE(inactive_cycle(*chart, failing)) << text;
            } else {
                std::vector<bdd> receptivities;
                for (int t = 0; t < chart->chart().nbr_transitions(); ++t)
                    receptivities.push_back(chart->bdd_receptivite_transition(t));
                bool cycle = false;
                for (int v = 0; v < 8 && !cycle; ++v) {
                    std::vector<int> values(chart->nombre_variables(), 2);
                    for (const char* input : {"a", "b", "c"})
                        values[chart->man()->Index_var_by_name(input)] = v >> (input[0] - 'a') & 1;
                    ints X;
                    cycle = !concrete_reaction(*chart, receptivities, failing, values, X);
                }
                EXPECT_TRUE(cycle) << text;
            }
            ++refused;
            continue;
        }
        std::ostringstream log;
        std::unique_ptr<FBA> fba = genere_FBA_symbolique(*chart, log);
        ASSERT_EQ(compare(*chart, *fba, round, 30, text), 30);
        ++compiled;
    }
    EXPECT_GT(compiled, 250);
    EXPECT_GT(refused, 0);
}

// Charts whose loops or undecided receptivities concern only inputs that the
// assertions forbid: they compile, and their automata follow the concrete
// evolution under every allowed input of every situation they reach.
TEST(ReachableDifferential, ChartsWhoseFailuresTheAssertionsForbid)
{
    struct Case {
        const char* file;
        bool forbidden_cycles;
    } cases[] = {
        // 0 -> 1 -> 2 -> 3 -> 0 on s, a, b, c: s and c exclude each other.
        {"assertion_loop.gt", true},
        // Parallel branches on a then b, c then d: a and b exclude each other.
        {"assertion_parallel_loop.gt", true},
        // A receptivity reading its own step's activation, true whenever the
        // assertion holds.
        {"assertion_causality.gt", false},
    };
    for (const Case& c : cases) {
        auto chart = bdd_form(kelm_test::read_file(kelm_test::source_path(std::string("tests/compil/charts/") + c.file)));
        ASSERT_TRUE(chart) << c.file;
        ints failing;
        std::vector<ints> reached;
        ASSERT_EQ(explore(*chart, failing, &reached), PFI_STABLE) << c.file << " fails from " << ensemble2S(failing);
        std::ostringstream log;
        std::unique_ptr<FBA> fba = genere_FBA_symbolique(*chart, log);
        const int cycles = expect_agreement_on_allowed_inputs(*chart, *fba, reached, c.file);
        // The inputs the assertions forbid do make these loops cycle.
        EXPECT_EQ(cycles > 0, c.forbidden_cycles) << c.file;
    }
}

// Random charts under random assertions, and rings of steps whose loops the
// assertions often forbid: a refused chart fails on inputs the assertions
// allow (a cycle under the inputs that the failure line names, an
// undeterminism only around a cycle of steps inactive at the start), and a
// compiled one follows the concrete evolution under every allowed input.
TEST(ReachableDifferential, RandomChartsUnderAssertions)
{
    const char* assertions[] = {"\"not (a and b)\"", "\"a or b\"", "\"not (a and not b)\"",
                                "\"not (b and c)\"", "\"not (a and c)\", \"not (b and not c)\""};
    std::mt19937 random(4466);
    int compiled = 0, refused = 0, despite_forbidden_cycles = 0;
    for (int round = 0; round < 600; ++round) {
        const std::string text = round % 2 ? random_ring(random) : random_chart(random, assertions[round / 2 % 5]);
        auto chart = bdd_form(text);
        ASSERT_TRUE(chart) << text;
        if (!chart->check_interpreted_parallelism().empty())
            continue;
        ints failing;
        std::vector<ints> reached;
        const int verdict = explore(*chart, failing, &reached);
        if (verdict == PFI_INDETERMINISME) {
            EXPECT_TRUE(inactive_cycle(*chart, failing)) << text;
            ++refused;
        } else if (verdict == PFI_CYCLE) {
            const tpe_lieu_echec where = PFI_localise_echec(*chart, failing);
            ASSERT_EQ(where.resultat, PFI_CYCLE) << text;
            bddpp_manager* m = chart->man();
            std::vector<int> values(chart->nombre_variables(), 2);
            if (!m->Bdd_is_one_tautologic(where.cond))
                m->Bdd_to_literals(m->Bdd_satisfy(where.cond), values.data());
            for (const std::set<int>* inputs : {&chart->ens_conditions_externes(), &chart->ens_evenements_externes()})
                for (int v : *inputs)
                    values[v] = values[v] == 2 ? 0 : values[v];
            for (int s = 0; s < chart->chart().nbr_etapes(); ++s)
                values[chart->ident_cond_X_etape(s)] = failing.count(s) ? 1 : 0;
            EXPECT_TRUE(allowed(*chart, values)) << text;
            ints X;
            EXPECT_FALSE(concrete_reaction(*chart, receptivities_of(*chart), failing, values, X)) << text;
            ++refused;
        } else {
            std::ostringstream log;
            std::unique_ptr<FBA> fba = genere_FBA_symbolique(*chart, log);
            if (expect_agreement_on_allowed_inputs(*chart, *fba, reached, text) > 0)
                ++despite_forbidden_cycles;
            if (::testing::Test::HasFailure())
                return;
            ++compiled;
        }
    }
    EXPECT_GT(compiled, 150);
    EXPECT_GT(refused, 0);
    EXPECT_GT(despite_forbidden_cycles, 0);
}
