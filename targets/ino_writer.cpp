// The Arduino target: a sketch whose setup() and loop() call user functions
// for the inputs and the outputs; an output that is an impulse calls one
// function when it is emitted, any other output one when it is true and one
// when it is false. The reachable situations compute the next states first,
// then the outputs (which may read them), then update the registers; the
// equations compute the network node by node into an array, then update the
// registers.
#include "c_network.h"
#include "program_text.h"
#include "target_table.h"

#include <iostream>
#include <sstream>

using std::endl;

namespace {

void user_functions_put(std::ostream& out, const synchronous_program& program, const written_names& w)
{
    out << "extern void my_setup(void);" << endl;
    out << "extern void my_before(void);" << endl;
    out << "extern void my_after(void);" << endl;
    for (const String& x : w.inputs)
        out << "extern int " << x << "(void);" << endl;
    for (size_t j = 0; j < program.outputs.size(); j++) {
        const String& o = w.outputs[j];
        if (program.is_impulse(program.outputs[j])) {
            out << "extern void " << o << "(void);" << endl;
        } else {
            out << "extern void " << o << "_true(void);" << endl;
            out << "extern void " << o << "_false(void);" << endl;
        }
    }
    out << endl;
}

// Globals are declared one per line, continuing with four spaces.
const char* const declaration_separator = ",\n    ";

void situations_put(std::ostream& out, const synchronous_program& program, int level)
{
    bddpp_manager* manager = program.manager;
    const written_names w = names_as_written(program);
    const String p = w.module + "_";
    const size_t n = program.registers.size();
    auto B = [&](const bdd& f) { manager->Print_sop_pref_suff(" || ", " && ", "! ", "", out, f, p, "", level); };

    user_functions_put(out, program, w);
    const std::vector<String> globals = concatenation({&w.states, &w.inputs, &w.outputs, &w.nexts});
    if (!globals.empty())
        out << "int " << join(globals, declaration_separator, p) << ";" << endl << endl;

    out << "void setup()" << endl << "{" << endl << "  my_setup();" << endl;
    for (size_t i = 0; i < n; i++)
        out << "  " << p << w.states[i] << "= " << (program.registers[i].initial == 0 ? "0" : "!0") << ";" << endl;
    out << "}" << endl << endl;

    out << "void loop()" << endl << "{" << endl;
    out << "  /* user before() function call */" << endl << "  my_before();" << endl << endl;
    out << "  /* inputs reading */" << endl;
    for (const String& x : w.inputs)
        out << "  " << p << x << "= " << x << "();" << endl;
    out << endl;
    for (size_t i = 0; i < n; i++) {
        out << "  " << p << w.nexts[i] << "= ";
        B(program.function_of(program.registers[i].next));
        out << ";" << endl;
    }
    out << endl;
    for (size_t j = 0; j < program.outputs.size(); j++) {
        const String& o = w.outputs[j];
        out << "  " << p << o << "= ";
        B(program.function_of(program.outputs[j]));
        out << ";" << endl;
        out << "  if(" << p << o << ")" << endl << "  {" << endl;
        if (program.is_impulse(program.outputs[j])) {
            out << "    " << o << "();" << endl << "  }" << endl;
        } else {
            out << "    " << o << "_true();" << endl << "  }" << endl << "  else" << endl << "  {" << endl;
            out << "    " << o << "_false();" << endl << "  }" << endl;
        }
    }
    out << endl;
    for (size_t i = 0; i < n; i++)
        out << "  " << p << w.states[i] << "= " << p << w.nexts[i] << ";" << endl;
    out << "  /* user after() function call */" << endl << "  my_after();" << endl << "}" << endl << endl;
}

// Each equation as C statements, as in the C file; an output is not stored
// but calls its user functions.
void network_put(std::ostream& out, const synchronous_program& program, const String& array, const String& prefix)
{
    bddpp_manager* manager = program.manager;
    manager->Bdd_global_clear_marks();
    for (const program_assignment& a : program.assignments) {
        const String v = manager->Written_name(a.signal);
        const String value = C_network_value(out, *manager, a.function, array, prefix);
        if (!program.is_output(a.signal)) {
            out << "   " << prefix << v << "= " << value << ";" << endl;
            continue;
        }
        out << "  if(" << value << ")" << endl;
        out << "  {" << endl;
        if (program.is_impulse(a.signal)) {
            out << "     " << v << "();" << endl;
            out << "  }";
        } else {
            out << "     " << v << "_true();" << endl;
            out << "  }" << endl;
            out << "  else" << endl;
            out << "  {" << endl;
            out << "     " << v << "_false();" << endl;
            out << "  }";
        }
        out << endl;
    }
}

void equations_put(std::ostream& out, const synchronous_program& program)
{
    const written_names w = names_as_written(program);
    const String p = w.module + "_";
    const String array = p + "def_node";
    const size_t n = program.registers.size();

    user_functions_put(out, program, w);
    // Each declaration of the sketch closes with ";" on a line of its own.
    if (n > 0) {
        out << "int " << join(w.states, ",\n    ", p) << endl;
        out << ";" << endl;
        out << endl;
    }
    out << "void setup()" << endl;
    out << "{" << endl;
    out << "  my_setup();" << endl;
    for (size_t i = 0; i < n; i++)
        out << "  " << p << w.states[i] << "= " << (program.registers[i].initial == 1 ? "!0" : "0") << ";" << endl;
    out << "}" << endl;
    out << endl;
    out << "void loop()" << endl;
    out << "{" << endl;
    if (n > 0) {
        out << "  int " << join(with_suffix(w.states, "next"), ",\n      ", p) << endl;
        out << ";" << endl;
        out << endl;
    }
    // The inputs' copies are declared with the locals, and only with them.
    if (!w.locals.empty()) {
        out << "  int " << join(concatenation({&w.locals, &w.inputs}), ",\n      ", p) << endl;
        out << ";" << endl;
        out << endl;
    }
    const C_definitions definitions =
        C_definitions_of(program, array, [&](std::ostream& o) { network_put(o, program, array, p); });
    out << "  int " << array << "[" << definitions.array_size << "];" << endl;
    out << endl;
    out << "  /* user before() function call */" << endl;
    out << "  my_before();" << endl;
    out << endl;
    out << "  /* inputs reading */" << endl;
    for (const String& x : w.inputs)
        out << "  " << p << x << "=" << x << "();" << endl;
    out << endl;
    out << definitions.text;
    C_transitions_put(out, w, p);
    out << "  /* user after() function call */" << endl;
    out << "  my_after();" << endl;
    out << "}" << endl;
    out << endl;
}

} // namespace

void Ino_put(const std::vector<std::ostream*>& files, const synchronous_program& program,
             const writer_settings& settings)
{
    std::ostream& out = *files[0];
    if (program.kind == program_kind::situations)
        situations_put(out, program, settings.level);
    else
        equations_put(out, program);
    out.flush();
}
