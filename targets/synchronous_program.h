// The synchronous program that an automaton hands to the writers: a module
// with its inputs and outputs, registers loaded at each reaction from their
// next functions, and the assignments that compute every other signal, all
// functions of one manager. The writers over this form need not know which
// compilation mode built it.
#ifndef KELM_SYNCHRONOUS_PROGRAM_H
#define KELM_SYNCHRONOUS_PROGRAM_H

#include "bddpp.h"

#include <vector>

struct program_register {
    String name;
    // The signal the register loads at the end of a reaction.
    String next;
    // 1 or 0: the value the register holds before the first reaction.
    int initial;
};

struct program_assignment {
    String signal;
    bdd function;
};

// Every name is a name of the manager's world (a variable, or the module's
// name); a writer writes each one under its written name, so it sets its
// renamings on the manager first (bdd_written_names_scope).
struct synchronous_program {
    String name;
    // The ports, in declaration order.
    std::vector<String> inputs;
    std::vector<String> outputs;
    std::vector<program_register> registers;
    // The internal signals that are no register.
    std::vector<String> locals;
    // In the order they are written; at most one per output or local, and
    // one that none drives reads as 0.
    std::vector<program_assignment> assignments;
};

#endif
