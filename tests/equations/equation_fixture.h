// Equation automata built directly in tests, the way the equational
// compilation builds them from a chart, and a direct evaluator of their
// equations to compare generated programs with.
#ifndef KELM_TEST_EQUATION_FIXTURE_H
#define KELM_TEST_EQUATION_FIXTURE_H

#include "b_automaton.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eq_fixture {

struct step_def {
    String name;
    int initial;
};

struct transition_def {
    std::vector<int> pre;
    std::vector<int> post;
    String receptivity;
    int guarded;
};

// Qualifiers R, S, P (2, 3, 4) act on the step's activation, the others
// while the step is active.
struct action_def {
    int step;
    int output;
    int qualifier;
    String condition;
};

struct chart_def {
    std::vector<step_def> steps;
    std::vector<String> inputs;
    std::vector<String> outputs;
    std::vector<transition_def> transitions;
    std::vector<action_def> actions;
    String assertion = "1";
};

// Declarations, registers and equations of the chart: one set/reset register
// per step with its RE, FE, ZX and RTL signals, as the equational mode does.
std::unique_ptr<b_automaton> build(const chart_def& chart);

// Steps 1 (initial) and 2; inputs a, b; outputs o, p. Transition 1 -> 2 on
// a, guarded; 2 -> 1 on b, unguarded. Step 2 emits o (N, "1") and p (S, "b").
chart_def two_step_chart();
// Three steps, a guarded divergence, an unguarded chain and several actions.
chart_def three_step_chart();
// An unguarded cycle 1 -> 2 -> 1 on a and not a: a combinational loop that
// the inputs break.
chart_def loop_chart();

// Values of every variable after one reaction: registers and inputs given,
// every equation evaluated on demand (a variable without equation reads 0).
std::map<String, int> react(const b_automaton& automaton, const std::map<String, int>& registers,
                            const std::map<String, int>& inputs);

// A deterministic pseudo-random sequence of input valuations.
std::vector<std::map<String, int>> input_sequence(const std::vector<String>& inputs, int length, unsigned seed);

// Output, registers after it, for each reaction from the initial values.
struct trace_line {
    std::map<String, int> outputs;
    std::map<String, int> registers;
};
std::vector<trace_line> simulate(const b_automaton& automaton, const std::vector<std::map<String, int>>& inputs);

// Runs a shell command; returns its exit status and its combined output.
int run_command(const std::string& command, std::string& output);

} // namespace eq_fixture

#endif
