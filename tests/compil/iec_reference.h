// A concrete interpreter of the evolution rules of IEC 60848, for one known
// input valuation at a time: the independent answer for the -iec mode, as
// concrete_reaction is for kelm's own rules.
//
// One reaction goes from a stable situation through rounds of clearing:
// - a transition is enabled when its upstream steps are all active in the
//   situation of the round, and cleared when its receptivity, read on that
//   situation (X<step>) and on the inputs, is true;
// - an event input occurs once: it reads as given in the first round and as 0
//   in every later one, so one occurrence clears at most one transition of a
//   chain;
// - the transitions cleared in a round fire together: their upstream steps
//   are deactivated, their downstream steps activated, and a step both
//   deactivated and activated stays active;
// - the reaction ends on the first round that clears nothing.
// A guarded transition ("guard : condition", -step) clears in the first round
// only: kelm fires it from the steps active at the start, at most once, on a
// receptivity that does not change within its reaction, which is exactly its
// first round; keeping it there keeps -step at one round per reaction, the
// standard's evolution step by step.
// Receptivities may read inputs and X<step>; the caller leaves any other
// variable (RE, FE, RTL, _pre_) as it wants it read, and a receptivity that
// does not reduce to a constant is a failed test.
#ifndef KELM_TEST_IEC_REFERENCE_H
#define KELM_TEST_IEC_REFERENCE_H

#include "kelm_compil.h"

#include <set>
#include <vector>

namespace compil_test {

// The evolution of one reaction.
struct iec_evolution {
    // False when the rounds cycle without end (a situation comes back once
    // the events are spent); X and rounds then stop at the repeated situation.
    bool stable = false;
    // The situation after each round that cleared something.
    std::vector<std::set<int>> rounds;
    // The stable situation (the situation before when no round clears).
    std::set<int> X;
    // Steps that some round activates while inactive before it: the steps
    // entered, those left and entered again, and transient ones; not a step
    // that a round deactivates and activates at once, which never stops
    // being active.
    std::set<int> entered;
};

// The variable indices that read as 0 after the first round: the event
// inputs (edges of bool inputs will join them once the syntax has them).
std::set<int> iec_occurrences(const tpen_BDD_fichier& chart);

// One reaction from the stable situation X0 under values (a literal array
// over the chart's variables with the inputs set; the step activities are set
// here, round by round).
iec_evolution iec_reaction(const tpen_BDD_fichier& chart, const std::set<int>& X0, std::vector<int> values);

// Value of every output of the chart after the evolution from X0 under
// values:
// - a "bool" output by the actions of the steps of the stable situation, on
//   that situation: a transient step emits none;
// - an "event" output by the actions of a step at each of its activations,
//   on the situation after the round that activates it.
// Action conditions read the inputs as given for the reaction, events
// included: the evolution takes no time, so its outputs belong to the instant
// of the occurrence (spending an event concerns receptivities only).
std::vector<int> iec_outputs(tpen_BDD_fichier& chart, const std::set<int>& X0, const iec_evolution& evolution,
                             std::vector<int> values);

} // namespace compil_test

#endif
