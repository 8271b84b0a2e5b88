// Groups of active steps whose reactions cannot meet.
//
// In a chart whose receptivities read inputs only (no step variable, no
// event of a step, no guard), the inputs keep their values during a
// reaction, and a step can become active in it only under the inputs of a
// chain of transitions from the active steps: the condition of each step
// reachable from the situation is the disjunction, over the transitions
// entering it, of the conjunction of the conditions of their upstream
// steps with their receptivity, computed until nothing grows. A transition
// whose condition is 0 never fires in the reaction; the others tie their
// upstream and downstream steps together. The active steps that no chain of
// such ties joins react independently: under every input valuation the
// reaction of the situation is, group by group, the reaction of the group's
// steps alone, and it is stable exactly when each of those is.
#ifndef KELM_SEARCH_GROUPS_H
#define KELM_SEARCH_GROUPS_H

#include "algebra_fast.h"

#include <vector>

class groupes_independants {
public:
    explicit groupes_independants(tpe_tables_pfi& tables);

    // Whether the chart is of the kind described above: receptivities on
    // inputs only, no guarded transition, no transition without upstream step.
    bool applicable() const { return ok; }
    // The active steps of X0 by group, groups in the order of their first
    // step; a single group where the chart is not applicable or the
    // conditions grow for too long.
    std::vector<bit_set> groupes(const bit_set& X0);

private:
    int racine(int s);

    tpe_tables_pfi& tables;
    bddpp_manager* m;
    bool ok = true;
    std::vector<bdd> receptivites;
    // Per step, the inputs under which it may be active in the reaction
    // (empty handle: never), and the union-find of the ties.
    std::vector<bdd> conditions;
    std::vector<int> parent;
    std::vector<int> touchees;
};

#endif
