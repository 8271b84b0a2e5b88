// Hardware writers: a sequential BLIF netlist and a VHDL entity whose inputs
// are sampled on the rising clock edge and whose outputs and state registers
// are loaded on the falling one.
#include "FBA.h"

#include <iostream>

using std::endl;

// Each state gets a cover named "X" + its name + "next", built by Bdd_simplify from forcing_to_1
// and forcing_to_0, which is the expression program() uses in netlist form, while the VHDL and
// software writers use next_state_function; each action then gets a cover of its emission.
void FBA::BLIF_put(std::ostream& out, int level) const
{
    const int n = get_state_variables_number();
    put_netlist_head(out);
    for (int i = 0; i < n; i++) {
        const bdd next = manager->Bdd_simplify(forcing_to_1[i], forcing_to_0[i]);
        put_cover(out, next, "X" + state_variables[i] + "next", level);
    }
    out << endl;
    for (size_t j = 0; j < actions.size(); j++)
        put_cover(out, action_emissions[j], actions[j], level);
    out << endl << ".end" << endl << endl;
    out.flush();
    // This message goes to std::cout, not to out, so it reaches the console even when out is a
    // file.
    std::cout << "BLIF_PUT terminated ..." << endl;
}

// A nonzero altera selects std_logic with the ieee library clauses; zero selects bit, and every
// port and signal uses that one type.
void FBA::VHDL_put(std::ostream& out, int altera, int level, const bdd_written_names& renamed) const
{
    const bdd_written_names_scope scope(manager, renamed);
    const int n = get_state_variables_number();
    const int m = get_inputs_number();
    const int a = get_actions_number();
    const String type = altera ? "std_logic" : "bit";
    const String N = written(name);
    // A function the manager reports as a tautology is quoted as a VHDL bit literal; any other
    // goes in parentheses, which the ") or (" joiner closes and reopens between products, e.g.
    // "(p) or (q)".
    auto V = [&](const bdd& f) -> String {
        if (manager->Bdd_is_tautology(f))
            return "'" + manager->Print_sop_to_String(") or (", " and ", "not ", "", f, level) + "'";
        return "(" + manager->Print_sop_to_String(") or (", " and ", "not ", "", f, level) + ")";
    };
    auto input = [&](int k) { return written(inputs[k].my_name()); };
    auto action = [&](int j) { return written(actions[j]); };

    out << "-- VHDL generation from " << N << endl << endl;
    if (altera)
        out << "LIBRARY ieee;" << endl << "USE ieee.std_logic_1164.all;" << endl;
    out << "entity " << N << " is" << endl;
    out << "  port(";
    for (int k = 0; k < m; k++)
        out << N << "_" << input(k) << ", ";
    // Without outputs the port list closes on the next line: no ";" before it.
    out << " " << N << "_reset, " << N << "_clk: in " << type << (a > 0 ? ";" : "") << endl;
    if (a == 0) {
        out << "     );" << endl;
    } else {
        out << "     ";
        for (int j = 0; j < a; j++)
            out << (j > 0 ? ", " : "") << N << "_" << action(j);
        out << ": out " << type << ");" << endl;
    }
    out << "end " << N << ";" << endl << endl;

    out << "architecture " << N << "_a of " << N << " is" << endl;
    // Two passes, plain then "next": first the input names and state names, then the input names
    // with "next" appended and the next-state names; separator is empty only before the very first
    // name.
    if (m + n > 0) {
        out << "signal ";
        String separator;
        for (const char* suffix : {"", "next"}) {
            for (int k = 0; k < m; k++) {
                out << separator << input(k) << suffix;
                separator = ", ";
            }
            for (int i = 0; i < n; i++) {
                out << separator << (*suffix ? written_next(i) : written_state(i));
                separator = ", ";
            }
        }
        out << " :" << type << ";" << endl << endl;
    }
    out << "begin" << endl << "-- state and output computation" << endl;
    out << "process (" << N << "_clk," << N << "_reset)" << endl << "begin" << endl;
    // Reset is active at '0': it clears every action and puts each state register at its initial
    // value.
    out << "  if (" << N << "_reset = '0') then " << endl;
    for (int j = 0; j < a; j++)
        out << "    " << N << "_" << action(j) << " <= '0';" << endl;
    out << endl;
    for (int i = 0; i < n; i++)
        out << "    " << written_state(i) << " <= " << (variable_initialy_false(i) ? "'0'" : "'1'") << ";" << endl;
    // The rising edge only samples the ports into the input signals; the falling edge loads
    // actions and states, so these read inputs sampled half a cycle before.
    out << "  elsif ( " << N << "_clk'event and " << N << "_clk='1') then " << endl;
    for (int k = 0; k < m; k++)
        out << "    " << input(k) << " <= " << N << "_" << input(k) << ";" << endl;
    out << "  elsif ( " << N << "_clk'event and " << N << "_clk='0') then " << endl;
    for (int j = 0; j < a; j++)
        out << "    " << N << "_" << action(j) << " <= " << V(action_emissions[j]) << ";" << endl;
    out << endl;
    for (int i = 0; i < n; i++)
        out << "    " << written_state(i) << " <= " << written_next(i) << ";" << endl;
    out << "  end if;" << endl << "end process;" << endl << endl;
    out << "-- future computation" << endl;
    // Next states are concurrent assignments outside the process, from next_state_function rather
    // than the simplified function BLIF_put writes.
    for (int i = 0; i < n; i++)
        out << "  " << written_next(i) << " <= " << V(next_state_function(i)) << ";" << endl << endl;
    out << "end " << N << "_a;" << endl << endl;
    out.flush();
}
