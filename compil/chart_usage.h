// The steps and transitions of a chart that its runs never use: a step that
// is never active, a transition that never fires. -strict reports them as
// warnings; nothing else computes them.
#ifndef KELM_CHART_USAGE_H
#define KELM_CHART_USAGE_H

#include "kelm_compil.h"

#include <set>
#include <vector>

struct unused_parts {
    // Indices in the chart, in increasing order.
    std::vector<int> steps;
    std::vector<int> transitions;
};

// Default mode, from the situations that the exploration found: a transition
// is used when a reaction from one of them fires it (at any level, a
// transient one included) under inputs that the assertions allow; a step when
// it is initial or downstream of a used transition, so a step crossed only
// within a reaction is used too. A transition that fires and re-enters its
// own upstream steps counts as fired. Nothing is reported when a reaction
// from some situation is not stable.
unused_parts unused_in_reachable_situations(tpen_BDD_fichier& chart, const std::vector<std::set<int>>& situations);

// Equational mode, from the equations alone (no situation is explored): a
// transition whose firing condition is constant 0 (its receptivity and the
// assertions) never fires, and neither does one with an upstream step that
// is never active; a step is never active when it is not initial and every
// transition upstream of it never fires, which makes its register's set
// function 0.
unused_parts unused_in_equations(tpen_BDD_fichier& chart);

// One warning per unused step and transition, named as the chart names them.
void report_unused_parts(const tpen_BDD_fichier& chart, const unused_parts& unused);

#endif
