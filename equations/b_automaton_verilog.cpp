// The equation automaton as a synchronous program, and its Verilog target:
// its registers loaded on the clock edge, and every equation of the wood a
// continuous assignment of its definition's cover, in earliest-date order.
#include "b_automaton.h"
#include "verilog_writer.h"

synchronous_program b_automaton::program(const String& module) const
{
    const bddpp_manager* manager = manager_associe();
    synchronous_program v;
    v.name = module;
    v.inputs = inputs;
    v.outputs = outputs;
    for (int i = 0; i < n; i++)
        v.registers.push_back({states[i], nexts[i], initial[i] == 1 ? 1 : 0});
    v.locals = nexts;
    v.locals.insert(v.locals.end(), locals.begin(), locals.end());
    for (long index : wood->earliest_sort()) {
        const Bddexpression* e = wood->exp_by_index(index);
        if (e && e->getBddVar().node() && e->getBddExp().node())
            v.assignments.push_back({manager->Name_var_by_bdd(e->getBddVar()), e->getBddExp()});
    }
    return v;
}

void b_automaton::VERILOG_put(std::ostream& out, int level, const String& module,
                              const bdd_written_names& renamed) const
{
    bddpp_manager* manager = manager_associe();
    const bdd_written_names_scope scope(manager, renamed);
    Verilog_module_put(*manager, out, program(module), level);
}
