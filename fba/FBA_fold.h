// What FBA::defer_evolution records until FBA::fold_evolutions: the
// evolutions of the situation being recorded, and per situation already
// closed what its evolutions give to each function.
#ifndef KELM_FBA_FOLD_H
#define KELM_FBA_FOLD_H

#include "FBA.h"

#include <unordered_set>
#include <vector>

struct FBA::deferred_evolutions {
    deferred_evolutions(int states, int actions) : exceptions(states), emissions(actions) {}

    // The situation being recorded and its evolutions.
    bool open = false;
    // Its evolutions go to add_evolution: the situation was closed before.
    bool direct = false;
    bit_set initial;
    std::vector<bit_set> finals;
    std::vector<bdd> conds;
    std::vector<std::vector<bdd>> actions;

    // Situations closed, each with the disjunction of its conditions.
    std::vector<bit_set> situations;
    std::vector<bdd> weights;
    std::unordered_set<bit_set, bit_set_hash> seen;

    // A state variable whose value in some final situation differs from its
    // value in the situation: the conditions under which it is 0 and 1 next.
    struct exception {
        int situation;
        bdd to_0;
        bdd to_1;
    };
    std::vector<std::vector<exception>> exceptions;
    // Per action, the situations where some evolution emits it, with the
    // emission condition.
    std::vector<std::vector<std::pair<int, bdd>>> emissions;
};

#endif
