// The C target: a reaction function and a reset function over globals that
// hold the registers, and a header declaring both. Every name is prefixed by
// the module's. The reachable situations compute the next states first, then
// the actions (which may read them), then update the registers; the equations
// compute the network node by node into an array, then update the registers.
#include "c_network.h"
#include "program_text.h"
#include "target_table.h"

#include <iostream>
#include <sstream>

using std::endl;

namespace {

// Globals are declared one per line, continuing with four spaces.
const char* const declaration_separator = ",\n    ";

String parameters_of(const written_names& w)
{
    const String p = w.module + "_";
    // Inputs are passed as int and outputs as int *, so the reaction can write its outputs back
    // through the pointers.
    const std::vector<String> input_parameters = with_prefix(w.inputs, "int " + p);
    const std::vector<String> output_parameters = with_prefix(w.outputs, "int *" + p);
    return join(concatenation({&input_parameters, &output_parameters}), ", ");
}

void situations_put(std::ostream& c_file, std::ostream& h_file, const synchronous_program& program, int level)
{
    bddpp_manager* manager = program.manager;
    const written_names w = names_as_written(program);
    const String p = w.module + "_";
    const size_t n = program.registers.size();
    // B writes f's sum of products straight into the C file using C's ||, && and !, with p passed
    // as the names' prefix.
    auto B = [&](const bdd& f) { manager->Print_sop_pref_suff(" || ", " && ", "! ", "", c_file, f, p, "", level); };
    const String parameters = parameters_of(w);

    // Without registers no globals are declared at all.
    if (n > 0)
        c_file << "int " << join(concatenation({&w.states, &w.nexts}), declaration_separator, p) << ";" << endl
               << endl;
    c_file << "void " << p << "reset_automaton(" << parameters << ")" << endl;
    c_file << "{" << endl;
    // Here any initial other than 0 resets to !0.
    for (size_t i = 0; i < n; i++)
        c_file << "  " << p << w.states[i] << "= " << (program.registers[i].initial == 0 ? "0" : "!0") << ";"
               << endl;
    c_file << "}" << endl << endl;
    // Each prototype goes to the header right after its function is opened, so both files list
    // reset_automaton before automaton.
    h_file << "extern void " << p << "reset_automaton(" << parameters << ");" << endl << endl;

    c_file << "void " << p << "automaton(" << parameters << ")" << endl << "{" << endl;
    // Next states are computed into the next globals while the state globals still hold the old
    // values, which these functions and the outputs read.
    for (size_t i = 0; i < n; i++) {
        c_file << "  " << p << w.nexts[i] << "= ";
        B(program.function_of(program.registers[i].next));
        c_file << ";" << endl;
    }
    c_file << endl;
    for (size_t j = 0; j < program.outputs.size(); j++) {
        c_file << "  *" << p << w.outputs[j] << "= ";
        B(program.function_of(program.outputs[j]));
        c_file << ";" << endl;
    }
    c_file << endl;
    // The registers are loaded only now; moving this above the outputs would let them read the new
    // state.
    for (size_t i = 0; i < n; i++)
        c_file << "  " << p << w.states[i] << "= " << p << w.nexts[i] << ";" << endl;
    c_file << "}" << endl << endl;
    h_file << "extern void " << p << "automaton(" << parameters << ");" << endl;
}

// Each equation as C statements: a copy for a variable, else one array cell
// per node of its network (each node once in the file).
void network_put(std::ostream& out, const synchronous_program& program, const String& array, const String& prefix)
{
    bddpp_manager* manager = program.manager;
    // Cleared once per file, so a node shared by several equations gets a single array cell.
    manager->Bdd_global_clear_marks();
    for (const program_assignment& a : program.assignments) {
        // Outputs are written through their pointer parameter with "  *"; any other signal gets
        // three spaces, which keeps the names aligned.
        const String target = (program.is_output(a.signal) ? "  *" : "   ") + prefix + manager->Written_name(a.signal);
        // This call also writes the cells of any nodes not yet marked, ahead of this assignment's
        // own line.
        const String value = C_network_value(out, *manager, a.function, array, prefix);
        out << target << "= " << value << ";" << endl;
    }
}

void equations_put(std::ostream& c_file, std::ostream& h_file, const synchronous_program& program)
{
    const written_names w = names_as_written(program);
    const String p = w.module + "_";
    const String array = p + "def_node";
    const size_t n = program.registers.size();
    const String parameters = parameters_of(w);
    const std::vector<String> state_nexts = with_suffix(w.states, "next");
    if (n > 0)
        c_file << "int " << join(concatenation({&w.states, &state_nexts}), declaration_separator, p) << ";" << endl
               << endl;
    c_file << "void " << p << "reset_automaton(" << parameters << ")" << endl;
    h_file << "extern void " << p << "reset_automaton(" << parameters << ");" << endl << endl;
    c_file << "{" << endl;
    // Only an initial of exactly 1 resets to !0; 0 and any other value give 0.
    for (size_t i = 0; i < n; i++)
        c_file << "  " << p << w.states[i] << "= " << (program.registers[i].initial == 1 ? "!0" : "0") << ";"
               << endl;
    c_file << "}" << endl << endl;
    c_file << "void " << p << "automaton(" << parameters << ")" << endl;
    h_file << "extern void " << p << "automaton(" << parameters << ");" << endl << endl;
    c_file << "{" << endl;
    // Local signals are plain variables of the reaction, declared on one line before the node
    // array.
    if (!w.locals.empty())
        c_file << "  int " << join(w.locals, ", ", p) << ";" << endl << endl;
    // The network is written into a buffer first, because the array's size is only known from that
    // text and the array's declaration must come before it.
    const C_definitions definitions =
        C_definitions_of(program, array, [&](std::ostream& out) { network_put(out, program, array, p); });
    c_file << "  int " << array << "[" << definitions.array_size << "];" << endl;
    c_file << definitions.text;
    C_transitions_put(c_file, w, p);
    c_file << "}" << endl << endl;
}

} // namespace

C_definitions C_definitions_of(const synchronous_program& program, const String& array,
                               const std::function<void(std::ostream& out)>& network)
{
    std::ostringstream definitions;
    // Without assignments the text stays empty, so neither the heading nor the blank line appears.
    if (!program.assignments.empty()) {
        definitions << "  /* internal definitions */" << endl;
        network(definitions);
        definitions << endl;
    }
    const std::string text = definitions.str();
    // The size is taken from the written text by node_array_size, given the array's name and the
    // '[' that follows each use.
    return {text, node_array_size(text, array, '[')};
}

void C_transitions_put(std::ostream& out, const written_names& w, const String& prefix)
{
    if (w.states.empty())
        return;
    out << "  /* internal transitions */" << endl;
    // Register i is loaded from w.nexts[i]. The block is placed after the definitions so that they
    // read the old states.
    for (size_t i = 0; i < w.states.size(); i++)
        out << "  " << prefix << w.states[i] << "= " << prefix << w.nexts[i] << ";" << endl;
    out << endl;
}

String C_network_value(std::ostream& out, bddpp_manager& manager, const bdd& f, const String& array,
                       const String& prefix)
{
    // A variable needs no cell: its prefixed name is the value.
    if (manager.Bdd_is_var(f))
        return prefix + manager.Written_name_by_bdd(f);
    manager.Print_node_for_eval(" || ", " && ", "!", "", prefix, "", "0", ";", array, out, f.node());
    // Example: array m_def_node, root global id 7 and link type -1 give "!m_def_node[7]".
    return (f.link_type() == -1 ? "!" : "") + array + "[" + std::to_string(f.global_id()) + "]";
}

void C_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
           const writer_settings& settings)
{
    // files[0] receives the C source and files[1] the header; both are flushed for either kind.
    std::ostream& c_file = *files[0];
    std::ostream& h_file = *files[1];
    if (program.kind == program_kind::situations)
        situations_put(c_file, h_file, program, settings.level);
    else
        equations_put(c_file, h_file, program);
    c_file.flush();
    h_file.flush();
}
