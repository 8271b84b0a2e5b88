// The automaton as a synchronous program: one register per step, forced to 0
// and to 1 by the folded evolutions and loaded from its next state, and the
// actions, each assigned its emission.
#include "FBA.h"

synchronous_program FBA::program(next_state_form next, const std::list<String>& impulse_outputs) const
{
    synchronous_program module;
    module.manager = manager;
    module.kind = program_kind::situations;
    module.name = name;
    for (const FSM_input& x : inputs)
        module.inputs.push_back(x.my_name());
    module.outputs = actions;
    module.impulse_outputs.insert(impulse_outputs.begin(), impulse_outputs.end());
    module.initial_state = initial_state;
    for (int i = 0; i < get_state_variables_number(); i++) {
        const String state = "X" + state_variables[i];
        module.registers.push_back(
            {state, state + "next", variable_initialy_false(i) ? 0 : 1, forcing_to_0[i], forcing_to_1[i]});
        module.locals.push_back(state + "next");
        if (next == next_state_form::enlarged)
            module.assign(state + "next", next_state_function(i));
        else if (next == next_state_form::netlist)
            module.assign(state + "next", manager->Bdd_simplify(forcing_to_1[i], forcing_to_0[i]));
    }
    for (size_t j = 0; j < actions.size(); j++)
        module.assign(actions[j], action_emissions[j]);
    module.own_dump = [this](std::ostream& out, int level) { FBA_put(out, level); };
    return module;
}
