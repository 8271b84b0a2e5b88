// The Vemo target: a Mealy machine module, its registers listed with their
// initial values and next signals, then the equations. The equations' module
// encloses them in a block that declares the local signals.
#include "program_text.h"
#include "target_table.h"

#include <iostream>

using std::endl;

namespace {

void ports_put(std::ostream& out, const written_names& w)
{
    out << "module " << w.module << ":" << endl;
    if (!w.inputs.empty())
        out << "Input: " << join(w.inputs, ", ") << ";" << endl;
    if (!w.outputs.empty())
        out << "Output: " << join(w.outputs, ", ") << ";" << endl;
}

void situations_put(std::ostream& out, const synchronous_program& program, int level)
{
    const written_names w = names_as_written(program);
    const size_t n = program.registers.size();
    ports_put(out, w);
    out << endl << "Mealy Machine" << endl << "Register:" << endl;
    for (size_t i = 0; i < n; i++)
        out << "  " << w.states[i] << ": " << (program.registers[i].initial == 0 ? "0" : "1") << ": " << w.nexts[i]
            << (i + 1 < n ? "," : ";") << endl;
    out << endl;
    Next_states_and_outputs_put(out, program, level);
    out << "end" << endl << endl;
}

void equations_put(std::ostream& out, const synchronous_program& program, int level)
{
    const written_names w = names_as_written(program);
    const size_t n = program.registers.size();
    const bool has_locals = !w.locals.empty();
    ports_put(out, w);
    out << endl;
    // The line end below closes the "{" line, or stands alone without locals.
    if (has_locals)
        out << "local " << join(w.locals, ", ") << endl << "{";
    out << endl;
    out << "Mealy Machine" << endl << endl;
    if (n > 0) {
        out << "Register: " << endl;
        for (size_t i = 0; i < n; i++)
            out << w.states[i] << " : " << (program.registers[i].initial == 1 ? "1" : "0") << " : " << w.nexts[i]
                << (i + 1 < n ? "," : ";") << endl;
        out << endl;
    }
    if (!program.assignments.empty()) {
        Equations_put(out, program, level);
        out << endl;
    }
    if (has_locals)
        out << "}" << endl;
    out << "end" << endl << endl;
}

} // namespace

void Vemo_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
              const writer_settings& settings)
{
    Put_by_kind(*files[0], program, settings.level, situations_put, equations_put);
}
