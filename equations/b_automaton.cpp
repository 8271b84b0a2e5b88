// The equation automaton: declarations, construction, ordering of the
// equations and the log dump.
#include "b_automaton.h"

#include "kelm_error.h"

#include <cstdlib>
#include <iostream>

using std::endl;

b_autom_dec::b_autom_dec(const std::list<String>& state, const std::list<String>& next,
                         const std::list<String>& inputs, const std::list<String>& outputs,
                         const std::list<String>& locals, const bdd_policy& policy)
    : state_names(state.begin(), state.end()), next_names(next.begin(), next.end()),
      input_names(inputs.begin(), inputs.end()), output_names(outputs.begin(), outputs.end()),
      local_names(locals.begin(), locals.end()), wood(nullptr), wood_taken(0)
{
    // Registers and next-state signals are paired by position, so both lists must be equally long.
    if (next_names.size() != state_names.size()) {
        kelm_internal_failure("Parameters error in b_autom_dec::b_autom_dec(lists)\n");
    }
    wood = new Bddexpressionwood(new bddpp_manager(policy));
    // Variables are created in this order. With n registers and m inputs, register i is index i,
    // its next-state signal n+i, input k is 2n+k and output j is 2n+m+j;
    // keep_outputs_registers_equations and make_sortable rely on these indices.
    for (const std::vector<String>* names : {&state_names, &next_names, &input_names, &output_names, &local_names})
        for (const String& name : *names)
            wood->New_var_last(name);
}

b_autom_dec::~b_autom_dec()
{
    // wood_taken is set by the b_automaton constructor, which then deletes the wood itself, so
    // deleting it here as well would free it twice.
    if (!wood_taken)
        delete wood;
}

b_automaton::b_automaton(b_autom_dec* dec, const int* initial_values, const bdd& assertion, const bdd& invariant)
    : states(dec->state_names), nexts(dec->next_names), inputs(dec->input_names), outputs(dec->output_names),
      locals(dec->local_names), n(static_cast<int>(states.size())), m(static_cast<int>(inputs.size())),
      a(static_cast<int>(outputs.size())), l(static_cast<int>(locals.size())), common_manager(0), wood(dec->wood),
      initial(initial_values, initial_values + n), assertion(assertion), invariant(invariant)
{
    // From here on this automaton owns the wood, and the declaration's destructor leaves it alone.
    dec->wood_taken = 1;
    keep_outputs_registers_equations();
}

b_automaton::~b_automaton()
{
    // The handles must be gone before the wood deletes the manager.
    assertion = bdd();
    invariant = bdd();
    delete wood;
}

void b_automaton::keep_outputs_registers_equations()
{
    const std::vector<Bddexpression*>& table = wood->Exp_table();
    // Skips indices past the wood's variables and variables that have no equation, so an output or
    // next-state signal without a definition stays unmarked.
    auto mark = [&](long i) {
        if (i < wood->Nb_vars() && table[i])
            table[i]->setUsertype(1);
    };
    // Next-state signals occupy indices n to 2n-1.
    for (int i = 0; i < n; i++)
        mark(n + i);
    // Outputs follow the registers, the next-state signals and the inputs: with n=2 and m=3 the
    // first output is index 2*2+3 = 7.
    for (int j = 0; j < a; j++)
        mark(2 * n + m + j);
}

int b_automaton::make_sortable(int show, int explain, std::ostream& log)
{
    if (show)
        std::cout << "call make_sortable process " << endl;
    // Inputs occupy indices 2n to 2n+m-1, and loop_breaking receives them as its input set.
    std::set<long> input_indices;
    for (int k = 0; k < m; k++)
        input_indices.insert(2 * n + k);
    // Every defined equation restarts from dates 0 before the levels and the loop breaking date
    // them again.
    for (long i : wood->Defined()) {
        Bddexpression* e = wood->Exp_table()[i];
        e->setEarlyDate(0);
        e->setLateDate(0);
    }
    wood->update_nb_level(0);
    int ok = 0;
    // ok receives the result. created holds the indices of the variables added by the breaking;
    // they become locals, so l grows by their count.
    const std::set<long> created = wood->loop_breaking(input_indices, ok);
    for (long i : created)
        locals.push_back(manager_associe()->Name_var_by_index(i));
    l = static_cast<int>(locals.size());
    if (show)
        std::cout << "   terminated ..." << endl;
    if (explain)
        log << "sorted and expanded wood:" << endl << *wood << endl;
    return ok;
}

void b_automaton::putbdd(const bdd& f, std::ostream& out, int level) const
{
    // A null handle prints nothing, but the stream is still flushed.
    if (f.node())
        manager_associe()->Print_sop(" or ", " and ", "not ", "", out, f, level);
    out.flush();
}

static void put_names(std::ostream& out, const char* header, const std::vector<String>& names)
{
    if (names.empty())
        return;
    out << header;
    for (size_t i = 0; i < names.size(); i++)
        out << (i ? ", " : "") << names[i];
    out << ";" << endl << endl;
}

std::ostream& operator<<(std::ostream& out, const b_automaton& automaton)
{
    bddpp_manager* manager = automaton.manager_associe();
    // Every name and expression in the dump goes through the manager's sum-of-products printer at
    // level 2.
    auto E = [manager](const bdd& f) { return manager->Print_sop_to_String(" or ", " and ", " not ", "", f, 2); };
    const int n = automaton.n;
    if (n > 0) {
        out << "state ";
        // Each register is written as state:next:initial, comma-separated, for example x:xn:1.
        for (int i = 0; i < n; i++)
            out << (i ? ", " : "") << automaton.states[i] << ":" << automaton.nexts[i] << ":" << automaton.initial[i];
        out << ";" << endl << endl;
    }
    put_names(out, "inputs ", automaton.inputs);
    put_names(out, "outputs ", automaton.outputs);
    put_names(out, "locals ", automaton.locals);

    // Each register with its own initial value.
    out << "initial " << endl;
    for (int i = 0; i < n; i++)
        out << E(manager->Bdd_var_by_index(i)) << "' = " << automaton.initial[i] << endl;
    out << endl;

    const Bddexpressionwood* wood = automaton.wood;
    if (wood->exp_number() > 0) {
        out << "definitions" << endl;
        // k numbers the definitions from 0 in the order Defined yields them, not by variable
        // index.
        int k = 0;
        for (long i : wood->Defined()) {
            const Bddexpression* e = wood->Exp_table()[i];
            out << k++ << ": " << E(e->getBddVar()) << " = ";
            automaton.putbdd(e->getBddExp(), out, 2);
            out << ";" << endl;
        }
        out << endl;
    }
    if (automaton.assertion.node())
        out << "assertion " << E(automaton.assertion) << ";" << endl << endl;
    if (automaton.invariant.node())
        out << "invariant " << E(automaton.invariant) << ";" << endl << endl;
    return out;
}
