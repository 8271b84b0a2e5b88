// The VHDL target: an entity with a reset and a clock, and its architecture
// (with std_logic for Altera devices, else bit). The reachable situations
// sample the inputs on the rising clock edge and load the outputs and the
// registers on the falling one, each function written as its cover; the
// equations compute the network into an array of node signals, one per node.
#include "network_printers.h"
#include "program_text.h"
#include "target_table.h"

#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_set>

using std::endl;

namespace {

void situations_put(std::ostream& out, const synchronous_program& program, bool altera, int level)
{
    bddpp_manager* manager = program.manager;
    const written_names w = names_as_written(program);
    const size_t n = program.registers.size();
    const size_t m = program.inputs.size();
    const size_t a = program.outputs.size();
    const String type = altera ? "std_logic" : "bit";
    const String& N = w.module;
    auto V = [&](const bdd& f) -> String {
        if (manager->Bdd_is_tautology(f))
            return "'" + manager->Print_sop_to_String(") or (", " and ", "not ", "", f, level) + "'";
        return "(" + manager->Print_sop_to_String(") or (", " and ", "not ", "", f, level) + ")";
    };

    out << "-- VHDL generation from " << N << endl << endl;
    if (altera)
        out << "LIBRARY ieee;" << endl << "USE ieee.std_logic_1164.all;" << endl;
    out << "entity " << N << " is" << endl;
    out << "  port(";
    for (const String& x : w.inputs)
        out << N << "_" << x << ", ";
    // Without outputs the port list closes on the next line: no ";" before it.
    out << " " << N << "_reset, " << N << "_clk: in " << type << (a > 0 ? ";" : "") << endl;
    if (a == 0)
        out << "     );" << endl;
    else
        out << "     " << join(w.outputs, ", ", N + "_") << ": out " << type << ");" << endl;
    out << "end " << N << ";" << endl << endl;

    out << "architecture " << N << "_a of " << N << " is" << endl;
    if (m + n > 0) {
        const std::vector<String> input_nexts = with_suffix(w.inputs, "next");
        out << "signal " << join(concatenation({&w.inputs, &w.states, &input_nexts, &w.nexts}), ", ") << " :"
            << type << ";" << endl
            << endl;
    }
    out << "begin" << endl << "-- state and output computation" << endl;
    out << "process (" << N << "_clk," << N << "_reset)" << endl << "begin" << endl;
    out << "  if (" << N << "_reset = '0') then " << endl;
    for (const String& o : w.outputs)
        out << "    " << N << "_" << o << " <= '0';" << endl;
    out << endl;
    for (size_t i = 0; i < n; i++)
        out << "    " << w.states[i] << " <= " << (program.registers[i].initial == 0 ? "'0'" : "'1'") << ";" << endl;
    out << "  elsif ( " << N << "_clk'event and " << N << "_clk='1') then " << endl;
    for (const String& x : w.inputs)
        out << "    " << x << " <= " << N << "_" << x << ";" << endl;
    out << "  elsif ( " << N << "_clk'event and " << N << "_clk='0') then " << endl;
    for (size_t j = 0; j < a; j++)
        out << "    " << N << "_" << w.outputs[j] << " <= " << V(program.function_of(program.outputs[j])) << ";"
            << endl;
    out << endl;
    for (size_t i = 0; i < n; i++)
        out << "    " << w.states[i] << " <= " << w.nexts[i] << ";" << endl;
    out << "  end if;" << endl << "end process;" << endl << endl;
    out << "-- future computation" << endl;
    for (size_t i = 0; i < n; i++)
        out << "  " << w.nexts[i] << " <= " << V(program.function_of(program.registers[i].next)) << ";" << endl
            << endl;
    out << "end " << N << "_a;" << endl << endl;
}

// The process (reset, sampling of the inputs into their cells, loading of
// the outputs and the registers), then the cells of the internal signals
// that the networks read, then each equation: its network, and a copy into
// its signal unless it is an output, which the process loads.
void network_put(std::ostream& out, const synchronous_program& program, const written_names& w,
                 const String& signal)
{
    bddpp_manager* manager = program.manager;
    const size_t n = program.registers.size();
    manager->Bdd_global_clear_marks();
    out << "process (reset,clk)" << endl;
    out << "begin" << endl;
    out << "  if (reset = '0') then " << endl;
    for (const String& o : w.outputs)
        out << "    " << o << " <= '0';" << endl;
    for (size_t i = 0; i < n; i++)
        out << "      " << w.states[i] << " <= " << (program.registers[i].initial == 1 ? "'1'" : "'0'") << ";" << endl;
    for (const String& x : program.inputs)
        VHDL_reset_input_put(*manager, signal, out, x);
    out << "  elsif ( clk'event and clk='1') then " << endl;
    for (const String& x : program.inputs)
        VHDL_input_put(*manager, "", "", signal, out, x);
    out << "  elsif ( clk'event and clk='0') then " << endl;
    // The outputs are loaded in the order of their variables.
    std::map<long, const program_assignment*> outputs_by_index;
    for (const program_assignment& a : program.assignments)
        if (program.is_output(a.signal))
            outputs_by_index[manager->Index_var_by_name(a.signal)] = &a;
    for (const auto& [index, a] : outputs_by_index)
        out << "      " << manager->Written_name(a->signal) << " <= " << VHDL_node_name(a->function, signal) << ";"
            << endl;
    for (size_t i = 0; i < n; i++)
        out << "      " << w.states[i] << " <= " << w.nexts[i] << ";" << endl;
    out << "   end if;" << endl;
    out << "end process;" << endl;
    out << endl;
    out << "-- actualisation" << endl;
    // The node networks read every variable through the cell of its node:
    // the process drives the cells of the inputs, these lines those of the
    // registers and local signals, which nothing would drive otherwise.
    std::unordered_set<String> internal_names(program.locals.begin(), program.locals.end());
    for (const program_register& r : program.registers)
        internal_names.insert(r.name);
    std::set<long> read_through_cells;
    for (const program_assignment& a : program.assignments) {
        if (program.is_output(a.signal) || !manager->Bdd_is_var(a.function)) {
            const std::set<long> read = manager->set_of_index_depend_on(a.function);
            read_through_cells.insert(read.begin(), read.end());
        }
    }
    for (long i : read_through_cells) {
        const String v = manager->Name_var_by_index(i);
        if (internal_names.count(v))
            VHDL_input_put(*manager, "", "", signal, out, v);
    }
    for (const program_assignment& a : program.assignments) {
        const bdd& f = a.function;
        const String v = manager->Written_name(a.signal);
        if (program.is_output(a.signal)) {
            VHDL_node_network_put(*manager, signal, out, f.node());
            out << "      -- final output evaluation of " << v << " in process";
        } else if (manager->Bdd_is_var(f)) {
            out << "      " << v << " <= " << manager->Written_name_by_bdd(f) << ";";
        } else {
            VHDL_node_network_put(*manager, signal, out, f.node());
            out << "      " << v << " <= " << VHDL_node_name(f, signal) << ";";
        }
        out << endl;
    }
}

void equations_put(std::ostream& out, const synchronous_program& program, bool altera)
{
    bddpp_manager* manager = program.manager;
    const written_names w = names_as_written(program);
    const String type = altera ? "std_logic" : "bit";
    const String signal = w.module + "_node";
    out << "-- VHDL generation from " << w.module << endl << endl;
    if (altera) {
        out << "LIBRARY ieee;" << endl;
        out << "USE ieee.std_logic_1164.all;" << endl;
    }
    out << "entity " << w.module << " is" << endl;
    out << "  port(";
    for (const String& x : w.inputs)
        out << x << ", ";
    // Without outputs the closing line ends the port list: no ";" before it.
    out << " reset, clk: in " << type << (w.outputs.empty() ? "" : ";") << endl;
    if (w.outputs.empty())
        out << "     );" << endl;
    else
        out << "       " << join(w.outputs, ", ") << ": out " << type << ");" << endl;
    out << "end " << w.module << ";" << endl << endl;
    out << "architecture " << w.module << "_a of " << w.module << " is" << endl;
    // The statements first: the array's bound is read from them.
    std::ostringstream statements;
    network_put(statements, program, w, signal);
    const std::string body = statements.str();
    out << "TYPE array_" << signal << " IS ARRAY (" << node_array_size(body, signal, '(') << " downto 0) OF "
        << type << " ;" << endl;
    std::set<long> internal_indices;
    for (const program_register& r : program.registers)
        internal_indices.insert(manager->Index_var_by_name(r.name));
    for (const String& name : program.locals)
        internal_indices.insert(manager->Index_var_by_name(name));
    for (long i : internal_indices)
        if (i >= 0)
            out << "signal " << manager->Written_name(manager->Name_var_by_index(i)) << " : " << type << ";" << endl;
    out << "signal " << signal << " : array_" << signal << ";" << endl << endl;
    out << "begin" << endl;
    out << "-- state and output computation" << endl;
    out << body;
    out << "end " << w.module << "_a;" << endl << endl;
}

} // namespace

void VHDL_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
              const writer_settings& settings)
{
    std::ostream& out = *files[0];
    if (program.kind == program_kind::situations)
        situations_put(out, program, settings.altera, settings.level);
    else
        equations_put(out, program, settings.altera);
    out.flush();
}
