// The equation automaton as a synchronous program: its registers, and every
// equation of the wood an assignment, in earliest-date order.
#include "b_automaton.h"

synchronous_program b_automaton::program(const String& module, const std::list<String>& impulse_outputs) const
{
    bddpp_manager* manager = manager_associe();
    synchronous_program v;
    v.manager = manager;
    v.kind = program_kind::equations;
    v.name = module;
    v.inputs = inputs;
    v.outputs = outputs;
    v.impulse_outputs.insert(impulse_outputs.begin(), impulse_outputs.end());
    for (int i = 0; i < n; i++)
        v.registers.push_back({states[i], nexts[i], initial[i] == 1 ? 1 : initial[i] == 0 ? 0 : -1, bdd(), bdd()});
    // Next-state signals are declared as locals, ahead of the declared locals.
    v.locals = nexts;
    v.locals.insert(v.locals.end(), locals.begin(), locals.end());
    for (long index : wood->earliest_sort()) {
        const Bddexpression* e = wood->exp_by_index(index);
        // Equations lacking a variable or a definition handle are left out; the others become
        // assignments in earliest-date order.
        if (e && e->getBddVar().node() && e->getBddExp().node())
            v.assign(manager->Name_var_by_bdd(e->getBddVar()), e->getBddExp());
    }
    return v;
}

std::vector<String> b_automaton::names_in_targets(const String& module) const
{
    std::vector<String> names = {module};
    const bddpp_manager* manager = manager_associe();
    // After the module name come all the manager's variables, in index order.
    for (int v = 0; v < manager->Nb_vars(); v++)
        names.push_back(manager->Name_var_by_index(v));
    return names;
}
