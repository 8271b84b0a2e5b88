// Software writers: a C reaction function with its header, and an Arduino
// sketch calling user functions for the inputs and the actions. Both compute
// the next state first, then the actions (which may read it), then update.
#include "FBA.h"

#include <algorithm>
#include <iostream>

using std::endl;

// Globals are declared one per line, continuing with four spaces.
static const char* const declaration_separator = ",\n    ";

void FBA::c_put(std::ostream& c_file, std::ostream& h_file, int level) const
{
    const int n = get_state_variables_number();
    const String& N = name;
    auto B = [&](const bdd& f) {
        manager->Print_sop_pref_suff(" || ", " && ", "! ", "", c_file, f, N + "_", "", level);
    };

    String parameters;
    for (const FSM_input& x : inputs)
        parameters += (parameters.empty() ? "" : ", ") + String("int ") + N + "_" + x.my_name();
    for (const String& o : actions)
        parameters += (parameters.empty() ? "" : ", ") + String("int *") + N + "_" + o;

    if (n > 0) {
        c_file << "int ";
        for (int i = 0; i < n; i++)
            c_file << (i > 0 ? declaration_separator : "") << N << "_X" << state_variables[i];
        for (int i = 0; i < n; i++)
            c_file << declaration_separator << N << "_X" << state_variables[i] << "next";
        c_file << ";" << endl << endl;
    }
    c_file << "void " << N << "_reset_automaton(" << parameters << ")" << endl;
    c_file << "{" << endl;
    for (int i = 0; i < n; i++)
        c_file << "  " << N << "_X" << state_variables[i] << "= " << (variable_initialy_false(i) ? "0" : "!0")
               << ";" << endl;
    c_file << "}" << endl << endl;
    h_file << "extern void " << N << "_reset_automaton(" << parameters << ");" << endl << endl;

    c_file << "void " << N << "_automaton(" << parameters << ")" << endl << "{" << endl;
    for (int i = 0; i < n; i++) {
        c_file << "  " << N << "_X" << state_variables[i] << "next= ";
        B(next_state_function(i));
        c_file << ";" << endl;
    }
    c_file << endl;
    for (size_t j = 0; j < actions.size(); j++) {
        c_file << "  *" << N << "_" << actions[j] << "= ";
        B(action_emissions[j]);
        c_file << ";" << endl;
    }
    c_file << endl;
    for (int i = 0; i < n; i++)
        c_file << "  " << N << "_X" << state_variables[i] << "= " << N << "_X" << state_variables[i] << "next;"
               << endl;
    c_file << "}" << endl << endl;
    h_file << "extern void " << N << "_automaton(" << parameters << ");" << endl;
    c_file.flush();
    h_file.flush();
}

void FBA::ino_put_grafcet(std::ostream& out, int level, std::list<String>& impulsive_actions) const
{
    const int n = get_state_variables_number();
    const String& N = name;
    auto B = [&](const bdd& f) {
        manager->Print_sop_pref_suff(" || ", " && ", "! ", "", out, f, N + "_", "", level);
    };
    auto impulsive = [&](const String& o) {
        return std::find(impulsive_actions.begin(), impulsive_actions.end(), o) != impulsive_actions.end();
    };

    out << "extern void my_setup(void);" << endl;
    out << "extern void my_before(void);" << endl;
    out << "extern void my_after(void);" << endl;
    for (const FSM_input& x : inputs)
        out << "extern int " << x.my_name() << "(void);" << endl;
    for (const String& o : actions) {
        if (impulsive(o)) {
            out << "extern void " << o << "(void);" << endl;
        } else {
            out << "extern void " << o << "_true(void);" << endl;
            out << "extern void " << o << "_false(void);" << endl;
        }
    }
    out << endl;

    std::vector<String> globals;
    for (const String& s : state_variables)
        globals.push_back(N + "_X" + s);
    for (const FSM_input& x : inputs)
        globals.push_back(N + "_" + x.my_name());
    for (const String& o : actions)
        globals.push_back(N + "_" + o);
    for (const String& s : state_variables)
        globals.push_back(N + "_X" + s + "next");
    if (!globals.empty()) {
        out << "int ";
        for (size_t g = 0; g < globals.size(); g++)
            out << (g > 0 ? declaration_separator : "") << globals[g];
        out << ";" << endl << endl;
    }

    out << "void setup()" << endl << "{" << endl << "  my_setup();" << endl;
    for (int i = 0; i < n; i++)
        out << "  " << N << "_X" << state_variables[i] << "= " << (variable_initialy_false(i) ? "0" : "!0") << ";"
            << endl;
    out << "}" << endl << endl;

    out << "void loop()" << endl << "{" << endl;
    out << "  /* user before() function call */" << endl << "  my_before();" << endl << endl;
    out << "  /* inputs reading */" << endl;
    for (const FSM_input& x : inputs)
        out << "  " << N << "_" << x.my_name() << "= " << x.my_name() << "();" << endl;
    out << endl;
    for (int i = 0; i < n; i++) {
        out << "  " << N << "_X" << state_variables[i] << "next= ";
        B(next_state_function(i));
        out << ";" << endl;
    }
    out << endl;
    for (size_t j = 0; j < actions.size(); j++) {
        const String& o = actions[j];
        out << "  " << N << "_" << o << "= ";
        B(action_emissions[j]);
        out << ";" << endl;
        out << "  if(" << N << "_" << o << ")" << endl << "  {" << endl;
        if (impulsive(o)) {
            out << "    " << o << "();" << endl << "  }" << endl;
        } else {
            out << "    " << o << "_true();" << endl << "  }" << endl << "  else" << endl << "  {" << endl;
            out << "    " << o << "_false();" << endl << "  }" << endl;
        }
    }
    out << endl;
    for (int i = 0; i < n; i++)
        out << "  " << N << "_X" << state_variables[i] << "= " << N << "_X" << state_variables[i] << "next;" << endl;
    out << "  /* user after() function call */" << endl << "  my_after();" << endl << "}" << endl << endl;
    out.flush();
}
