// The synchronous program that an automaton hands to the writers: a module
// with its inputs and outputs, registers loaded at each reaction from their
// next functions, and the assignments that compute every other signal, all
// functions of one manager. The writers over this form need not know which
// automaton built it; where a file is laid out differently for the two, they
// read it from the program's kind.
#ifndef KELM_SYNCHRONOUS_PROGRAM_H
#define KELM_SYNCHRONOUS_PROGRAM_H

#include "bddpp.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <set>
#include <vector>

// Which automaton built the program.
enum class program_kind {
    // The reachable situations: one register per step, forced to 0 and to 1
    // by the evolutions; every assignment is a function of the registers and
    // the inputs, written as its cover.
    situations,
    // The equations: registers, their next signals and local signals, each
    // assignment an equation of the network in earliest-date order, which the
    // node-network files write node by node.
    equations,
};

// The next-state functions that the default mode's program holds, as the
// file it is written to asks.
enum class next_state_form {
    // The rising condition enlarged as far as it stays disjoint from the
    // falling one (the same functions for every file that asks for them).
    enlarged,
    // The netlist's: the rising condition simplified by the falling one.
    netlist,
    // None: the file prints the forcing functions, or no function.
    none,
};

struct program_register {
    String name;
    // The signal the register loads at the end of a reaction.
    String next;
    // 1 or 0: the value the register holds before the first reaction; -1
    // when the chart leaves it undetermined.
    int initial;
    // Situations: the conditions under which the reaction leaves the
    // register at 0 and at 1. Empty handles for the equations.
    bdd to_0;
    bdd to_1;
};

struct program_assignment {
    String signal;
    bdd function;
};

// Every name is a name of the manager's world (a variable, or the module's
// name); a writer writes each one under its written name, which the
// renamings set on the manager for the time of one file give.
struct synchronous_program {
    bddpp_manager* manager = nullptr;
    program_kind kind = program_kind::situations;
    String name;
    // The ports, in declaration order.
    std::vector<String> inputs;
    std::vector<String> outputs;
    // The outputs emitted for one reaction only (P actions).
    std::set<String> impulse_outputs;
    std::vector<program_register> registers;
    // The internal signals that are no register.
    std::vector<String> locals;
    // In the order they are written; at most one per output or local, and
    // one that none drives reads as 0. Added through assign().
    std::vector<program_assignment> assignments;
    // Situations: the initial situation as a function of the registers.
    bdd initial_state;
    // Situations: the automaton's own dump (the .fba file) at a level.
    std::function<void(std::ostream& out, int level)> own_dump;

    void assign(const String& signal, const bdd& function);
    // The function assigned to signal; an empty handle when none is.
    bdd function_of(const String& signal) const;
    bool is_output(const String& signal) const;
    bool is_impulse(const String& output) const { return impulse_outputs.count(output) > 0; }

private:
    std::map<String, size_t> assigned;
};

#endif
