// The automaton itself: construction, folding of the evolutions, queries, the
// log dump and the ".fba" file.
#include "FBA.h"
#include "FBA_fold.h"
#include "blif_writer.h"
#include "kelm_reporter.h"

#include <algorithm>
#include <iostream>

using std::endl;

// ---------------------------------------------------------------- inputs

FSM_input::FSM_input(FSM_type_input t, const String& n) : type(t), name(n) {}

// Two inputs are equal only when both their type and their name match.
bool FSM_input::operator==(const FSM_input& other) const
{
    return type == other.type && name == other.name;
}

bool FSM_input::operator!=(const FSM_input& other) const
{
    return !(*this == other);
}

String FSM_type_word(FSM_type_input type)
{
    switch (type) {
    case undefined:
        return "undefined";
    case pure:
        return "pure";
    case boolean:
        return "bool";
    case integer:
        return "integer";
    }
    return "??";
}

std::ostream& operator<<(std::ostream& out, const FSM_input& input)
{
    return out << "(" << FSM_type_word(input.my_type()) << "," << input.my_name() << ")";
}

// ---------------------------------------------------------------- transitions

FBA_transition::FBA_transition() : owner(nullptr) {}

FBA_transition::FBA_transition(const FBA* o, const std::set<int>& i, const std::set<int>& f, const bdd* a,
                               const bdd& c)
    : owner(o), initial(i), final_steps(f), cond(c)
{
    // Reads the owner's action count of handles from a, so a must point to at least that many.
    // Without an owner, nothing is read.
    const int count = owner ? owner->get_actions_number() : 0;
    for (int j = 0; j < count; j++)
        actions.push_back(a[j]);
}

bdd FBA_transition::get_action(int j) const
{
    // An out-of-range index gives a null handle, not the constant zero.
    if (j < 0 || j >= get_actions_number())
        return bdd();
    return actions[j];
}

// ---------------------------------------------------------------- automaton

FBA::FBA(const String& n, const std::set<int>& initial_steps, const std::list<FSM_input>& in,
         const std::list<String>& act, const std::list<String>& steps, const bdd_policy& policy)
    : name(n), manager(new bddpp_manager(policy)), inputs(in.begin(), in.end()), state_variables(steps.begin(), steps.end()),
      actions(act.begin(), act.end())
{
    // Variable layout: step i is "X"+name at index i, its next value "X"+name+"next" at n+i, and
    // input k at 2n+k. With 3 steps, the next value of step 1 is index 4 and input 0 is index 6.
    const int n_states = get_state_variables_number();
    for (const String& s : state_variables)
        manager->New_var_last("X" + s);
    for (const String& s : state_variables)
        manager->New_var_last("X" + s + "next");
    for (const FSM_input& x : inputs)
        manager->New_var_last(x.my_name());

    // All three tables start at zero, so nothing forces or emits until evolutions are added.
    forcing_to_0.assign(n_states, manager->Bdd_zero());
    forcing_to_1.assign(n_states, manager->Bdd_zero());
    action_emissions.assign(actions.size(), manager->Bdd_zero());

    auto literal = [&](int i) {
        const bdd x = state_literal(i);
        // Step i appears positive in the initial state when it is listed in initial_steps, and
        // negated otherwise.
        return initial_steps.count(i) ? x : manager->Bdd_not(x);
    };
    // Both branches conjoin every step literal; with free nodes, the conjunction is built from the
    // last step backward with each new literal as the first operand. With no steps, initial_state
    // stays a default handle.
    if (!policy.free_nodes()) {
        for (int i = 0; i < n_states; i++)
            initial_state = i == 0 ? literal(i) : manager->Bdd_and(initial_state, literal(i));
    } else if (n_states > 0) {
        initial_state = literal(n_states - 1);
        for (int i = n_states - 2; i >= 0; i--)
            initial_state = manager->Bdd_and(literal(i), initial_state);
    }
}

FBA::~FBA()
{
    // Every handle must be released before its manager goes.
    initial_state = bdd();
    next_states.clear();
    deferred.reset();
    forcing_to_0.clear();
    forcing_to_1.clear();
    action_emissions.clear();
    delete manager;
}

bdd FBA::state_literal(int i) const
{
    return manager->Bdd_var_by_index(i);
}

void FBA::add_evolution(const FBA_transition& t)
{
    // The cached next-state functions are derived from the forcing tables changed below, so they
    // are dropped.
    next_states.clear();
    const int n = get_state_variables_number();
    bdd x = t.get_cond();
    // x is the condition ANDed with the full cube of the source steps: listed steps positive, all
    // others negated. For example, source {0} out of 2 steps gives cond and X0 and not X1.
    for (int i = 0; i < n; i++) {
        bdd literal = state_literal(i);
        if (!t.get_initial().count(i))
            literal = manager->Bdd_not(literal);
        x = manager->Bdd_and(x, literal);
    }
    // Every step is forced by the transition: to 1 when it is in the final set, to 0 otherwise. A
    // transition therefore clears every step it does not reach.
    for (int k = 0; k < n; k++) {
        if (t.get_final().count(k))
            forcing_to_1[k] = manager->Bdd_or(forcing_to_1[k], x);
        else
            forcing_to_0[k] = manager->Bdd_or(forcing_to_0[k], x);
    }
    // A transition built for another automaton may carry fewer actions.
    const int a = std::min(get_actions_number(), t.get_actions_number());
    // Action j is emitted wherever the transition fires and its action function holds.
    for (int j = 0; j < a; j++) {
        const bdd emitted = manager->Bdd_and(t.get_action(j), x);
        action_emissions[j] = manager->Bdd_or(action_emissions[j], emitted);
    }
}

void FBA::add_post_evolution(int step, int action, const bdd& cond)
{
    const int n = get_state_variables_number();
    // An out-of-range step is ignored silently, whereas an unknown action is reported.
    if (step < 0 || step >= n)
        return;
    if (action < 0 || action >= get_actions_number()) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE FBA::add_post_evolution(): action " + std::to_string(action) +
                          " inexistante");
        return;
    }
    // Post evolutions depend on the step's next-state variable, index n+step, not on its current
    // value.
    const bdd next = manager->Bdd_var_by_index(n + step);
    const bdd emitted = manager->Bdd_and(next, cond);
    action_emissions[action] = manager->Bdd_or(action_emissions[action], emitted);
}

void FBA::add_post_evolutions(int action, const std::vector<std::pair<int, bdd>>& steps)
{
    const int n = get_state_variables_number();
    // Does the work of add_post_evolution for several steps, ORing all terms before merging them
    // into the emission. Out-of-range steps are dropped, and when none remains the method returns
    // before checking the action.
    std::vector<bdd> parts;
    for (const std::pair<int, bdd>& s : steps) {
        if (s.first < 0 || s.first >= n)
            continue;
        const bdd next = manager->Bdd_var_by_index(n + s.first);
        parts.push_back(manager->Bdd_and(next, s.second));
    }
    if (parts.empty())
        return;
    if (action < 0 || action >= get_actions_number()) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE FBA::add_post_evolution(): action " + std::to_string(action) +
                          " inexistante");
        return;
    }
    const bdd emitted = manager->Bdd_or_by_halves(parts);
    action_emissions[action] = manager->Bdd_or(action_emissions[action], emitted);
}

String FBA::get_variable(int i) const
{
    if (i < 0 || i >= get_state_variables_number()) {
        report_diagnostic("ERREUR d'acces dans FBA::get_variable()");
        return "?";
    }
    // Returns the manager's name of the variable, which is "X"-prefixed, whereas
    // get_state_variable returns the declared name.
    return manager->Name_var_by_index(i);
}

String FBA::get_input(int k) const
{
    if (k < 0 || k >= get_inputs_number()) {
        report_diagnostic("ERREUR d'acces dans FBA::get_input()");
        return "?";
    }
    return inputs[k].my_name();
}

String FBA::get_action(int j) const
{
    if (j < 0 || j >= get_actions_number()) {
        report_diagnostic("ERREUR d'acces dans FBA::get_action()");
        return "?";
    }
    return actions[j];
}

String FBA::get_state_variable(int i) const
{
    if (i < 0 || i >= get_state_variables_number()) {
        report_diagnostic("ERREUR d'acces dans FBA::get_state_variable()");
        return "?";
    }
    return state_variables[i];
}

std::vector<String> FBA::names_in_targets() const
{
    // Order: the automaton name, every manager variable by index, then the actions, which have no
    // manager variable.
    std::vector<String> names = {name};
    for (int v = 0; v < manager->Nb_vars(); v++)
        names.push_back(manager->Name_var_by_index(v));
    names.insert(names.end(), actions.begin(), actions.end());
    return names;
}

FSM_type_input FBA::get_input_type(int k) const
{
    if (k < 0 || k >= get_inputs_number()) {
        report_diagnostic("ERREUR d'acces dans FBA::get_input_type()");
        return undefined;
    }
    return inputs[k].my_type();
}

int FBA::get_bdd_nodes_number() const
{
    return manager->Bdd_total_size();
}

int FBA::get_bdd_termes_number() const
{
    // Counts manager variables, which is 2n plus the number of inputs.
    return manager->Nb_vars();
}

bdd FBA::termetobdd(const String& variable) const
{
    return manager->Bdd_var_by_name(variable);
}

static bdd function_at(bddpp_manager* manager, const std::vector<bdd>& table, int i, const char* query)
{
    // Out of range reports a diagnostic and gives the constant zero, so a bad query reads as never
    // forced and never emitted.
    if (i < 0 || i >= static_cast<int>(table.size())) {
        report_diagnostic(String("ERREUR INTERNE 2 D'ACCES DANS FBA::") + query + "()");
        return manager->Bdd_zero();
    }
    return table[i];
}

bdd FBA::get_forcing_to_0(int i) const
{
    return function_at(manager, forcing_to_0, i, "get_forcing_to_0");
}

bdd FBA::get_forcing_to_1(int i) const
{
    return function_at(manager, forcing_to_1, i, "get_forcing_to_1");
}

bdd FBA::get_action_emission(int j) const
{
    return function_at(manager, action_emissions, j, "get_action_emission");
}

bdd FBA::next_state_function(int i) const
{
    if (i < 0 || i >= get_state_variables_number()) {
        report_diagnostic("ERREUR INTERNE 2 D'ACCES DANS FBA::next_state_function()");
        return manager->Bdd_zero();
    }
    // Computed once: computing it again would only find the same nodes, as no
    // collection runs between the writers.
    if (next_states.empty())
        next_states.resize(forcing_to_1.size());
    // Filled lazily. add_evolution clears the cache, so the table is resized on the first query
    // after it, and each entry is computed once from forcing_to_1 and forcing_to_0 with
    // Bdd_simplify3.
    if (!next_states[i].node())
        next_states[i] = manager->Bdd_simplify3(forcing_to_1[i], forcing_to_0[i]);
    return next_states[i];
}

bool FBA::variable_initialy_true(int i) const
{
    // Both initial-value tests return false out of range, so an unknown step reads as neither true
    // nor false.
    if (i < 0 || i >= get_state_variables_number())
        return false;
    const bdd off = manager->Bdd_not(state_literal(i));
    // True when initial_state AND NOT Xi is empty, that is, when no initial state has step i at 0.
    return manager->Bdd_is_zero_tautologic(manager->Bdd_and(initial_state, off));
}

bool FBA::variable_initialy_false(int i) const
{
    if (i < 0 || i >= get_state_variables_number())
        return false;
    // True when initial_state AND Xi is empty.
    return manager->Bdd_is_zero_tautologic(manager->Bdd_and(initial_state, state_literal(i)));
}

void FBA::bdd_garbage_collector()
{
    manager->Bdd_gc();
}

void FBA::bdd_var_reorder()
{
    manager->Bdd_var_reorder();
}

// ---------------------------------------------------------------- log dump

std::ostream& operator<<(std::ostream& out, const FBA& fba)
{
    bddpp_manager* m = fba.manager;
    const int n = fba.get_state_variables_number();
    const int inputs = fba.get_inputs_number();
    const int a = fba.get_actions_number();
    // The log writes expressions with "+ " for or, "." for and and "!" for not, at level 1.
    auto expression = [m](const bdd& f) { return m->Print_sop_to_String("+ ", ".", "!", "", f, 1); };

    out << "NOM: " << fba.name << endl << endl;
    out << "nombre d'entrees: " << inputs << endl << endl;
    out << "table des entrees" << endl << "n  (type,nom)" << endl;
    for (int k = 0; k < inputs; k++)
        out << k << " " << fba.inputs[k] << endl;
    out << endl;
    out << "nombre de variables d'etat: " << n << endl << endl;
    out << "table des variables d'etat" << endl << "n  nom" << endl;
    for (int i = 0; i < n; i++)
        out << i << ": " << fba.state_variables[i] << endl;
    out << endl;
    out << "table des BDDs de base" << endl << "n  nom" << endl;
    for (int i = 0; i < m->Nb_vars(); i++)
        out << i << ": " << m->Name_var_by_index(i) << endl;
    out << endl;
    out << "nombre d'actions: " << a << endl << "n  nom" << endl;
    for (int j = 0; j < a; j++)
        out << j << ": " << fba.actions[j] << endl;
    out << endl;
    out << "etat initial: " << endl;
    for (int i = 0; i < n; i++)
        out << m->Name_var_by_index(i) << "= " << (fba.variable_initialy_true(i) ? "1 " : "0 ") << endl;
    out << endl << endl;
    out << "table des BDDs de forcage a 0" << endl << "n  expression" << endl;
    for (int i = 0; i < n; i++)
        out << i << ": " << expression(fba.forcing_to_0[i]) << endl;
    out << endl;
    out << "table des BDDs de forcage a 1" << endl << "n  expression" << endl;
    for (int i = 0; i < n; i++)
        out << i << ": " << expression(fba.forcing_to_1[i]) << endl;
    out << endl;
    out << "table des BDDs des emissions d'actions" << endl << "n  expression" << endl;
    for (int j = 0; j < a; j++)
        out << j << ": " << expression(fba.action_emissions[j]) << endl;
    return out;
}

// ---------------------------------------------------------------- .fba file

void FBA::FBA_put(std::ostream& out, int level) const
{
    const int n = get_state_variables_number();
    std::vector<String> input_names;
    for (const FSM_input& x : inputs)
        input_names.push_back(x.my_name());
    std::vector<program_register> latches;
    for (int i = 0; i < n; i++) {
        const String state = "X" + state_variables[i];
        // The latch starts at 0 only when the step is provably false initially, and at 1
        // otherwise, so the default is the opposite of the log dump's.
        latches.push_back({state, state + "next", variable_initialy_false(i) ? 0 : 1, bdd(), bdd()});
    }
    // The header lists the inputs, the actions as outputs, and one latch per step from X<step> to
    // X<step>next.
    BLIF_netlist_head_put(out, name, input_names, actions, latches);

    // Forcing-to-0 covers go between the falling markers and forcing-to-1 covers between the
    // rising markers, each driving the step's next-state signal; the action covers follow as plain
    // covers.
    out << ".begin_falling" << endl;
    for (int i = 0; i < n; i++)
        BLIF_cover_put(out, *manager, forcing_to_0[i], "X" + state_variables[i] + "next", level);
    out << ".end_falling" << endl << endl;
    out << ".begin_rising" << endl;
    for (int i = 0; i < n; i++)
        BLIF_cover_put(out, *manager, forcing_to_1[i], "X" + state_variables[i] + "next", level);
    out << ".end_rising" << endl << endl;

    for (size_t j = 0; j < actions.size(); j++)
        BLIF_cover_put(out, *manager, action_emissions[j], actions[j], level);
    out << endl << ".end" << endl << endl;
    out.flush();
}
