// A reference simulation of an automaton, evaluated on its raw forcing and
// emission functions, and helpers to run the external tools that read the
// generated files.
#ifndef KELM_TEST_FBA_TOOLS_H
#define KELM_TEST_FBA_TOOLS_H

#include "FBA.h"

#include <string>
#include <vector>

namespace fba_test {

// The situation after one reaction and the actions emitted during it.
struct reaction {
    std::vector<int> state;
    std::vector<int> actions;
    bool operator==(const reaction& other) const { return state == other.state && actions == other.actions; }
};

// Runs the automaton from its initial state over one input vector per
// reaction. A state variable forced neither to 1 nor to 0 (or to both)
// fails the calling test.
std::vector<reaction> simulate(const FBA& fba, const std::vector<std::vector<int>>& inputs);
// Initial value of every state variable.
std::vector<int> initial_state(const FBA& fba);

// count input vectors of width bits, the same for every run.
std::vector<std::vector<int>> input_sequence(int width, int count, unsigned seed);

// Runs a shell command; output receives standard output and standard error.
int run_command(const std::string& command, std::string& output);
// True when the program is on the PATH.
bool tool_available(const std::string& program);

// "0101": one character per value.
std::string bits(const std::vector<int>& values);

} // namespace fba_test

#endif
