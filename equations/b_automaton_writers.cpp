// The target writers of the equation automaton. The state part comes from
// the registers; the combinational part is written equation by equation by
// the wood's writers, in earliest-date order.
#include "b_automaton.h"
#include "kelm_reporter.h"

#include <iostream>

using std::endl;

namespace {

// Puts separator between items and prefix before each one: {a,b} with ", " gives "a, b". An empty
// list gives an empty string.
String join(const std::vector<String>& names, const String& separator, const String& prefix = "")
{
    String text;
    for (size_t i = 0; i < names.size(); i++) {
        if (i > 0)
            text += separator;
        text += prefix + names[i];
    }
    return text;
}

// Appends the parts in the order given, so concatenating states, nexts and locals keeps each group
// contiguous.
std::vector<String> concatenation(std::initializer_list<const std::vector<String>*> parts)
{
    std::vector<String> result;
    for (const std::vector<String>* part : parts)
        result.insert(result.end(), part->begin(), part->end());
    return result;
}

// The automaton's names as a file writes them, under the renamings set on
// its manager.
struct written_names {
    String module;
    std::vector<String> states, nexts, inputs, outputs, locals;
};

// Each writer calls this after opening its bdd_written_names_scope, so the names follow the
// renamings passed to that call.
written_names names_as_written(const b_automaton& automaton, const String& module)
{
    const bddpp_manager* manager = automaton.manager_associe();
    auto each = [manager](const std::vector<String>& names) {
        std::vector<String> result;
        for (const String& name : names)
            result.push_back(manager->Written_name(name));
        return result;
    };
    return {manager->Written_name(module),       each(automaton.state_names()), each(automaton.next_names()),
            each(automaton.input_names()),       each(automaton.output_names()), each(automaton.local_names())};
}

} // namespace

std::vector<String> b_automaton::names_in_targets(const String& module) const
{
    std::vector<String> names = {module};
    const bddpp_manager* manager = manager_associe();
    for (int v = 0; v < manager->Nb_vars(); v++)
        names.push_back(manager->Name_var_by_index(v));
    return names;
}

void b_automaton::TEV_put(std::ostream& out, int, const String&) const
{
    report_diagnostic("to do !");
    out.flush();
}

void b_automaton::LUSTRE_put(std::ostream& out, int level, const String& module,
                             const bdd_written_names& renamed) const
{
    // The scope is held until the writer returns, so the header names and the wood's equations are
    // both written while the renamings apply.
    const bdd_written_names_scope scope(manager_associe(), renamed);
    const written_names w = names_as_written(*this, module);
    // With no inputs, the node gets a dummy parameter named useless.
    out << "node " << w.module << (m == 0 ? String("(useless : bool)") : "(" + join(w.inputs, ", ") + ": bool)")
        << endl;
    if (a > 0)
        out << "     returns (" << join(w.outputs, ", ") << ": bool);" << endl;
    out << endl;
    // Without outputs, an extra blank line takes the place of the returns line.
    if (a == 0)
        out << endl;
    report_diagnostic("nb_var locale detecte: " + std::to_string(l));
    std::cout << "nb_var locale detecte: " << l << endl;
    // Locals and registers share one var declaration. Registers are declared alone when there are
    // no locals, and nothing is declared when there are neither.
    if (l > 0)
        out << "var " << join(w.locals, ", ") << ", " << join(w.states, ", ") << ": bool;";
    else if (n > 0)
        out << "var " << join(w.states, ", ") << ": bool;";
    out << endl;
    out << "let" << endl;
    for (int i = 0; i < n; i++)
        out << "  " << w.states[i] << "= " << (initial[i] == 1 ? "true" : "false") << "-> pre(" << w.nexts[i]
            << ");" << endl;
    out << endl;
    if (wood->exp_number() > 0) {
        out << "  /* internal definitions */" << endl;
        // The combinational part comes from the wood, one equation per line in earliest-date
        // order.
        wood->Put_basic_doc(out, level);
        out << endl;
    }
    out << "tel" << endl;
    out << endl;
    out.flush();
}

void b_automaton::DOC_put(std::ostream& out, int level, const String& module) const
{
    out << "module: " << module << endl << endl;
    if (m == 0)
        out << "Aucune Entree ..." << endl;
    else
        out << "Entree(s) booleenne(s): " << join(inputs, ", ") << endl;
    out << endl;
    if (a == 0)
        out << "Aucune Sortie ..." << endl;
    else
        out << "Sortie(s) booleenne(s): " << join(outputs, ", ") << endl;
    out << endl;
    out << "Registre(s):" << endl;
    for (int i = 0; i < n; i++) {
        const char* value = initial[i] == 1 ? "true" : initial[i] == 0 ? "false" : "???";
        out << " - " << states[i] << "valeur initiale: " << value << ", prochaine valeur: " << nexts[i] << endl;
    }
    out << endl;
    if (wood->exp_number() > 0) {
        out << "Equation(s):" << endl;
        wood->Put_basic_doc(out, level);
        out << endl;
    }
    out << "fin de la documentation ..." << endl;
    out << endl;
    out.flush();
}

void b_automaton::ESTEREL_put(std::ostream& out, int level, const String& module,
                              const bdd_written_names& renamed) const
{
    const bdd_written_names_scope scope(manager_associe(), renamed);
    const written_names w = names_as_written(*this, module);
    out << "module " << w.module << ":" << endl;
    if (m > 0)
        out << "input " << join(w.inputs, ", \n       ") << ";" << endl;
    if (a > 0)
        out << "output " << join(w.outputs, ", \n        ") << ";" << endl;
    out << endl;
    // All registers, next-state signals and locals are declared together as local signals around
    // the body.
    if (n + l > 0)
        out << "signal " << join(concatenation({&w.states, &w.nexts, &w.locals}), ", ") << " in" << endl << endl;
    for (int i = 0; i < n; i++) {
        out << "  [" << endl;
        if (initial[i] == 1)
            out << "    emit " << w.states[i] << ";" << endl;
        // Each register runs my_pre with its next-state signal as S and the register as preS. Only
        // a register whose initial value is 1 is also emitted at start.
        out << "    run my_pre [signal " << w.nexts[i] << " / S, "
            << "  " << w.states[i] << " / preS]" << endl;
        out << "  ]" << endl;
        out << "  ||" << endl;
    }
    out << endl;
    if (wood->exp_number() > 0) {
        out << "  loop" << endl;
        out << "    [" << endl;
        // The equations run as parallel branches inside one block that is restarted each tick.
        wood->Put_esterel(out, level);
        out << endl;
    }
    out << "    ]" << endl;
    out << "  each tick" << endl;
    out << endl;
    out << "end signal" << endl;
    out << "end module" << endl;
    out << endl;
    out.flush();
}

void b_automaton::VM_put(std::ostream& out, int level, const String& module, const bdd_written_names& renamed) const
{
    const bdd_written_names_scope scope(manager_associe(), renamed);
    const written_names w = names_as_written(*this, module);
    out << "module " << w.module << ":" << endl;
    if (m > 0)
        out << "Input: " << join(w.inputs, ", ") << ";" << endl;
    if (a > 0)
        out << "Output: " << join(w.outputs, ", ") << ";" << endl;
    out << endl;
    // The line end below closes the "{" line, or stands alone without locals.
    if (l > 0)
        out << "local " << join(w.locals, ", ") << endl << "{";
    out << endl;
    out << "Mealy Machine" << endl;
    out << endl;
    if (n > 0) {
        out << "Register: " << endl;
        for (int i = 0; i < n; i++)
            out << w.states[i] << " : " << (initial[i] == 1 ? "1" : "0") << " : " << w.nexts[i]
                << (i + 1 < n ? "," : ";") << endl;
        out << endl;
    }
    if (wood->exp_number() > 0) {
        wood->Put_basic_doc(out, level);
        out << endl;
    }
    // Closes the brace written after the local list.
    if (l > 0)
        out << "}" << endl;
    out << "end" << endl;
    out << endl;
    out.flush();
}
