// Reactions run one by one on the compiled chart (-run): the inputs of each
// reaction are read from a text file, and for each the situation before, the
// inputs, what happened during the reaction, the situation after and the
// outputs are written out.
#ifndef KELM_RUN_H
#define KELM_RUN_H

#include "FBA.h"
#include "b_automaton.h"
#include "kelm_compil.h"

#include <istream>
#include <list>
#include <ostream>
#include <utility>
#include <vector>

// One reaction of the file: its line, one value (0 or 1) per declared input,
// and the outputs expected after it, by name, in the order written.
struct run_reaction {
    int line = 0;
    std::vector<int> inputs;
    std::vector<std::pair<String, int>> expected;
};

// Reads one reaction per line: either name=0/1 pairs (a "bool" input not
// named keeps its value of the previous reaction, 0 before the first one; an
// "event" input not named is absent), or a row of 0/1, one per input in
// declaration order (written apart or run together). A line holding "-"
// names no input. After the inputs, "=> name=0/1 ..." names outputs of the
// chart and the values expected of them after the reaction. Each name is
// given once on a line. "#" starts a comment; blank lines and a byte-order
// mark at the start are skipped. Returns an empty string, or
// "line <n>: <what is wrong>" for the first faulty line.
String lis_reactions(const tpen_fichier& chart, std::istream& in, std::vector<run_reaction>& reactions);

// What a run found beside the reactions themselves.
struct run_summary {
    int reactions = 0;
    // Reactions refused: inputs against the assertions, or inputs for which
    // the automaton has no evolution (or more than one).
    int not_run = 0;
    // Reactions whose transient levels, found by firing the chart, do not end
    // where the automaton does; the automaton's result is written.
    int disagreements = 0;
    // Reactions run whose outputs are not those expected after "=>".
    int unexpected = 0;
};

// Default mode: the automaton gives the situation after each reaction and its
// outputs; the chart, fired level by level under the same inputs, gives the
// transient situations. impulse_outputs names the "event" outputs.
run_summary reactions_FBA_put(tpen_BDD_fichier& chart, const FBA& fba, const std::vector<run_reaction>& reactions,
                              const std::list<String>& impulse_outputs, std::ostream& out);

// Equational mode: the equations evaluated for each reaction give the
// registers after it, the steps entered and left, and the outputs.
run_summary reactions_equations_put(tpen_BDD_fichier& chart, const b_automaton& automaton,
                                    const std::vector<run_reaction>& reactions,
                                    const std::list<String>& impulse_outputs, std::ostream& out);

#endif
