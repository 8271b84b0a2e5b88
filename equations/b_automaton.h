// The equation automaton of the equational mode: a synchronous circuit of
// registers (each with its next-state signal), inputs, outputs and local
// signals, whose combinational part is a wood of named equations.
//
// The declarations are gathered first in a b_autom_dec, which creates the
// BDD manager, the wood and one variable per name in this order: registers,
// next-state signals, inputs, outputs, locals. A variable's index is thus its
// position in that concatenation.
#ifndef KELM_B_AUTOMATON_H
#define KELM_B_AUTOMATON_H

#include "Bddexpression.h"
#include "Stringpp.h"
#include "bddpp.h"
#include "synchronous_program.h"

#include <iosfwd>
#include <list>
#include <vector>

class b_automaton;

class b_autom_dec {
public:
    // Ends the process with status 1 when state and next differ in length.
    // The wood's manager computes under policy.
    b_autom_dec(const std::list<String>& state, const std::list<String>& next, const std::list<String>& inputs,
                const std::list<String>& outputs, const std::list<String>& locals,
                const bdd_policy& policy = bdd_policy());
    // Deletes the wood (and its manager) unless an automaton took them over.
    ~b_autom_dec();
    b_autom_dec(const b_autom_dec&) = delete;
    b_autom_dec& operator=(const b_autom_dec&) = delete;

    bddpp_manager* manager_associe() const { return wood->Manager(); }
    Bddexpressionwood* wood_associee() const { return wood; }

private:
    friend class b_automaton;

    std::vector<String> state_names;
    std::vector<String> next_names;
    std::vector<String> input_names;
    std::vector<String> output_names;
    std::vector<String> local_names;
    Bddexpressionwood* wood;
    int wood_taken;
};

class b_automaton {
public:
    // Takes over the declaration's names and wood; initial_values[0 .. n-1]
    // are the registers' initial values (1 true, 0 false, other: undetermined).
    b_automaton(b_autom_dec* dec, const int* initial_values, const bdd& assertion, const bdd& invariant);
    ~b_automaton();
    b_automaton(const b_automaton&) = delete;
    b_automaton& operator=(const b_automaton&) = delete;

    bddpp_manager* manager_associe() const { return wood->Manager(); }
    Bddexpressionwood* wood_associee() const { return wood; }

    int nb_states() const { return n; }
    int nb_inputs() const { return m; }
    int nb_outputs() const { return a; }
    int nb_locals() const { return l; }
    const std::vector<String>& state_names() const { return states; }
    const std::vector<String>& next_names() const { return nexts; }
    const std::vector<String>& input_names() const { return inputs; }
    const std::vector<String>& output_names() const { return outputs; }
    const std::vector<String>& local_names() const { return locals; }
    int initial_value(int i) const { return initial[i]; }
    const bdd& get_assertion() const { return assertion; }
    const bdd& get_invariant() const { return invariant; }

    // Marks (usertype 1) the equations of the next-state signals and outputs.
    void keep_outputs_registers_equations();
    // Breaks the combinational loops on the inputs and dates the equations
    // for the writers; 0 when a loop cannot be broken.
    int make_sortable(int show, int explain, std::ostream& log);
    // After make_sortable gave 0: the loops could be split, but into more
    // equations than the wood takes.
    bool loops_too_large() const { return wood->Loop_breaking_too_large(); }
    void putbdd(const bdd& f, std::ostream& out, int level) const;
    friend std::ostream& operator<<(std::ostream& out, const b_automaton& automaton);

    // The automaton as a synchronous program named module: its registers,
    // and every equation of the wood an assignment, in earliest-date order;
    // impulse_outputs are impulses.
    synchronous_program program(const String& module, const std::list<String>& impulse_outputs = {}) const;
    // Every name that the targets write: the module name, then the variables.
    std::vector<String> names_in_targets(const String& module) const;

private:
    std::vector<String> states;
    std::vector<String> nexts;
    std::vector<String> inputs;
    std::vector<String> outputs;
    std::vector<String> locals;
    int n;
    int m;
    int a;
    int l;
    int common_manager;
    Bddexpressionwood* wood;
    std::vector<int> initial;
    bdd assertion;
    bdd invariant;
};

#endif
