// The reachable-situation compilation: from the initial situation of the
// chart, every situation that a complete reaction can lead to is explored
// breadth first with the stability search, and every evolution found is
// folded into a finite boolean automaton whose functions live in a manager of
// its own, conditions being rebuilt there by variable name.
#ifndef KELM_COMPIL_REACHABLE_H
#define KELM_COMPIL_REACHABLE_H

#include "FBA.h"
#include "kelm_compil.h"
#include "trace_modes.h"

#include <memory>
#include <ostream>
#include <set>
#include <vector>

// The automaton of every situation reachable from the initial one; traces go
// to log under -explain, counters to standard output under -show. An
// instability cycle or an undeterminism ends the process with status 1.
// The automaton's manager takes the policy of the chart's manager: while its
// node numbers are observed (the caller prints its node count after the
// compilation), its nodes are created in the order of the literal
// algorithms; otherwise the fast engine builds the same functions another way.
// With functions_read false, nothing reads the automaton's functions (a run
// without targets): the fast engine searches, checks and translates every
// evolution as usual but folds none into the functions, which on long charts
// need far more memory than the search. With situations, it receives every
// situation found, the initial one first.
std::unique_ptr<FBA> genere_FBA_symbolique(tpen_BDD_fichier& chart, std::ostream& log, bool functions_read = true,
                                           const trace_options& traces = trace_options(),
                                           std::vector<std::set<int>>* situations = nullptr);

// The automaton of the chart with its continuous actions, and the position in
// its action list of every output of the chart (output_to_action, resized).
std::unique_ptr<FBA> normalise_FBA(tpen_BDD_fichier& chart, const std::set<int>& initial,
                                   std::vector<int>& output_to_action);

// The automaton transition of one evolution of the chart.
FBA_transition normalise_transition_FBA(const FBA& fba, const trans_instantanee& e,
                                        const std::vector<int>& output_to_action);

// One condition per action of the automaton, from one condition per output of
// the chart (per_output, in the chart's manager); empty handles for actions
// that no output names.
std::vector<bdd> correspondance_FBA_actions(const FBA& fba, tpen_BDD_fichier& chart,
                                            const std::vector<int>& output_to_action, const bdd* per_output);

// f of manager from rebuilt in manager to over the variables of the same
// names. A name that to does not know is reported on standard error and gives
// an empty handle.
bdd bdd_translation_by_String(bddpp_manager* from, const bdd& f, bddpp_manager* to);

// "{t<number>,t<number>}" for a set of transitions, "{}" when empty.
String chaine_ens_num_grafcet_trans(const tpen_BDD_fichier& chart, const std::set<int>& T);

#endif
