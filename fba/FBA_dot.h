// The automaton of the reachable situations drawn for Graphviz.
#ifndef KELM_FBA_DOT_H
#define KELM_FBA_DOT_H

#include "FBA.h"

#include <list>
#include <ostream>

// One node per situation reachable from the initial one (its step names,
// the initial situation doubled, the continuous actions it emits), one edge
// per evolution: from a situation to the next one under a condition on the
// inputs, printed as a sum of products at level, with the impulse actions
// emitted on the way. The situations and conditions are computed from the
// forcing and emission functions: the automaton keeps no list of evolutions.
void DOT_put(const FBA& fba, std::ostream& out, int level, const std::list<String>& impulse_actions);

#endif
