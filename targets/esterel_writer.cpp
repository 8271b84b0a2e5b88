// The Esterel target: a module whose registers run my_pre, which makes a
// state signal present exactly when its next signal was present in the
// previous reaction (an emit at the start sets an initial 1), and a loop that
// emits, each tick, every signal whose condition holds. The reachable
// situations emit a next signal under its forcing to 1 and abort it under its
// forcing to 0; the equations emit each signal of the network under its
// equation.
#include "network_printers.h"
#include "program_text.h"
#include "target_table.h"

#include <iostream>

using std::endl;

namespace {

void situations_put(std::ostream& out, const synchronous_program& program, int level)
{
    bddpp_manager& manager = *program.manager;
    const written_names w = names_as_written(program);
    const size_t n = program.registers.size();
    // T renders f as an Esterel sum of products at the given level, for the present tests and
    // abort conditions.
    auto T = [&](const bdd& f) { return Esterel_sop_string(manager, f, level); };

    out << "module " << w.module << ":" << endl;
    // Without inputs, and likewise without outputs, a blank line is written in place of the
    // declaration.
    if (!w.inputs.empty())
        out << "input " << join(w.inputs, ", \n       ") << ";" << endl;
    else
        out << endl;
    out << endl;
    if (!w.outputs.empty())
        out << "output " << join(w.outputs, ", \n        ") << ";" << endl;
    else
        out << endl;
    out << endl;
    // States and next signals are local to the module body, which the closing end signal ends.
    if (n > 0)
        out << "signal " << join(concatenation({&w.states, &w.nexts}), ", \n       ") << " in" << endl << endl;

    for (size_t i = 0; i < n; i++) {
        out << "  [" << endl;
        // Any initial other than 0 emits the state in the first reaction, so the state starts
        // present.
        if (program.registers[i].initial != 0)
            out << "    emit " << w.states[i] << ";" << endl;
        out << "    run my_pre [signal " << w.nexts[i] << " / S, " << w.states[i] << " / preS]" << endl;
        out << "  ]" << endl;
        // Every register branch ends with ||, so the loop that follows becomes the last parallel
        // branch.
        out << "  ||" << endl;
    }
    out << endl << "  loop" << endl << "    [" << endl;
    for (size_t i = 0; i < n; i++) {
        // The separator goes only between registers; the first abort follows the opening bracket
        // directly.
        if (i > 0)
            out << "    ||" << endl;
        out << "    abort" << endl;
        out << "    [" << endl;
        out << "      present [ " << T(program.registers[i].to_1) << " ] then " << endl;
        out << "        emit " << w.nexts[i] << endl;
        out << "      end present" << endl;
        out << "    ] when [ " << T(program.registers[i].to_0) << " ]" << endl;
    }
    out << endl;
    for (size_t j = 0; j < program.outputs.size(); j++) {
        const bdd emission = program.function_of(program.outputs[j]);
        // An output whose emission is constantly false gets no branch at all, so the loop never
        // emits it.
        if (manager.Bdd_is_zero_tautologic(emission))
            continue;
        out << "    ||" << endl;
        out << "    present [ " << T(emission) << " ] then " << endl;
        out << "      emit " << w.outputs[j] << endl;
        out << "    end present" << endl;
    }
    // each tick restarts the whole parallel block at every reaction.
    out << "    ]" << endl << "  each tick" << endl << endl;
    out << "end signal" << endl << "end module" << endl << endl;
}

void equations_put(std::ostream& out, const synchronous_program& program, int level)
{
    bddpp_manager& manager = *program.manager;
    const written_names w = names_as_written(program);
    const size_t n = program.registers.size();

    out << "module " << w.module << ":" << endl;
    if (!w.inputs.empty())
        out << "input " << join(w.inputs, ", \n       ") << ";" << endl;
    if (!w.outputs.empty())
        out << "output " << join(w.outputs, ", \n        ") << ";" << endl;
    out << endl;
    // The equations also declare their local signals here, on one line with the states and next
    // signals.
    if (n + w.locals.size() > 0)
        out << "signal " << join(concatenation({&w.states, &w.nexts, &w.locals}), ", ") << " in" << endl << endl;
    for (size_t i = 0; i < n; i++) {
        out << "  [" << endl;
        // Only an initial of exactly 1 emits the state at the start, unlike the situations, which
        // emit for any non-zero initial.
        if (program.registers[i].initial == 1)
            out << "    emit " << w.states[i] << ";" << endl;
        out << "    run my_pre [signal " << w.nexts[i] << " / S, "
            << "  " << w.states[i] << " / preS]" << endl;
        out << "  ]" << endl;
        out << "  ||" << endl;
    }
    out << endl;
    if (!program.assignments.empty()) {
        out << "  loop" << endl;
        out << "    [" << endl;
        for (size_t k = 0; k < program.assignments.size(); k++) {
            const program_assignment& a = program.assignments[k];
            // Each present test after the first is combined with the previous ones by ||.
            if (k > 0)
                out << "  ||" << endl;
            // Each assignment emits its signal in every reaction where its function holds.
            out << "  present [" << Esterel_sop_string(manager, a.function, level) << "] then" << endl;
            out << "    emit " << manager.Written_name(a.signal) << endl;
            out << "  end present" << endl;
        }
        out << endl;
    }
    out << "    ]" << endl;
    out << "  each tick" << endl << endl;
    out << "end signal" << endl << "end module" << endl << endl;
}

} // namespace

void Esterel_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
                 const writer_settings& settings)
{
    // Only files[0] is written; Put_by_kind receives both writers and the level.
    Put_by_kind(*files[0], program, settings.level, situations_put, equations_put);
}
