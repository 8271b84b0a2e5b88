// The Verilog target: a synchronous Verilog-2005 module written from a
// synchronous program: one register per program register, loaded on the
// rising edge of "clk" and set to its initial value by the active-low
// asynchronous "reset", and every other signal a continuous assignment of a
// function, printed as its sum of products at the caller's level. Both
// automata hand over their program; the module's shape is the same.
#ifndef KELM_VERILOG_WRITER_H
#define KELM_VERILOG_WRITER_H

#include "synchronous_program.h"

#include <iosfwd>
#include <set>
#include <vector>

// Writes the whole file. Inputs, registers and locals that no function reads
// (and the clock and reset when there is no register) are gathered into a
// wire named "unused", the name that lint tools leave unreported.
void Verilog_module_put(bddpp_manager& manager, std::ostream& out, const synchronous_program& module, int level);

// The name the file gives a module of that name whose signals have those
// names (all as written): the name itself, or, when a signal has it too, the
// name followed by "_module" ("_module2"... when that is taken). The language
// allows the two to meet, but Verilator refuses such a module.
String Verilog_module_name(const String& module, const std::set<String>& signals);

// The warning of a module that the file must rename, or "": names are the
// module's then every name of the file, renamed their reserved names'
// renamings, file the file's name in messages.
String Verilog_module_name_warning(const std::vector<String>& names, const bdd_written_names& renamed,
                                   const String& file);

#endif
