// The BLIF target: a sequential netlist, one latch per register. The
// reachable situations write every function as its cover; the equations
// write each equation's node network, one table per node.
#include "blif_writer.h"

#include "network_printers.h"
#include "program_text.h"
#include "target_table.h"

#include <iostream>

using std::endl;

void BLIF_netlist_head_put(std::ostream& out, const String& model, const std::vector<String>& inputs,
                           const std::vector<String>& outputs, const std::vector<program_register>& registers)
{
    out << ".model " << model << endl;
    if (!inputs.empty()) {
        out << ".inputs";
        for (const String& x : inputs)
            out << " " << x;
    }
    out << endl;
    if (!outputs.empty()) {
        out << ".outputs";
        for (const String& o : outputs)
            out << " " << o;
        out << endl;
    }
    // Only an initial of exactly 1 writes 1; 0 and every other value write 0.
    for (const program_register& r : registers)
        out << ".latch " << r.next << " " << r.name << " " << (r.initial == 1 ? "1" : "0") << endl;
    out << endl;
}

void BLIF_cover_put(std::ostream& out, bddpp_manager& manager, const bdd& f, const String& output, int level)
{
    const int vars = manager.Nb_vars();
    // present[i] is non-zero when f reads the variable of index i. It selects both the header's
    // columns and each row's columns, so the two line up.
    std::vector<int> present(vars);
    manager.Present_variables(f, present.data());
    bdd_list cover;
    // The sum-of-products cover of f at the given level; each cube in it becomes one row below.
    manager.Bdd_sop(f, cover, level);

    out << ".names  ";
    bool constant = true;
    for (int i = 0; i < vars; i++) {
        if (present[i]) {
            out << manager.Written_name(manager.Name_var_by_index(i)) << " ";
            constant = false;
        }
    }
    out << output << endl;
    // When f reads no variable it is constant, and a single row "0" or "1" takes the place of the
    // cube rows.
    if (constant) {
        out << (manager.Bdd_is_zero_tautologic(f) ? "0" : "1") << endl;
        return;
    }
    std::vector<int> literals(vars);
    for (const bdd& cube : cover) {
        manager.Bdd_to_literals(cube, literals.data());
        for (int i = 0; i < vars; i++) {
            // A literal of 1 is written as 1, 0 as 0, and any other value as '-', a variable the
            // cube leaves free.
            if (present[i])
                out << (literals[i] == 1 ? "1" : literals[i] == 0 ? "0" : "-");
        }
        // The trailing 1 puts each row in the on-set of output.
        out << " 1" << endl;
    }
}

namespace {

// The head with the written names; a register's latch loads its next signal.
void head_put(std::ostream& out, const synchronous_program& program, const written_names& w)
{
    // Works on a copy, so the program's registers keep their own names while the latches take the
    // written ones. Register i pairs with w.states[i] and w.nexts[i].
    std::vector<program_register> latches = program.registers;
    for (size_t i = 0; i < latches.size(); i++) {
        latches[i].name = w.states[i];
        latches[i].next = w.nexts[i];
    }
    BLIF_netlist_head_put(out, w.module, w.inputs, w.outputs, latches);
}

void situations_put(std::ostream& out, const synchronous_program& program, int level)
{
    bddpp_manager& manager = *program.manager;
    const written_names w = names_as_written(program);
    head_put(out, program, w);
    // Next-state tables come first, then the outputs, each named as the head declared it.
    for (size_t i = 0; i < program.registers.size(); i++)
        BLIF_cover_put(out, manager, program.function_of(program.registers[i].next), w.nexts[i], level);
    out << endl;
    for (size_t j = 0; j < program.outputs.size(); j++)
        BLIF_cover_put(out, manager, program.function_of(program.outputs[j]), w.outputs[j], level);
    out << endl << ".end" << endl << endl;
    out.flush();
    // The completion line goes to standard output, not to the netlist stream.
    std::cout << "BLIF_PUT terminated ..." << endl;
}

// Each equation: a copy of a variable, else the tables of its node network
// (each node once in the file) and a copy of its root's net.
void equations_put(std::ostream& out, const synchronous_program& program)
{
    const String net = "node";
    bddpp_manager& manager = *program.manager;
    head_put(out, program, names_as_written(program));
    // Marks are cleared once for the whole file, not per equation, so a node shared by two
    // equations gets its table only once.
    manager.Bdd_global_clear_marks();
    for (const program_assignment& a : program.assignments) {
        const bdd& f = a.function;
        const String v = manager.Written_name(a.signal);
        if (manager.Bdd_is_var(f)) {
            // A bare variable becomes a buffer: one input column copied to v.
            out << ".names " << manager.Written_name_by_bdd(f) << " " << v << endl << "1 1" << endl;
        } else {
            BLIF_node_network_put(manager, "", "", net, out, f.node());
            // The root's net is named net_globalid, for example node_42 for global id 42.
            out << ".names " << net << "_" << f.global_id() << " " << v << endl;
            // A link type of -1 marks a complemented handle, so the copy inverts: the row "0 1"
            // gives 1 when the net is 0.
            out << (f.link_type() == -1 ? "0 1" : "1 1") << endl;
        }
        out << endl;
    }
    out << endl;
    out << ".end" << endl;
    out << endl;
    out.flush();
}

} // namespace

void BLIF_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
              const writer_settings& settings)
{
    // Only the first stream is written, and the level matters only for the situations.
    if (program.kind == program_kind::situations)
        situations_put(*files[0], program, settings.level);
    else
        equations_put(*files[0], program);
}
