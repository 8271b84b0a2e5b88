// The equational compilation: the chart becomes a system of boolean
// equations with one set/reset register per step, held by a b_automaton.
// A whole reaction, transient evolutions through unguarded transitions
// included, is combinational logic between two clock ticks.
#ifndef KELM_COMPIL_EQUATIONAL_H
#define KELM_COMPIL_EQUATIONAL_H

#include "b_automaton.h"
#include "kelm_compil.h"
#include "trace_modes.h"

#include <ostream>
#include <utility>
#include <vector>

// (name, condition text) for each name of an action condition that is no
// variable of the equation automaton and so reads as 0; each pair once.
using noms_inconnus_actions = std::vector<std::pair<String, String>>;

// Declarations, initial values and equations of the chart; the caller owns
// the result. The traces go to standard output (-show) and to log
// (-explain). Unknown names of action conditions are added to unknown_names
// when it is given.
b_automaton* genere_systeme_equationnel(tpen_BDD_fichier& chart, std::ostream& log,
                                        noms_inconnus_actions* unknown_names = nullptr,
                                        const trace_options& traces = trace_options());

#endif
