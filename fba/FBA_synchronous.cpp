// Writers for the synchronous languages: a Lustre node, an Esterel module and
// a Vemo module, each an equation per state variable and per action.
#include "FBA.h"

#include <iostream>

using std::endl;

// Signal expression of Esterel: the constants read as the presence or
// absence of the tick.
static String local_FSM_bddtoexpesterel(bddpp_manager* manager, const bdd& f, int level)
{
    if (manager->Bdd_is_zero_tautologic(f))
        return "not tick";
    if (manager->Bdd_is_one_tautologic(f))
        return "tick";
    return manager->Print_sop_to_String(" or ", " and ", "not ", "", f, level);
}

void FBA::put_equations(std::ostream& out, int level) const
{
    for (int i = 0; i < get_state_variables_number(); i++) {
        out << "  X" << state_variables[i] << "next= ";
        manager->Print_sop(" or ", " and ", "not ", "", out, next_state_function(i), level);
        out << ";" << endl;
    }
    out << endl;
    for (size_t j = 0; j < actions.size(); j++) {
        out << "  " << actions[j] << "= ";
        manager->Print_sop(" or ", " and ", "not ", "", out, action_emissions[j], level);
        out << ";" << endl;
    }
    out << endl;
}

void FBA::LUSTRE_put(std::ostream& out, int level) const
{
    const int n = get_state_variables_number();
    const int m = get_inputs_number();
    const int a = get_actions_number();

    out << "node " << name;
    if (m > 0) {
        out << "(";
        for (int k = 0; k < m; k++)
            out << (k > 0 ? ", " : "") << inputs[k].my_name();
        out << ": bool)";
    }
    out << endl;
    if (a > 0) {
        out << "     returns (";
        for (int j = 0; j < a; j++)
            out << (j > 0 ? ", " : "") << actions[j];
        out << ": bool);" << endl;
    }
    out << endl;
    if (a == 0)
        out << endl;
    if (n > 0) {
        out << "var ";
        for (int i = 0; i < n; i++)
            out << (i > 0 ? ", " : "") << "X" << state_variables[i];
        for (int i = 0; i < n; i++)
            out << ", X" << state_variables[i] << "next";
        out << " :bool;" << endl << endl;
    }
    out << "let" << endl;
    for (int i = 0; i < n; i++) {
        const String& s = state_variables[i];
        const bool on = !variable_initialy_false(i);
        out << "  X" << s << "= " << (on ? "true" : "false") << "-> pre(X" << s << "next);" << endl;
    }
    out << endl;
    put_equations(out, level);
    out << "tel" << endl << endl;
    out.flush();
}

void FBA::ESTEREL_put(std::ostream& out, int level) const
{
    const int n = get_state_variables_number();
    const int m = get_inputs_number();
    const int a = get_actions_number();
    auto T = [&](const bdd& f) { return local_FSM_bddtoexpesterel(manager, f, level); };

    out << "module " << name << ":" << endl;
    if (m > 0) {
        out << "input " << inputs[0].my_name();
        for (int k = 1; k < m; k++)
            out << ", " << endl << "       " << inputs[k].my_name();
        out << ";" << endl;
    } else {
        out << endl;
    }
    out << endl;
    if (a > 0) {
        out << "output " << actions[0];
        for (int j = 1; j < a; j++)
            out << ", " << endl << "        " << actions[j];
        out << ";" << endl;
    } else {
        out << endl;
    }
    out << endl;
    if (n > 0) {
        out << "signal X" << state_variables[0];
        for (int i = 1; i < n; i++)
            out << ", " << endl << "       X" << state_variables[i];
        for (int i = 0; i < n; i++)
            out << ", " << endl << "       X" << state_variables[i] << "next";
        out << " in" << endl << endl;
    }

    // The registers: my_pre makes X + s present exactly when X + s + "next"
    // was present in the previous reaction; the emit sets the initial value.
    for (int i = 0; i < n; i++) {
        const String& s = state_variables[i];
        out << "  [" << endl;
        if (!variable_initialy_false(i))
            out << "    emit X" << s << ";" << endl;
        out << "    run my_pre [signal X" << s << "next / S, X" << s << " / preS]" << endl;
        out << "  ]" << endl;
        out << "  ||" << endl;
    }
    out << endl << "  loop" << endl << "    [" << endl;
    for (int i = 0; i < n; i++) {
        const String& s = state_variables[i];
        if (i > 0)
            out << "    ||" << endl;
        out << "    abort" << endl;
        out << "    [" << endl;
        out << "      present [ " << T(forcing_to_1[i]) << " ] then " << endl;
        out << "        emit X" << s << "next" << endl;
        out << "      end present" << endl;
        out << "    ] when [ " << T(forcing_to_0[i]) << " ]" << endl;
    }
    out << endl;
    for (int j = 0; j < a; j++) {
        if (manager->Bdd_is_zero_tautologic(action_emissions[j]))
            continue;
        out << "    ||" << endl;
        out << "    present [ " << T(action_emissions[j]) << " ] then " << endl;
        out << "      emit " << actions[j] << endl;
        out << "    end present" << endl;
    }
    out << "    ]" << endl << "  each tick" << endl << endl;
    out << "end signal" << endl << "end module" << endl << endl;
    out.flush();
}

void FBA::VM_put(std::ostream& out, int level) const
{
    const int n = get_state_variables_number();
    const int m = get_inputs_number();
    const int a = get_actions_number();

    out << "module " << name << ":" << endl;
    if (m > 0) {
        out << "Input: ";
        for (int k = 0; k < m; k++)
            out << (k > 0 ? ", " : "") << inputs[k].my_name();
        out << ";" << endl;
    }
    if (a > 0) {
        out << "Output: ";
        for (int j = 0; j < a; j++)
            out << (j > 0 ? ", " : "") << actions[j];
        out << ";" << endl;
    }
    out << endl << "Mealy Machine" << endl << "Register:" << endl;
    for (int i = 0; i < n; i++) {
        const String& s = state_variables[i];
        out << "  X" << s << ": " << (variable_initialy_false(i) ? "0" : "1") << ": X" << s << "next"
            << (i + 1 < n ? "," : ";") << endl;
    }
    out << endl;
    put_equations(out, level);
    out << "end" << endl << endl;
    out.flush();
}
