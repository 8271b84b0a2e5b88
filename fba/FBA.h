// The finite boolean automaton of the reachable-situation compilation: one
// one-hot state variable per step, boolean inputs and actions, and, per state
// variable and per action, the functions into which every evolution found by
// the compilation is folded. The automaton owns the BDD manager that holds
// them; its writers turn it into the target notations.
#ifndef KELM_FBA_H
#define KELM_FBA_H

#include "FBA_bit_set.h"
#include "Stringpp.h"
#include "bddpp.h"
#include "synchronous_program.h"

#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <vector>

// Kind of an input. `bool` being a keyword, the boolean kind is `boolean`.
enum FSM_type_input : int { undefined = 0, pure = 1, boolean = 2, integer = 3 };

class FSM_input {
public:
    FSM_input(FSM_type_input type, const String& name);
    FSM_input(const FSM_input& other) = default;
    FSM_input& operator=(const FSM_input& other) = default;

    bool operator==(const FSM_input& other) const;
    bool operator!=(const FSM_input& other) const;

    FSM_type_input my_type() const { return type; }
    String my_name() const { return name; }

private:
    FSM_type_input type;
    String name;
};

// "undefined", "pure", "bool", "integer", or "??" for any other value.
String FSM_type_word(FSM_type_input type);
// "(" type word "," name ")".
std::ostream& operator<<(std::ostream& out, const FSM_input& input);

class FBA;

// One evolution in set form: the steps active before and after it, the
// condition under which it happens and, per action of the owner, the
// condition under which the action is emitted within it.
class FBA_transition {
public:
    FBA_transition();
    // Copies the first get_actions_number() entries of actions.
    FBA_transition(const FBA* owner, const std::set<int>& initial, const std::set<int>& final_steps,
                   const bdd* actions, const bdd& cond);

    const FBA* get_owner() const { return owner; }
    const std::set<int>& get_initial() const { return initial; }
    const std::set<int>& get_final() const { return final_steps; }
    int get_actions_number() const { return static_cast<int>(actions.size()); }
    // Emission condition of action j; an empty handle outside the array.
    bdd get_action(int j) const;
    const bdd& get_cond() const { return cond; }

private:
    const FBA* owner;
    std::set<int> initial;
    std::set<int> final_steps;
    std::vector<bdd> actions;
    bdd cond;
};

class FBA {
public:
    // Creates the manager and its variables: "X" + step for every state
    // variable, then "X" + step + "next" for every one, then every input.
    // The initial state is the conjunction of the state literals from the
    // first to the last, which leaves a number of nodes quadratic in the
    // number of steps; when the manager's node count is not observed it is
    // built from the last to the first instead (one node per step). The
    // manager computes under policy (that of the chart's manager).
    FBA(const String& name, const std::set<int>& initial_steps, const std::list<FSM_input>& inputs,
        const std::list<String>& actions, const std::list<String>& state_variables,
        const bdd_policy& policy = bdd_policy());
    ~FBA();
    // The automaton owns its manager and every function in it.
    FBA(const FBA&) = delete;
    FBA& operator=(const FBA&) = delete;

    // Folds one evolution into the forcing and emission functions.
    void add_evolution(const FBA_transition& t);
    // Emits action whenever step is active in the next situation and cond holds.
    void add_post_evolution(int step, int action, const bdd& cond);
    // add_post_evolution for each (step, cond) of steps, the emissions joined
    // by halves: as many steps emitting one action cost a number of nodes
    // that grows as the number of steps, not its square. For an automaton
    // whose node numbers are not observed.
    void add_post_evolutions(int action, const std::vector<std::pair<int, bdd>>& steps);

    // The same folding for a whole exploration at once: defer_evolution
    // records one evolution (initial and final_steps are sets of the n state
    // variables, actions holds one condition per action), fold_evolutions
    // folds every recorded one into the functions, which are then exactly
    // those that add_evolution would have given. The nodes created on the way
    // are others, so the manager's node count must not be observed. Evolutions
    // out of one situation are expected one after the other.
    void defer_evolution(const bit_set& initial, const bit_set& final_steps, const bdd* actions, const bdd& cond);
    void fold_evolutions();
    // A situation recorded at once by what its evolutions fold to: weight,
    // the disjunction of their conditions; per state variable that some
    // evolution changes, the disjunctions of the conditions of those that
    // leave it at 0 and at 1; per action emitted by some evolution, the
    // disjunction of its conditions of emission with theirs. False, with
    // nothing recorded, for a situation recorded before: its evolutions are
    // then to be given one by one.
    struct folded_situation {
        bdd weight;
        struct change {
            int variable;
            bdd to_0, to_1;
        };
        std::vector<change> changes;
        std::vector<std::pair<int, bdd>> emissions;
    };
    bool defer_folded_situation(const bit_set& initial, const folded_situation& folded);
    // The changes of folded_situation for the evolutions (finals[e],
    // conds[e]) out of one situation, for the variables of changed.
    void fold_changes(const bit_set& changed, const std::vector<bit_set>& finals, const std::vector<bdd>& conds,
                      std::vector<folded_situation::change>& out) const;
    // Forgets what defer_evolution has recorded, for an exploration made again.
    void drop_deferred_evolutions();

    bddpp_manager* get_manager() const { return manager; }
    const String& get_name() const { return name; }
    int get_state_variables_number() const { return static_cast<int>(state_variables.size()); }
    int get_inputs_number() const { return static_cast<int>(inputs.size()); }
    int get_actions_number() const { return static_cast<int>(actions.size()); }
    // Name of BDD variable i ("X" + step), for a state variable i.
    String get_variable(int i) const;
    String get_input(int k) const;
    String get_action(int j) const;
    // Step name of state variable i, without prefix ("?" out of range).
    String get_state_variable(int i) const;
    FSM_type_input get_input_type(int k) const;
    int get_bdd_nodes_number() const;
    int get_bdd_termes_number() const;
    bdd termetobdd(const String& name) const;

    // The functions of the automaton; the constant 0 for an index out of range.
    bdd get_initial_state() const { return initial_state; }
    bdd get_forcing_to_0(int i) const;
    bdd get_forcing_to_1(int i) const;
    bdd get_action_emission(int j) const;
    // Next-state function written by the targets: the rising condition
    // enlarged as far as it stays disjoint from the falling one.
    bdd next_state_function(int i) const;

    bool variable_initialy_true(int i) const;
    bool variable_initialy_false(int i) const;

    void bdd_garbage_collector();
    void bdd_var_reorder();

    // The ".fba" file: a BLIF-like listing of the raw functions.
    void FBA_put(std::ostream& out, int level) const;

    // The automaton as a synchronous program: one register per step, loaded
    // from the next state of the form asked for, and the actions, of which
    // impulse_outputs are impulses. Builds the next-state functions of that
    // form.
    synchronous_program program(next_state_form next, const std::list<String>& impulse_outputs = {}) const;
    // Every name that the targets write: the module name, the inputs, the
    // BDD variables of the steps and the actions.
    std::vector<String> names_in_targets() const;

    friend std::ostream& operator<<(std::ostream& out, const FBA& fba);

private:
    bdd state_literal(int i) const;
    // Ends the situation whose evolutions defer_evolution is recording.
    void close_deferred_situation();
    // Records a closed situation in deferred.
    void record_folded(const bit_set& initial, const folded_situation& folded);

    String name;
    bddpp_manager* manager;
    std::vector<FSM_input> inputs;
    std::vector<String> state_variables;
    bdd initial_state;
    std::vector<bdd> forcing_to_0;
    std::vector<bdd> forcing_to_1;
    std::vector<String> actions;
    std::vector<bdd> action_emissions;
    // Next-state functions already computed (fast engine): every writer
    // prints the same functions, whenever they are computed. Emptied when an
    // evolution changes the forcing functions.
    mutable std::vector<bdd> next_states;
    // What defer_evolution has recorded and fold_evolutions has not folded.
    struct deferred_evolutions;
    std::unique_ptr<deferred_evolutions> deferred;
};

// The log dump: tables of inputs, state variables, BDD variables, actions,
// the initial state and every function as a sum of products.
std::ostream& operator<<(std::ostream& out, const FBA& fba);

#endif
