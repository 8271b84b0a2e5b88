// The target writers of the equation automaton. The state part comes from
// the registers; the combinational part is written equation by equation by
// the wood's writers, in earliest-date order.
#include "b_automaton.h"
#include "kelm_reporter.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>

using std::endl;

namespace {

bool identifier_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The size of a node array: one more than the largest node number that text
// writes as name + open + number (name not inside a longer identifier), and
// 1 when it writes none. Each file then depends only on the chart and its own
// options, not on the nodes that other targets' covers created.
long node_array_size(const std::string& text, const String& name, char open)
{
    const std::string key = name + open;
    long largest = -1;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        if (at > 0 && identifier_char(text[at - 1]))
            continue;
        size_t k = at + key.size();
        if (k >= text.size() || text[k] < '0' || text[k] > '9')
            continue;
        long number = 0;
        for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; k++)
            number = 10 * number + (text[k] - '0');
        largest = std::max(largest, number);
    }
    return largest + 1 > 0 ? largest + 1 : 1;
}

String join(const std::vector<String>& names, const String& separator, const String& prefix = "")
{
    String text;
    for (size_t i = 0; i < names.size(); i++) {
        if (i > 0)
            text += separator;
        text += prefix + names[i];
    }
    return text;
}

std::vector<String> with_suffix(const std::vector<String>& names, const String& suffix)
{
    std::vector<String> result;
    for (const String& name : names)
        result.push_back(name + suffix);
    return result;
}

std::vector<String> concatenation(std::initializer_list<const std::vector<String>*> parts)
{
    std::vector<String> result;
    for (const std::vector<String>* part : parts)
        result.insert(result.end(), part->begin(), part->end());
    return result;
}

std::list<String> as_list(const std::vector<String>& names)
{
    return std::list<String>(names.begin(), names.end());
}

// The automaton's names as a file writes them, under the renamings set on
// its manager.
struct written_names {
    String module;
    std::vector<String> states, nexts, inputs, outputs, locals;
};

written_names names_as_written(const b_automaton& automaton, const String& module)
{
    const bddpp_manager* manager = automaton.manager_associe();
    auto each = [manager](const std::vector<String>& names) {
        std::vector<String> result;
        for (const String& name : names)
            result.push_back(manager->Written_name(name));
        return result;
    };
    return {manager->Written_name(module),       each(automaton.state_names()), each(automaton.next_names()),
            each(automaton.input_names()),       each(automaton.output_names()), each(automaton.local_names())};
}

} // namespace

std::vector<String> b_automaton::names_in_targets(const String& module) const
{
    std::vector<String> names = {module};
    const bddpp_manager* manager = manager_associe();
    for (int v = 0; v < manager->Nb_vars(); v++)
        names.push_back(manager->Name_var_by_index(v));
    return names;
}

void b_automaton::BLIF_put(std::ostream& out, int, const String& module) const
{
    out << ".model " << module << endl;
    if (m > 0)
        out << ".inputs" << " " << join(inputs, " ");
    out << endl;
    if (a > 0)
        out << ".outputs" << " " << join(outputs, " ") << endl;
    for (int i = 0; i < n; i++)
        out << ".latch " << nexts[i] << " " << states[i] << " " << (initial[i] == 1 ? "1" : "0") << endl;
    out << endl;
    wood->Put_blif(out, "node");
    out << endl;
    out << ".end" << endl;
    out << endl;
    out.flush();
}

void b_automaton::INO_put_grafcet(std::ostream& out, int, const String& module,
                                  const std::list<String>& impulsive_actions, const bdd_written_names& renamed) const
{
    bddpp_manager* manager = manager_associe();
    const bdd_written_names_scope scope(manager, renamed);
    const written_names w = names_as_written(*this, module);
    const String p = w.module + "_";
    const String array = p + "def_node";
    std::vector<int> flags(manager->Nb_vars(), 1);
    for (long i = 0; i < manager->Nb_vars(); i++)
        if (std::find(impulsive_actions.begin(), impulsive_actions.end(), manager->Name_var_by_index(i)) !=
            impulsive_actions.end())
            flags[i] = 0;

    out << "extern void my_setup(void);" << endl;
    out << "extern void my_before(void);" << endl;
    out << "extern void my_after(void);" << endl;
    for (const String& x : w.inputs)
        out << "extern int " << x << "(void);" << endl;
    for (int j = 0; j < a; j++) {
        const String& o = w.outputs[j];
        if (std::find(impulsive_actions.begin(), impulsive_actions.end(), outputs[j]) != impulsive_actions.end()) {
            out << "extern void " << o << "(void);" << endl;
        } else {
            out << "extern void " << o << "_true(void);" << endl;
            out << "extern void " << o << "_false(void);" << endl;
        }
    }
    out << endl;
    // Each declaration of the sketch closes with ";" on a line of its own.
    if (n > 0) {
        out << "int " << join(w.states, ",\n    ", p) << endl;
        out << ";" << endl;
        out << endl;
    }
    out << "void setup()" << endl;
    out << "{" << endl;
    out << "  my_setup();" << endl;
    for (int i = 0; i < n; i++)
        out << "  " << p << w.states[i] << "= " << (initial[i] == 1 ? "!0" : "0") << ";" << endl;
    out << "}" << endl;
    out << endl;
    out << "void loop()" << endl;
    out << "{" << endl;
    if (n > 0) {
        out << "  int " << join(with_suffix(w.states, "next"), ",\n      ", p) << endl;
        out << ";" << endl;
        out << endl;
    }
    if (l > 0) {
        out << "  int " << join(concatenation({&w.locals, &w.inputs}), ",\n      ", p) << endl;
        out << ";" << endl;
        out << endl;
    }
    std::ostringstream definitions;
    if (wood->exp_number() > 0) {
        definitions << "  /* internal definitions */" << endl;
        wood->Put_ino_grafcet(definitions, array, as_list(outputs), p, "", flags);
        definitions << endl;
    }
    const std::string body = definitions.str();
    out << "  int " << array << "[" << node_array_size(body, array, '[') << "];" << endl;
    out << endl;
    out << "  /* user before() function call */" << endl;
    out << "  my_before();" << endl;
    out << endl;
    out << "  /* inputs reading */" << endl;
    for (const String& x : w.inputs)
        out << "  " << p << x << "=" << x << "();" << endl;
    out << endl;
    out << body;
    if (n > 0) {
        out << "  /* internal transitions */" << endl;
        for (int i = 0; i < n; i++)
            out << "  " << p << w.states[i] << "= " << p << w.nexts[i] << ";" << endl;
        out << endl;
    }
    out << "  /* user after() function call */" << endl;
    out << "  my_after();" << endl;
    out << "}" << endl;
    out << endl;
    out.flush();
}

void b_automaton::VHDL_put(std::ostream& out, int altera, const String& module, const bdd_written_names& renamed) const
{
    bddpp_manager* manager = manager_associe();
    const bdd_written_names_scope scope(manager, renamed);
    const written_names w = names_as_written(*this, module);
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
    out << " reset, clk: in " << type << (a > 0 ? ";" : "") << endl;
    if (a == 0)
        out << "     );" << endl;
    else
        out << "       " << join(w.outputs, ", ") << ": out " << type << ");" << endl;
    out << "end " << w.module << ";" << endl << endl;
    out << "architecture " << w.module << "_a of " << w.module << " is" << endl;
    // The statements first: the array's bound is read from them.
    std::ostringstream statements;
    {
        std::list<String> resets, transitions;
        for (int i = 0; i < n; i++) {
            resets.push_back("  " + w.states[i] + " <= " + (initial[i] == 1 ? "'1'" : "'0'"));
            transitions.push_back("  " + w.states[i] + " <= " + w.nexts[i]);
        }
        const std::vector<String> internal = concatenation({&states, &nexts, &locals});
        wood->Put_vhdl(statements, signal, as_list(inputs), as_list(outputs), resets, transitions,
                       as_list(internal));
    }
    const std::string body = statements.str();
    out << "TYPE array_" << signal << " IS ARRAY (" << node_array_size(body, signal, '(') << " downto 0) OF "
        << type << " ;" << endl;
    const std::vector<String> internal_names = concatenation({&states, &nexts, &locals});
    std::set<long> internal_indices;
    for (const String& name : internal_names)
        internal_indices.insert(manager->Index_var_by_name(name));
    for (long i : internal_indices)
        if (i >= 0)
            out << "signal " << manager->Written_name(manager->Name_var_by_index(i)) << " : " << type << ";" << endl;
    out << "signal " << signal << " : array_" << signal << ";" << endl << endl;
    out << "begin" << endl;
    out << "-- state and output computation" << endl;
    out << body;
    out << "end " << w.module << "_a;" << endl << endl;
    out.flush();
}
