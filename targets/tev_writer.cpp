// The TEV target: the equations of the automaton for the TEV analyser, its
// state variables, inputs and locals declared, then the initial situation,
// the transition of each state variable and the definitions. The equational
// mode has no layout for it yet and only says so.
#include "program_text.h"
#include "target_table.h"

#include "kelm_reporter.h"

#include <iostream>

using std::endl;

namespace {

void situations_put(std::ostream& out, const synchronous_program& program, int level)
{
    bddpp_manager* manager = program.manager;
    const written_names w = names_as_written(program);
    auto S = [&](const bdd& f) { manager->Print_sop(" or ", " and ", "not ", "", out, f, level); };

    if (!w.states.empty())
        out << "state " << join(w.states, ", ") << ";" << endl;
    if (!w.inputs.empty())
        out << "inputs " << join(w.inputs, ", ") << ";" << endl;
    if (!w.nexts.empty() || !w.outputs.empty())
        out << "locals " << join(concatenation({&w.nexts, &w.outputs}), ", ") << ";" << endl << endl;
    out << "initial ";
    // Without state variable the initial situation is the empty conjunction.
    S(program.initial_state.node() ? program.initial_state : manager->Bdd_one());
    out << ";" << endl << endl;
    out << "transition" << endl;
    for (size_t i = 0; i < w.states.size(); i++)
        out << w.states[i] << "'= " << w.nexts[i] << ";" << endl;
    out << endl << "definitions" << endl;
    for (size_t i = 0; i < program.registers.size(); i++) {
        out << w.nexts[i] << "= ";
        S(program.function_of(program.registers[i].next));
        out << ";" << endl;
    }
    out << endl;
    for (size_t j = 0; j < program.outputs.size(); j++) {
        out << w.outputs[j] << "= ";
        S(program.function_of(program.outputs[j]));
        out << ";" << endl;
    }
    out << endl;
}

} // namespace

void TEV_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
             const writer_settings& settings)
{
    std::ostream& out = *files[0];
    if (program.kind == program_kind::situations)
        situations_put(out, program, settings.level);
    else
        report_notice("to do !");
    out.flush();
}
