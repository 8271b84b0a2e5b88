// The Verilog target: the automaton as a synchronous module, one register per
// step, the next states and the actions as continuous assignments. It is the
// netlist of the BLIF target in another notation, down to the next-state
// functions: those of the other writers may differ from them under inputs
// that the assertions forbid, where the automaton leaves the next state open,
// and the module stays equivalent to the BLIF netlist for every input.
#include "FBA.h"
#include "verilog_writer.h"

synchronous_program FBA::program() const
{
    synchronous_program module;
    module.name = name;
    for (const FSM_input& x : inputs)
        module.inputs.push_back(x.my_name());
    module.outputs = actions;
    for (int i = 0; i < get_state_variables_number(); i++) {
        const String state = "X" + state_variables[i];
        module.registers.push_back({state, state + "next", variable_initialy_false(i) ? 0 : 1});
        module.locals.push_back(state + "next");
        module.assignments.push_back({state + "next", manager->Bdd_simplify(forcing_to_1[i], forcing_to_0[i])});
    }
    for (size_t j = 0; j < actions.size(); j++)
        module.assignments.push_back({actions[j], action_emissions[j]});
    return module;
}

void FBA::VERILOG_put(std::ostream& out, int level, const bdd_written_names& renamed) const
{
    const bdd_written_names_scope scope(manager, renamed);
    Verilog_module_put(*manager, out, program(), level);
}
