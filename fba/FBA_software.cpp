// Software writers: a C reaction function with its header, and an Arduino
// sketch calling user functions for the inputs and the actions. Both compute
// the next state first, then the actions (which may read it), then update.
#include "FBA.h"

#include <algorithm>
#include <iostream>

using std::endl;

// Globals are declared one per line, continuing with four spaces.
static const char* const declaration_separator = ",\n    ";

void FBA::ino_put_grafcet(std::ostream& out, int level, std::list<String>& impulsive_actions,
                          const bdd_written_names& renamed) const
{
    const bdd_written_names_scope scope(manager, renamed);
    const int n = get_state_variables_number();
    const String N = written(name);
    // B prints f as a C expression with every variable name prefixed by N + "_", which are the
    // names of the globals declared below.
    auto B = [&](const bdd& f) {
        manager->Print_sop_pref_suff(" || ", " && ", "! ", "", out, f, N + "_", "", level);
    };
    // An impulsive action has one user function, called only in a step where its emission holds;
    // any other action has a _true and a _false function, one of which is called on every step.
    auto impulsive = [&](const String& o) {
        return std::find(impulsive_actions.begin(), impulsive_actions.end(), o) != impulsive_actions.end();
    };
    auto X = [&](int i) { return N + "_" + written_state(i); };
    auto X_next = [&](int i) { return N + "_" + written_next(i); };

    // The user provides these functions: setup calls my_setup, and loop brackets each step with
    // my_before and my_after.
    out << "extern void my_setup(void);" << endl;
    out << "extern void my_before(void);" << endl;
    out << "extern void my_after(void);" << endl;
    for (const FSM_input& x : inputs)
        out << "extern int " << written(x.my_name()) << "(void);" << endl;
    for (const String& o : actions) {
        if (impulsive(o)) {
            out << "extern void " << written(o) << "(void);" << endl;
        } else {
            out << "extern void " << written(o) << "_true(void);" << endl;
            out << "extern void " << written(o) << "_false(void);" << endl;
        }
    }
    out << endl;

    // All globals share one int declaration: states, sampled inputs, action values, then next
    // states, each prefixed with N + "_".
    std::vector<String> globals;
    for (int i = 0; i < n; i++)
        globals.push_back(X(i));
    for (const FSM_input& x : inputs)
        globals.push_back(N + "_" + written(x.my_name()));
    for (const String& o : actions)
        globals.push_back(N + "_" + written(o));
    for (int i = 0; i < n; i++)
        globals.push_back(X_next(i));
    // With no state, input or action the list is empty and the declaration is left out.
    if (!globals.empty()) {
        out << "int ";
        for (size_t g = 0; g < globals.size(); g++)
            out << (g > 0 ? declaration_separator : "") << globals[g];
        out << ";" << endl << endl;
    }

    out << "void setup()" << endl << "{" << endl << "  my_setup();" << endl;
    for (int i = 0; i < n; i++)
        out << "  " << X(i) << "= " << (variable_initialy_false(i) ? "0" : "!0") << ";" << endl;
    out << "}" << endl << endl;

    out << "void loop()" << endl << "{" << endl;
    out << "  /* user before() function call */" << endl << "  my_before();" << endl << endl;
    out << "  /* inputs reading */" << endl;
    for (const FSM_input& x : inputs)
        out << "  " << N << "_" << written(x.my_name()) << "= " << written(x.my_name()) << "();" << endl;
    out << endl;
    // Every next state is computed before any action and before any state changes, so all
    // expressions of a step read the same states and inputs.
    for (int i = 0; i < n; i++) {
        out << "  " << X_next(i) << "= ";
        B(next_state_function(i));
        out << ";" << endl;
    }
    out << endl;
    for (size_t j = 0; j < actions.size(); j++) {
        const String o = written(actions[j]);
        out << "  " << N << "_" << o << "= ";
        B(action_emissions[j]);
        out << ";" << endl;
        out << "  if(" << N << "_" << o << ")" << endl << "  {" << endl;
        if (impulsive(actions[j])) {
            out << "    " << o << "();" << endl << "  }" << endl;
        } else {
            out << "    " << o << "_true();" << endl << "  }" << endl << "  else" << endl << "  {" << endl;
            out << "    " << o << "_false();" << endl << "  }" << endl;
        }
    }
    out << endl;
    // The states take their next values only now, after the actions, so an action can read both
    // the current and the next states.
    for (int i = 0; i < n; i++)
        out << "  " << X(i) << "= " << X_next(i) << ";" << endl;
    out << "  /* user after() function call */" << endl << "  my_after();" << endl << "}" << endl << endl;
    out.flush();
}
