/*
 * Builds the expected traces that the target tests compare against, by evaluating an automaton
 * directly on its forcing and emission functions. simulate keeps the current state and, for each
 * input vector, fills a literal array: state variable i at i, its next value at n+i, input k at
 * 2n+k. It first computes every next value from the forcing functions, then writes those next
 * values in before evaluating the emissions, which may read them. The remaining helpers run shell
 * commands and format bit strings.
 */
#include "fba/fba_tools.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

namespace fba_test {

static int evaluate(const FBA& fba, const bdd& f, const std::vector<int>& values)
{
    bddpp_manager* m = fba.get_manager();
    // Slots still at 2 are left unassigned, so the result is constant only if f read nothing but
    // assigned variables.
    const bdd r = m->Bdd_eval(f, values.data());
    EXPECT_TRUE(m->Bdd_is_tautology(r)) << "function reads an unassigned variable";
    return m->Bdd_is_one_tautologic(r) ? 1 : 0;
}

std::vector<int> initial_state(const FBA& fba)
{
    std::vector<int> state;
    for (int i = 0; i < fba.get_state_variables_number(); i++)
        state.push_back(fba.variable_initialy_true(i) ? 1 : 0);
    return state;
}

std::vector<reaction> simulate(const FBA& fba, const std::vector<std::vector<int>>& inputs)
{
    const int n = fba.get_state_variables_number();
    const int m = fba.get_inputs_number();
    std::vector<int> state = initial_state(fba);
    std::vector<reaction> trace;
    for (const std::vector<int>& x : inputs) {
        // Literal array by variable index: state, next state, inputs.
        std::vector<int> values(2 * n + m, 2);
        for (int i = 0; i < n; i++)
            values[i] = state[i];
        for (int k = 0; k < m; k++)
            values[2 * n + k] = x[k];
        reaction r;
        for (int i = 0; i < n; i++) {
            const int up = evaluate(fba, fba.get_forcing_to_1(i), values);
            const int down = evaluate(fba, fba.get_forcing_to_0(i), values);
            // Exactly one of the two forcing functions must hold, and the next value is taken from
            // forcing-to-1.
            EXPECT_NE(up, down) << "state variable " << i << " undetermined after " << trace.size() << " reactions";
            r.state.push_back(up);
        }
        // The emissions are evaluated only after the next state is filled in, because they may
        // read it.
        for (int i = 0; i < n; i++)
            values[n + i] = r.state[i];
        for (int j = 0; j < fba.get_actions_number(); j++)
            r.actions.push_back(evaluate(fba, fba.get_action_emission(j), values));
        state = r.state;
        trace.push_back(r);
    }
    return trace;
}

std::vector<std::vector<int>> input_sequence(int width, int count, unsigned seed)
{
    std::vector<std::vector<int>> sequence;
    unsigned x = seed;
    for (int r = 0; r < count; r++) {
        std::vector<int> v;
        for (int k = 0; k < width; k++) {
            // A fixed linear congruential step, keeping bit 16 of each value, so the same seed
            // always yields the same sequence.
            x = x * 1103515245u + 12345u;
            v.push_back((x >> 16) & 1);
        }
        sequence.push_back(v);
    }
    return sequence;
}

int run_command(const std::string& command, std::string& output)
{
    output.clear();
    // Appending 2>&1 merges the command's standard error into the captured text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int status = pclose(pipe);
    // A process killed by a signal, like a failed popen, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool tool_available(const std::string& program)
{
    std::string output;
    // The shell's "command -v" exits with 0 only when it finds the program.
    return run_command("command -v " + program, output) == 0;
}

std::string bits(const std::vector<int>& values)
{
    std::string text;
    for (int v : values)
        text += v ? '1' : '0';
    return text;
}

} // namespace fba_test
