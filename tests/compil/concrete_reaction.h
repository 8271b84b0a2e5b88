// A concrete interpreter of the evolution rules of a chart, for one known
// input valuation at a time: the independent answer against which the
// stability search and the compiled automaton are checked.
#ifndef KELM_TEST_CONCRETE_REACTION_H
#define KELM_TEST_CONCRETE_REACTION_H

#include "kelm_compil.h"

#include <set>
#include <vector>

namespace compil_test {

// One reaction from the situation X0 under values (a literal array over the
// chart's variables with the inputs set; the step activities are set here):
// every enabled transition fires at once, level after level; a guarded
// transition only from steps active at the start and still active, once; a
// step active at the start, left and entered again stays active. X receives
// the stable situation and entered, when given, every step that a fired
// transition enters. Returns false on a transition firing twice.
bool concrete_reaction(const tpen_BDD_fichier& chart, const std::vector<bdd>& receptivities, const std::set<int>& X0,
                       std::vector<int> values, std::set<int>& X, std::set<int>* entered = nullptr);

// A cycle of steps all inactive at the start: the search cannot find that
// none of them is entered, and reports the transitions of the cycle as
// undecided when they may all fire.
bool inactive_cycle(const tpen_BDD_fichier& chart, const std::set<int>& X0);

// Value of every output of the chart after a reaction from X0 to X that
// entered the steps of entered: an "event" output is emitted by the actions
// of the entered steps, a "bool" output by those of the steps of X; an action
// counts when its condition holds on the inputs of values and the step
// activities of X0.
std::vector<int> concrete_outputs(tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& X,
                                  const std::set<int>& entered, std::vector<int> values);

} // namespace compil_test

#endif
