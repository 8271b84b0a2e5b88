// Plain-text equation writers: the French documentation of the automaton and
// the equation file of the TEV analyser.
#include "FBA.h"

#include <iostream>

using std::endl;

// Sections come in a fixed order: name, inputs, outputs, local variables, D flip-flops, next-state
// equations, emissions. A flip-flop's initial value is printed as 0 when
// variable_initialy_false(i) holds and as 1 otherwise.
void FBA::DOC_put(std::ostream& out, int level) const
{
    const int n = get_state_variables_number();
    // Every function is printed by the manager as a sum of products joined by or, and and not, at
    // the detail given by level.
    auto S = [&](const bdd& f) { manager->Print_sop(" or ", " and ", "not ", "", out, f, level); };

    out << "nom de l'automate: \"" << name << "\"" << endl << endl;
    if (inputs.empty()) {
        out << "Aucune Entree ...";
    } else {
        out << "Entree(s) booleenne(s): ";
        for (size_t k = 0; k < inputs.size(); k++)
            out << (k > 0 ? ", " : "") << inputs[k].my_name();
    }
    out << endl << endl;
    if (actions.empty()) {
        out << "Aucune Sortie ...";
    } else {
        out << "Sortie(s) booleenne(s): ";
        for (size_t j = 0; j < actions.size(); j++)
            out << (j > 0 ? ", " : "") << actions[j];
    }
    out << endl << endl;
    // Written only when there are steps: every current-state name, then every next-state name, the
    // order in which the constructor creates the manager's variables.
    if (n > 0) {
        out << "Variable(s) locale(s): ";
        for (int i = 0; i < n; i++)
            out << (i > 0 ? ", " : "") << "X" << state_variables[i];
        // The comma is always written here, since the loop above has printed at least one name.
        for (int i = 0; i < n; i++)
            out << ", X" << state_variables[i] << "next";
        out << endl << endl;
    }
    out << "Bascule(s) D: " << endl;
    for (int i = 0; i < n; i++) {
        const String& s = state_variables[i];
        out << "  X" << s << ": valeur initiale :" << (variable_initialy_false(i) ? "0" : "1")
            << ", nouvelle valeur sur front: X" << s << "next" << endl;
    }
    out << endl << "Equation(s) d'etat futur associee(s):" << endl;
    for (int i = 0; i < n; i++) {
        const String& s = state_variables[i];
        out << "  X" << s << "next= ";
        S(next_state_function(i));
        // Each next-state equation is followed by the two forcing functions it is derived from, so
        // it can be checked against them.
        out << endl << "   construit a partir de:" << endl;
        out << "      X" << s << "next0= ";
        S(forcing_to_0[i]);
        out << endl << "      X" << s << "next1= ";
        S(forcing_to_1[i]);
        out << endl;
    }
    out << endl << "Emission de(s) sortie(s):" << endl;
    for (size_t j = 0; j < actions.size(); j++) {
        out << " " << actions[j] << "= ";
        S(action_emissions[j]);
        out << endl;
    }
    out << endl << "fin de la documentation ..." << endl << endl;
    out.flush();
}

void FBA::TEV_put(std::ostream& out, int level, const bdd_written_names& renamed) const
{
    // scope lives until the function returns, so every name written below, sums of products
    // included, is written within it.
    const bdd_written_names_scope scope(manager, renamed);
    const int n = get_state_variables_number();
    const int a = get_actions_number();
    auto S = [&](const bdd& f) { manager->Print_sop(" or ", " and ", "not ", "", out, f, level); };

    // The state, inputs and locals sections are left out when they would list nothing.
    if (n > 0) {
        out << "state ";
        for (int i = 0; i < n; i++)
            out << (i > 0 ? ", " : "") << written_state(i);
        out << ";" << endl;
    }
    if (!inputs.empty()) {
        out << "inputs ";
        for (size_t k = 0; k < inputs.size(); k++)
            out << (k > 0 ? ", " : "") << written(inputs[k].my_name());
        out << ";" << endl;
    }
    if (n + a > 0) {
        out << "locals ";
        String separator;
        // separator starts empty and becomes a comma after the first name, so the list is right
        // whether it starts with a next-state name or, with no step, with an action.
        for (int i = 0; i < n; i++) {
            out << separator << written_next(i);
            separator = ", ";
        }
        for (int j = 0; j < a; j++) {
            out << separator << written(actions[j]);
            separator = ", ";
        }
        out << ";" << endl << endl;
    }
    out << "initial ";
    // Without state variable the initial situation is the empty conjunction.
    S(initial_state.node() ? initial_state : manager->Bdd_one());
    out << ";" << endl << endl;
    out << "transition" << endl;
    // Each state variable is loaded from its next-state local, whose equation comes in the
    // definitions section.
    for (int i = 0; i < n; i++)
        out << written_state(i) << "'= " << written_next(i) << ";" << endl;
    out << endl << "definitions" << endl;
    for (int i = 0; i < n; i++) {
        out << written_next(i) << "= ";
        S(next_state_function(i));
        out << ";" << endl;
    }
    out << endl;
    for (int j = 0; j < a; j++) {
        out << written(actions[j]) << "= ";
        S(action_emissions[j]);
        out << ";" << endl;
    }
    out << endl;
    out.flush();
}
