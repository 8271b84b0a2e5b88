/*
 * Writes a synchronous program as one Verilog module: a port list of the inputs, reset, clk and
 * outputs, then a reg per register, a wire per local, a continuous assignment per function, a
 * clocked block that loads the registers, and a wire that reads every unread signal.
 * Verilog_module_put maps each name through the manager once, so the module's own name is chosen
 * by Verilog_module_name only after all signal names are known. Verilog_module_name_warning makes
 * the same choice from a list of names and a renaming table, so a message can be built without
 * writing the module.
 */
#include "verilog_writer.h"

#include "target_table.h"

#include <iostream>
#include <set>

using std::endl;

namespace {

// A function as a Verilog expression: a sized constant, or its cover.
String verilog_expression(bddpp_manager& manager, const bdd& f, int level)
{
    // A constant has no product to print, so a tautology becomes a one-bit literal: 1'b1 when it
    // is the one constant, 1'b0 otherwise. Any other function goes through the sum-of-products
    // printer with Verilog's operators.
    if (manager.Bdd_is_tautology(f))
        return manager.Bdd_is_one_tautologic(f) ? "1'b1" : "1'b0";
    return manager.Print_sop_to_String(" | ", " & ", "~", "", f, level);
}

} // namespace

String Verilog_module_name(const String& module, const std::set<String>& signals)
{
    // The name is kept when no signal has it. Otherwise suffixes are tried in order: for module
    // "x" with signals {x, x_module}, "x_module" is taken, so k=2 gives "x_module2".
    if (!signals.count(module))
        return module;
    String name = module + "_module";
    // The set is finite, so some suffix is free and the loop ends.
    for (int k = 2; signals.count(name); k++)
        name = module + "_module" + std::to_string(k);
    return name;
}

String Verilog_module_name_warning(const std::vector<String>& names, const bdd_written_names& renamed,
                                   const String& file)
{
    // A name absent from renamed is written as it is.
    auto written = [&renamed](const String& name) {
        auto found = renamed.find(name);
        return found == renamed.end() ? name : found->second;
    };
    // The three names the module always declares besides the program's signals, so a module named
    // reset, clk or unused is renamed too. names.front() is the module and the rest are its
    // signals, so names must not be empty.
    std::set<String> signals = {"reset", "clk", "unused"};
    for (size_t k = 1; k < names.size(); k++)
        signals.insert(written(names[k]));
    const String module = written(names.front());
    const String name = Verilog_module_name(module, signals);
    // The empty string means the module keeps its name and there is nothing to report.
    if (name == module)
        return "";
    return "WARNING: the module \"" + module + "\" has the name of one of its signals, which Verilator " +
           "refuses: written \"" + name + "\" in " + file;
}

void Verilog_module_put(bddpp_manager& manager, std::ostream& out, const synchronous_program& module, int level)
{
    auto written = [&manager](const String& name) { return manager.Written_name(name); };

    std::vector<String> ports;
    // The same three reserved names as in Verilog_module_name_warning.
    std::set<String> signals = {"reset", "clk", "unused"};
    for (const String& x : module.inputs) {
        ports.push_back("input wire " + written(x));
        signals.insert(written(x));
    }
    // reset and clk are declared even without registers; they then go to the unused wire below.
    ports.push_back("input wire reset");
    ports.push_back("input wire clk");
    for (const String& o : module.outputs) {
        ports.push_back("output wire " + written(o));
        signals.insert(written(o));
    }
    for (const program_register& r : module.registers)
        signals.insert(written(r.name));
    for (const String& w : module.locals)
        signals.insert(written(w));
    const String name = Verilog_module_name(written(module.name), signals);

    out << "// Verilog generation from " << name << endl << endl;
    out << "module " << name << " (" << endl;
    for (size_t p = 0; p < ports.size(); p++)
        out << "  " << ports[p] << (p + 1 < ports.size() ? "," : "") << endl;
    out << ");" << endl << endl;

    for (const program_register& r : module.registers)
        out << "  reg " << written(r.name) << ";" << endl;
    for (const String& w : module.locals)
        out << "  wire " << written(w) << ";" << endl;
    if (!module.registers.empty() || !module.locals.empty())
        out << endl;

    // Both sets hold the program's names, not the written ones: read gets each register's next
    // signal and every variable a function depends on, driven gets each assigned signal.
    std::set<String> read, driven;
    for (const program_register& r : module.registers)
        read.insert(r.next);
    for (const program_assignment& a : module.assignments) {
        out << "  assign " << written(a.signal) << " = " << verilog_expression(manager, a.function, level) << ";"
            << endl;
        driven.insert(a.signal);
        for (long index : manager.set_of_index_depend_on(a.function))
            read.insert(manager.Name_var_by_index(index));
    }
    // A signal without a function would float: it reads as 0.
    for (const std::vector<String>* signals : {&module.outputs, &module.locals})
        for (const String& s : *signals)
            if (!driven.count(s))
                out << "  assign " << written(s) << " = 1'b0;" << endl;
    // The blank line follows the assignments only when there is at least one.
    if (!module.assignments.empty())
        out << endl;

    if (!module.registers.empty()) {
        out << "  // The active-low reset loads the initial values." << endl;
        out << "  always @(posedge clk or negedge reset)" << endl;
        out << "    if (!reset) begin" << endl;
        for (const program_register& r : module.registers)
            out << "      " << written(r.name) << " <= 1'b" << (r.initial == 1 ? 1 : 0) << ";" << endl;
        out << "    end else begin" << endl;
        for (const program_register& r : module.registers)
            out << "      " << written(r.name) << " <= " << written(r.next) << ";" << endl;
        out << "    end" << endl << endl;
    }

    // Inputs, locals and registers that no function and no next signal reads; outputs are never
    // listed.
    std::vector<String> unused;
    for (const std::vector<String>* signals : {&module.inputs, &module.locals})
        for (const String& s : *signals)
            if (!read.count(s))
                unused.push_back(written(s));
    for (const program_register& r : module.registers)
        if (!read.count(r.name))
            unused.push_back(written(r.name));
    // Without registers nothing reads reset or clk.
    if (module.registers.empty()) {
        unused.push_back("reset");
        unused.push_back("clk");
    }
    if (!unused.empty()) {
        out << "  // Signals that nothing reads, gathered for lint tools." << endl;
        // The reduction AND of a concatenation gives a wire that reads each listed signal; its
        // value itself is never used.
        out << "  wire unused = &{";
        for (size_t u = 0; u < unused.size(); u++)
            out << (u > 0 ? ", " : "") << unused[u];
        out << "};" << endl << endl;
    }
    out << "endmodule" << endl;
    out.flush();
}

void Verilog_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
                 const writer_settings& settings)
{
    // Only the first stream is written, with the manager that the program carries.
    Verilog_module_put(*program.manager, *files[0], program, settings.level);
}
