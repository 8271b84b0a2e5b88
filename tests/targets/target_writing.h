// Writes a target of an automaton as a run writes it: the automaton's program
// for the target's row, through the row's writer.
#ifndef KELM_TESTS_TARGET_WRITING_H
#define KELM_TESTS_TARGET_WRITING_H

#include "FBA.h"
#include "b_automaton.h"
#include "target_table.h"

#include <list>
#include <ostream>
#include <vector>

struct target_put {
    int level = 0;
    bool altera = false;
    bdd_written_names renamed = {};
    std::list<String> impulses = {};
};

// files: one stream per extension of the target.
void put_target(const FBA& automaton, target_id id, const std::vector<std::ostream*>& files, const target_put& how);
void put_target(const b_automaton& automaton, const String& module, target_id id,
                const std::vector<std::ostream*>& files, const target_put& how);

inline void put_target(const FBA& automaton, target_id id, std::ostream& out, const target_put& how)
{
    put_target(automaton, id, std::vector<std::ostream*>{&out}, how);
}

inline void put_target(const b_automaton& automaton, const String& module, target_id id, std::ostream& out,
                       const target_put& how)
{
    put_target(automaton, module, id, std::vector<std::ostream*>{&out}, how);
}

#endif
