// A synchronous Verilog-2005 module written from the functions of one
// manager: one register per state variable, loaded on the rising edge of
// "clk" and set to its initial value by the active-low asynchronous
// "reset", and every other signal a continuous assignment of a function,
// printed as its sum of products at the caller's level. The writers of both
// automata describe their module with it; the module's shape is the same.
#ifndef KELM_BDDPP_VERILOG_H
#define KELM_BDDPP_VERILOG_H

#include "bddpp.h"

#include <iosfwd>
#include <set>
#include <vector>

struct verilog_register {
    String name;
    // The signal the register loads on the clock edge.
    String next;
    // 1 or 0: the value the reset loads.
    int initial;
};

struct verilog_assignment {
    String signal;
    bdd function;
};

// Every name is a name of the manager's world (a variable, or the module's
// name); the module writes each one under its written name, so the writer
// sets its renamings on the manager first (bdd_written_names_scope).
struct verilog_module {
    String name;
    // The ports, in this order: inputs, reset, clk, outputs.
    std::vector<String> inputs;
    std::vector<String> outputs;
    std::vector<verilog_register> registers;
    // The internal signals that are no register.
    std::vector<String> wires;
    // At most one per output or wire; one that none drives is tied to 0.
    std::vector<verilog_assignment> assignments;
};

// Writes the whole file. Inputs, registers and wires that no function reads
// (and the clock and reset when there is no register) are gathered into a
// wire named "unused", the name that lint tools leave unreported.
void Verilog_module_put(bddpp_manager& manager, std::ostream& out, const verilog_module& module, int level);

// The name the file gives a module of that name whose signals have those
// names (all as written): the name itself, or, when a signal has it too, the
// name followed by "_module" ("_module2"... when that is taken). The language
// allows the two to meet, but Verilator refuses such a module.
String Verilog_module_name(const String& module, const std::set<String>& signals);

#endif
