// Writers for the synchronous languages: a Lustre node, an Esterel module and
// a Vemo module, each an equation per state variable and per action.
#include "FBA.h"

#include <iostream>

using std::endl;

// Signal expression of Esterel: the constants read as the presence or
// absence of the tick.
static String local_FSM_bddtoexpesterel(bddpp_manager* manager, const bdd& f, int level)
{
    // Functions reported as zero or one become the absence or presence of tick, so a present test
    // always has a signal expression; e.g. one gives "present [ tick ]", true in every reaction.
    if (manager->Bdd_is_zero_tautologic(f))
        return "not tick";
    if (manager->Bdd_is_one_tautologic(f))
        return "tick";
    return manager->Print_sop_to_String(" or ", " and ", "not ", "", f, level);
}

// Shared by the Lustre and Vemo writers: one equation per state variable giving its next name the
// next_state_function, then one per action giving its emission, all in the same or/and/not
// notation.
void FBA::put_equations(std::ostream& out, int level) const
{
    for (int i = 0; i < get_state_variables_number(); i++) {
        out << "  " << written_next(i) << "= ";
        manager->Print_sop(" or ", " and ", "not ", "", out, next_state_function(i), level);
        out << ";" << endl;
    }
    out << endl;
    for (size_t j = 0; j < actions.size(); j++) {
        out << "  " << written(actions[j]) << "= ";
        manager->Print_sop(" or ", " and ", "not ", "", out, action_emissions[j], level);
        out << ";" << endl;
    }
    out << endl;
}

void FBA::LUSTRE_put(std::ostream& out, int level, const bdd_written_names& renamed) const
{
    const bdd_written_names_scope scope(manager, renamed);
    const int n = get_state_variables_number();
    const int m = get_inputs_number();
    const int a = get_actions_number();

    out << "node " << written(name);
    // A node without inputs gets no parameter list at all, not empty parentheses.
    if (m > 0) {
        out << "(";
        for (int k = 0; k < m; k++)
            out << (k > 0 ? ", " : "") << written(inputs[k].my_name());
        out << ": bool)";
    }
    out << endl;
    if (a > 0) {
        out << "     returns (";
        for (int j = 0; j < a; j++)
            out << (j > 0 ? ", " : "") << written(actions[j]);
        out << ": bool);" << endl;
    }
    out << endl;
    // Without outputs the returns line is missing and a second blank line takes its place.
    if (a == 0)
        out << endl;
    if (n > 0) {
        out << "var ";
        for (int i = 0; i < n; i++)
            out << (i > 0 ? ", " : "") << written_state(i);
        // These names always follow at least one state name, since n > 0, so each can start with a
        // comma.
        for (int i = 0; i < n; i++)
            out << ", " << written_next(i);
        out << " :bool;" << endl << endl;
    }
    out << "let" << endl;
    for (int i = 0; i < n; i++) {
        // Each state equals its initial value at the first step and, after it, the value its next
        // name had at the previous step.
        const bool on = !variable_initialy_false(i);
        out << "  " << written_state(i) << "= " << (on ? "true" : "false") << "-> pre(" << written_next(i) << ");"
            << endl;
    }
    out << endl;
    put_equations(out, level);
    out << "tel" << endl << endl;
    out.flush();
}

void FBA::ESTEREL_put(std::ostream& out, int level, const bdd_written_names& renamed) const
{
    const bdd_written_names_scope scope(manager, renamed);
    const int n = get_state_variables_number();
    const int m = get_inputs_number();
    const int a = get_actions_number();
    auto T = [&](const bdd& f) { return local_FSM_bddtoexpesterel(manager, f, level); };

    out << "module " << written(name) << ":" << endl;
    // The first name has no comma; each further name goes on its own line, indented to line up
    // under the first.
    if (m > 0) {
        out << "input " << written(inputs[0].my_name());
        for (int k = 1; k < m; k++)
            out << ", " << endl << "       " << written(inputs[k].my_name());
        out << ";" << endl;
    } else {
        out << endl;
    }
    out << endl;
    if (a > 0) {
        out << "output " << written(actions[0]);
        for (int j = 1; j < a; j++)
            out << ", " << endl << "        " << written(actions[j]);
        out << ";" << endl;
    } else {
        out << endl;
    }
    out << endl;
    // The local signals are the states then their next names, in one signal declaration that
    // scopes the rest of the module.
    if (n > 0) {
        out << "signal " << written_state(0);
        for (int i = 1; i < n; i++)
            out << ", " << endl << "       " << written_state(i);
        for (int i = 0; i < n; i++)
            out << ", " << endl << "       " << written_next(i);
        out << " in" << endl << endl;
    }

    // The registers: my_pre makes X + s present exactly when X + s + "next"
    // was present in the previous reaction; the emit sets the initial value.
    for (int i = 0; i < n; i++) {
        out << "  [" << endl;
        // A state that starts true is emitted in the first reaction, so it is present before any
        // next value exists.
        if (!variable_initialy_false(i))
            out << "    emit " << written_state(i) << ";" << endl;
        out << "    run my_pre [signal " << written_next(i) << " / S, " << written_state(i) << " / preS]" << endl;
        out << "  ]" << endl;
        out << "  ||" << endl;
    }
    out << endl << "  loop" << endl << "    [" << endl;
    // Each state branch emits its next signal where forcing_to_1 holds, inside an abort on
    // forcing_to_0; the surrounding loop restarts every branch at each tick.
    for (int i = 0; i < n; i++) {
        if (i > 0)
            out << "    ||" << endl;
        out << "    abort" << endl;
        out << "    [" << endl;
        out << "      present [ " << T(forcing_to_1[i]) << " ] then " << endl;
        out << "        emit " << written_next(i) << endl;
        out << "      end present" << endl;
        out << "    ] when [ " << T(forcing_to_0[i]) << " ]" << endl;
    }
    out << endl;
    for (int j = 0; j < a; j++) {
        // An action whose emission is reported zero is never emitted, so no branch is written for
        // it.
        if (manager->Bdd_is_zero_tautologic(action_emissions[j]))
            continue;
        out << "    ||" << endl;
        out << "    present [ " << T(action_emissions[j]) << " ] then " << endl;
        out << "      emit " << written(actions[j]) << endl;
        out << "    end present" << endl;
    }
    out << "    ]" << endl << "  each tick" << endl << endl;
    out << "end signal" << endl << "end module" << endl << endl;
    out.flush();
}

void FBA::VM_put(std::ostream& out, int level, const bdd_written_names& renamed) const
{
    const bdd_written_names_scope scope(manager, renamed);
    const int n = get_state_variables_number();
    const int m = get_inputs_number();
    const int a = get_actions_number();

    out << "module " << written(name) << ":" << endl;
    if (m > 0) {
        out << "Input: ";
        for (int k = 0; k < m; k++)
            out << (k > 0 ? ", " : "") << written(inputs[k].my_name());
        out << ";" << endl;
    }
    if (a > 0) {
        out << "Output: ";
        for (int j = 0; j < a; j++)
            out << (j > 0 ? ", " : "") << written(actions[j]);
        out << ";" << endl;
    }
    out << endl << "Mealy Machine" << endl << "Register:" << endl;
    for (int i = 0; i < n; i++) {
        // Each register is name, initial value and next name; all but the last end with a comma
        // and the last with a semicolon, e.g. with n = 2 the first ends "," and the second ";".
        out << "  " << written_state(i) << ": " << (variable_initialy_false(i) ? "0" : "1") << ": "
            << written_next(i) << (i + 1 < n ? "," : ";") << endl;
    }
    out << endl;
    put_equations(out, level);
    out << "end" << endl << endl;
    out.flush();
}
