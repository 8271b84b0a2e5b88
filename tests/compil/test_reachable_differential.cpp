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
    for (int t = 0; t < chart.nbr_transitions(); ++t)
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
            for (int s = 0; s < chart.nbr_etapes(); ++s)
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
        for (int o = 0; o < chart.nbr_outputs(); ++o)
            for (int j = 0; j < fba.get_actions_number(); ++j)
                if (fba.get_action(j) == chart.nom_output(o) && outputs[r][o])
                    expected_actions[j] = 1;
        EXPECT_EQ(fba_test::bits(trace[r].actions), fba_test::bits(expected_actions)) << where;
        if (::testing::Test::HasFailure())
            return r;
    }
    return reactions;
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
                for (int t = 0; t < chart->nbr_transitions(); ++t)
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
