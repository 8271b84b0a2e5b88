// The documentation target, in French: the module's inputs and outputs, its
// registers with their initial values, then its equations. The reachable
// situations also show the forcing functions each next state is built from.
#include "program_text.h"
#include "target_table.h"

#include <iostream>

using std::endl;

namespace {

void situations_put(std::ostream& out, const synchronous_program& program, int level)
{
    bddpp_manager* manager = program.manager;
    const written_names w = names_as_written(program);
    const size_t n = program.registers.size();
    // S writes f as a sum of products with the words or, and, not, at the given level.
    auto S = [&](const bdd& f) { manager->Print_sop(" or ", " and ", "not ", "", out, f, level); };

    out << "nom de l'automate: \"" << w.module << "\"" << endl << endl;
    // An empty port list prints a placeholder sentence instead of an empty list.
    if (w.inputs.empty())
        out << "Aucune Entree ...";
    else
        out << "Entree(s) booleenne(s): " << join(w.inputs, ", ");
    out << endl << endl;
    if (w.outputs.empty())
        out << "Aucune Sortie ...";
    else
        out << "Sortie(s) booleenne(s): " << join(w.outputs, ", ");
    out << endl << endl;
    if (n > 0)
        out << "Variable(s) locale(s): " << join(concatenation({&w.states, &w.nexts}), ", ") << endl << endl;
    // The heading is written even when there are no registers; its list is then empty.
    out << "Bascule(s) D: " << endl;
    // Any initial other than 0 is shown as 1.
    for (size_t i = 0; i < n; i++)
        out << "  " << w.states[i] << ": valeur initiale :" << (program.registers[i].initial == 0 ? "0" : "1")
            << ", nouvelle valeur sur front: " << w.nexts[i] << endl;
    out << endl << "Equation(s) d'etat futur associee(s):" << endl;
    for (size_t i = 0; i < n; i++) {
        const program_register& r = program.registers[i];
        out << "  " << w.nexts[i] << "= ";
        S(program.function_of(r.next));
        // The forcing functions follow, under names built from the next signal's written name with
        // 0 and 1 appended: to_0, then to_1.
        out << endl << "   construit a partir de:" << endl;
        out << "      " << w.nexts[i] << "0= ";
        S(r.to_0);
        out << endl << "      " << w.nexts[i] << "1= ";
        S(r.to_1);
        out << endl;
    }
    out << endl << "Emission de(s) sortie(s):" << endl;
    // Outputs follow program.outputs order, output j shown under w.outputs[j].
    for (size_t j = 0; j < program.outputs.size(); j++) {
        out << " " << w.outputs[j] << "= ";
        S(program.function_of(program.outputs[j]));
        out << endl;
    }
    out << endl << "fin de la documentation ..." << endl << endl;
}

void equations_put(std::ostream& out, const synchronous_program& program, int level)
{
    const written_names w = names_as_written(program);
    out << "module: " << w.module << endl << endl;
    if (w.inputs.empty())
        out << "Aucune Entree ..." << endl;
    else
        out << "Entree(s) booleenne(s): " << join(w.inputs, ", ") << endl;
    out << endl;
    if (w.outputs.empty())
        out << "Aucune Sortie ..." << endl;
    else
        out << "Sortie(s) booleenne(s): " << join(w.outputs, ", ") << endl;
    out << endl;
    // Each register line pairs w.states[i] and w.nexts[i] with program.registers[i] by index.
    out << "Registre(s):" << endl;
    for (size_t i = 0; i < program.registers.size(); i++) {
        const int initial = program.registers[i].initial;
        const char* value = initial == 1 ? "true" : initial == 0 ? "false" : "???";
        out << " - " << w.states[i] << "valeur initiale: " << value << ", prochaine valeur: " << w.nexts[i] << endl;
    }
    out << endl;
    // The equations' heading and block appear only when there is at least one assignment;
    // Equations_put writes them at the given level.
    if (!program.assignments.empty()) {
        out << "Equation(s):" << endl;
        Equations_put(out, program, level);
        out << endl;
    }
    out << "fin de la documentation ..." << endl << endl;
}

} // namespace

void Doc_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
             const writer_settings& settings)
{
    // Only the first stream is used; both writers and the level go to Put_by_kind.
    Put_by_kind(*files[0], program, settings.level, situations_put, equations_put);
}
