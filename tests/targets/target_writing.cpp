/*
 * Each overload looks up the row for the id and hands write_target the automaton's program; the
 * FBA overload passes the row's reachable_next, and the b_automaton overload passes a module name.
 */
#include "targets/target_writing.h"

void put_target(const FBA& automaton, target_id id, const std::vector<std::ostream*>& files, const target_put& how)
{
    const target_row& row = target_of(id);
    write_target(row, files, automaton.program(row.reachable_next, how.impulses), {how.level, how.altera},
                 how.renamed);
}

void put_target(const b_automaton& automaton, const String& module, target_id id,
                const std::vector<std::ostream*>& files, const target_put& how)
{
    write_target(target_of(id), files, automaton.program(module, how.impulses), {how.level, how.altera},
                 how.renamed);
}
