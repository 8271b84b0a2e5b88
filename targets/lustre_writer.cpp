// The Lustre target: one node whose registers are "initial -> pre(next)"
// equations. The reachable situations write every next state and every action
// as an equation; the equations declare their local signals and write the
// network's equations in earliest-date order.
#include "kelm_reporter.h"
#include "program_text.h"
#include "target_table.h"

#include <iostream>

using std::endl;

namespace {

// Writes the node for the reachable situations: inputs and outputs as bool ports, each register
// and its next signal declared as local variables, each register defined as its initial value
// followed by pre of its next signal, then the next-state and output equations. Without outputs,
// the returns line is replaced by a second empty line.
void situations_put(std::ostream& out, const synchronous_program& program, int level)
{
    const written_names w = names_as_written(program);
    const size_t n = program.registers.size();

    out << "node " << w.module;
    if (!w.inputs.empty())
        out << "(" << join(w.inputs, ", ") << ": bool)";
    out << endl;
    if (!w.outputs.empty())
        out << "     returns (" << join(w.outputs, ", ") << ": bool);" << endl;
    out << endl;
    if (w.outputs.empty())
        out << endl;
    // The next signals are declared here beside the states because pre() reads them. With no
    // registers, no var line is written.
    if (n > 0)
        out << "var " << join(concatenation({&w.states, &w.nexts}), ", ") << " :bool;" << endl << endl;
    out << "let" << endl;
    // Any initial other than 0, the undetermined -1 included, starts the register at true.
    for (size_t i = 0; i < n; i++)
        out << "  " << w.states[i] << "= " << (program.registers[i].initial == 0 ? "false" : "true") << "-> pre("
            << w.nexts[i] << ");" << endl;
    out << endl;
    Next_states_and_outputs_put(out, program, level);
    out << "tel" << endl << endl;
}

// Writes the equational node: the header, the locals and states in one var line, each register as
// its initial value followed by pre of its next, then every assignment in stored order as an
// or/and/not equation.
void equations_put(std::ostream& out, const synchronous_program& program, int level)
{
    const written_names w = names_as_written(program);
    const size_t n = program.registers.size();
    const size_t l = w.locals.size();

    // A node without inputs still takes one.
    out << "node " << w.module
        << (w.inputs.empty() ? String("(useless : bool)") : "(" + join(w.inputs, ", ") + ": bool)") << endl;
    if (!w.outputs.empty())
        out << "     returns (" << join(w.outputs, ", ") << ": bool);" << endl;
    out << endl;
    if (w.outputs.empty())
        out << endl;
    // The count of locals is sent both to the reporter and to standard output.
    report_notice("nb_var locale detecte: " + std::to_string(l));
    std::cout << "nb_var locale detecte: " << l << endl;
    // With locals, the locals come first and then the states; with registers only, just the
    // states; with neither, only the newline is written.
    if (l > 0)
        out << "var " << join(w.locals, ", ") << ", " << join(w.states, ", ") << ": bool;";
    else if (n > 0)
        out << "var " << join(w.states, ", ") << ": bool;";
    out << endl;
    out << "let" << endl;
    // Only an initial of 1 starts the register at true; 0 and the undetermined -1 both start it at
    // false.
    for (size_t i = 0; i < n; i++)
        out << "  " << w.states[i] << "= " << (program.registers[i].initial == 1 ? "true" : "false") << "-> pre("
            << w.nexts[i] << ");" << endl;
    out << endl;
    if (!program.assignments.empty()) {
        out << "  /* internal definitions */" << endl;
        Equations_put(out, program, level);
        out << endl;
    }
    out << "tel" << endl << endl;
}

} // namespace

void Lustre_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
                const writer_settings& settings)
{
    // Put_by_kind chooses one of the two layouts by the program's kind and flushes the stream.
    // Only the first stream of files is written.
    Put_by_kind(*files[0], program, settings.level, situations_put, equations_put);
}
