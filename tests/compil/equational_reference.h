// A direct evaluation of the equational semantics of a chart, reaction by
// reaction, written from the chart alone (no BDD of the equation automaton):
// firing conditions, set, reset and RTL signals reach their values by a
// three-valued fixpoint from "unknown", so that a cycle of unguarded
// transitions that the inputs do not cut stays unknown. Also: random small
// charts as .gt text.
#ifndef KELM_TEST_EQUATIONAL_REFERENCE_H
#define KELM_TEST_EQUATIONAL_REFERENCE_H

#include "kelm_compil.h"

#include <map>
#include <string>
#include <vector>

namespace eq_reference {

struct reaction {
    // Output name -> value; register name ("X" + step name) -> value after the reaction.
    std::map<String, int> outputs;
    std::map<String, int> registers;
    // 0 when some set or reset signal stayed unknown (an unbroken loop).
    int determined = 1;
};

// Reactions of the chart from its initial situation, one per input valuation
// (input name -> 0 or 1). Receptivities, assertions and action conditions may
// read the inputs and the step activities X; any other variable reads 0.
std::vector<reaction> run(tpen_BDD_fichier& chart, const std::vector<std::map<String, int>>& inputs);

// A random chart "m": bool inputs a, b, c; outputs o (bool) and p (event);
// two to four steps, guarded and unguarded transitions, N and P actions and,
// sometimes, an assertion. A comparable chart has no assertion and only N
// actions on o and P actions on p, the actions on which both compilation
// modes agree.
std::string random_chart(unsigned seed, bool comparable = false);

} // namespace eq_reference

#endif
