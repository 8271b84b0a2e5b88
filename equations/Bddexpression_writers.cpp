// Per-target writers of one equation and of the whole wood. A definition
// that is a single variable is written as a copy of it; any other goes
// through the node network of its BDD, one intermediate value per node.
#include "Bddexpression.h"
#include "network_printers.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <unordered_set>

using std::endl;

static int contains_name(const std::list<String>& names, const String& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

String Bddexpression::writable_var_name() const
{
    if (!wood || !wood->Manager() || !var.node() || !exp.node())
        return "";
    return wood->Manager()->Written_name_by_bdd(var);
}

int Bddexpression::is_output(const std::list<String>& outputs) const
{
    return contains_name(outputs, wood->Manager()->Name_var_by_bdd(var));
}

void Bddexpression::put_basic_doc(std::ostream& out, int level) const
{
    const String v = writable_var_name();
    if (v.empty())
        return;
    out << v << " = ";
    wood->Manager()->Print_sop(" or ", " and ", "not ", "", out, exp, level);
}

void Bddexpression::put_blif(std::ostream& out, const String& net) const
{
    const String v = writable_var_name();
    if (v.empty())
        return;
    bddpp_manager* manager = wood->Manager();
    if (manager->Bdd_is_var(exp)) {
        out << ".names " << manager->Written_name_by_bdd(exp) << " " << v << endl << "1 1" << endl;
        return;
    }
    BLIF_node_network_put(*manager, "", "", net, out, exp.node());
    out << ".names " << net << "_" << exp.global_id() << " " << v << endl;
    out << (exp.link_type() == -1 ? "0 1" : "1 1") << endl;
}

void Bddexpression::put_c(std::ostream& out, const String& array, const std::list<String>& outputs,
                          const String& prefix, const String& suffix, int) const
{
    const String v = writable_var_name();
    if (v.empty())
        return;
    bddpp_manager* manager = wood->Manager();
    const String target = (is_output(outputs) ? "  *" : "   ") + prefix + v + suffix;
    if (manager->Bdd_is_var(exp)) {
        out << target << "= " << prefix << manager->Written_name_by_bdd(exp) << suffix << ";";
        return;
    }
    manager->Print_node_for_eval(" || ", " && ", "!", "", prefix, suffix, "0", ";", array, out, exp.node());
    out << target << "= " << (exp.link_type() == -1 ? "!" : "") << array << "[" << exp.global_id() << "];";
}

void Bddexpression::put_ino_grafcet(std::ostream& out, const String& array, const std::list<String>& outputs,
                                    const String& prefix, const String& suffix, const std::vector<int>& flags) const
{
    const String v = writable_var_name();
    if (v.empty())
        return;
    if (!is_output(outputs)) {
        put_c(out, array, outputs, prefix, suffix, 0);
        return;
    }
    bddpp_manager* manager = wood->Manager();
    if (manager->Bdd_is_var(exp)) {
        out << "  if(" << prefix << manager->Written_name_by_bdd(exp) << suffix << ")" << endl;
    } else {
        manager->Print_node_for_eval(" || ", " && ", "!", "", prefix, suffix, "0", ";", array, out, exp.node());
        out << "  if(" << (exp.link_type() == -1 ? "!" : "") << array << "[" << exp.global_id() << "])" << endl;
    }
    out << "  {" << endl;
    const long i = manager->Bdd_if_index(var);
    const int impulsive = i >= 0 && i < static_cast<long>(flags.size()) && flags[i] == 0;
    if (impulsive) {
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
}

void Bddexpression::put_vhdl(std::ostream& out, const String& signal, const std::list<String>& outputs) const
{
    const String v = writable_var_name();
    if (v.empty())
        return;
    bddpp_manager* manager = wood->Manager();
    if (is_output(outputs)) {
        VHDL_node_network_put(*manager, signal, out, exp.node());
        out << "      -- final output evaluation of " << v << " in process";
    } else if (manager->Bdd_is_var(exp)) {
        out << "      " << v << " <= " << manager->Written_name_by_bdd(exp) << ";";
    } else {
        VHDL_node_network_put(*manager, signal, out, exp.node());
        out << "      " << v << " <= " << (exp.link_type() == -1 ? "not " : "") << signal << "(" << exp.global_id()
            << ");";
    }
}

// ---------------------------------------------------------------- the wood

void Bddexpressionwood::Put_basic_doc(std::ostream& out, int level) const
{
    for (const Bddexpression* e : earliest_equations()) {
        e->put_basic_doc(out, level);
        out << ";" << endl;
    }
}

void Bddexpressionwood::Put_blif(std::ostream& out, const String& net) const
{
    if (!manager)
        return;
    manager->Bdd_global_clear_marks();
    for (const Bddexpression* e : earliest_equations()) {
        e->put_blif(out, net);
        out << endl;
    }
}

void Bddexpressionwood::Put_c(std::ostream& out, const String& array, const std::list<String>& outputs,
                              const String& prefix, const String& suffix, int level) const
{
    if (!manager)
        return;
    manager->Bdd_global_clear_marks();
    for (const Bddexpression* e : earliest_equations()) {
        e->put_c(out, array, outputs, prefix, suffix, level);
        out << endl;
    }
}

void Bddexpressionwood::Put_ino_grafcet(std::ostream& out, const String& array, const std::list<String>& outputs,
                                        const String& prefix, const String& suffix,
                                        const std::vector<int>& flags) const
{
    if (!manager)
        return;
    manager->Bdd_global_clear_marks();
    for (const Bddexpression* e : earliest_equations()) {
        e->put_ino_grafcet(out, array, outputs, prefix, suffix, flags);
        out << endl;
    }
}

void Bddexpressionwood::Put_vhdl(std::ostream& out, const String& signal, const std::list<String>& inputs,
                                 const std::list<String>& outputs, const std::list<String>& resets,
                                 const std::list<String>& transitions, const std::list<String>& internals) const
{
    if (!manager)
        return;
    manager->Bdd_global_clear_marks();
    out << "process (reset,clk)" << endl;
    out << "begin" << endl;
    out << "  if (reset = '0') then " << endl;
    for (const String& o : outputs)
        out << "    " << manager->Written_name(o) << " <= '0';" << endl;
    for (const String& r : resets)
        out << "    " << r << ";" << endl;
    for (const String& x : inputs)
        VHDL_reset_input_put(*manager, signal, out, x);
    out << "  elsif ( clk'event and clk='1') then " << endl;
    for (const String& x : inputs)
        VHDL_input_put(*manager, "", "", signal, out, x);
    out << "  elsif ( clk'event and clk='0') then " << endl;
    // Every variable is looked up among the outputs and the internal
    // signals: hashed once, not searched along the lists each time.
    const std::unordered_set<String> output_names(outputs.begin(), outputs.end());
    const std::unordered_set<String> internal_names(internals.begin(), internals.end());
    for (long i = 0; i < nb_vars; i++) {
        const Bddexpression* e = exp_table[i];
        if (!e || !e->var.node() || !e->exp.node())
            continue;
        const String v = manager->Name_var_by_bdd(e->var);
        if (output_names.count(v))
            out << "      " << manager->Written_name(v) << " <= " << VHDL_node_name(e->exp, signal) << ";" << endl;
    }
    for (const String& r : transitions)
        out << "    " << r << ";" << endl;
    out << "   end if;" << endl;
    out << "end process;" << endl;
    out << endl;
    out << "-- actualisation" << endl;
    // The node networks read every variable through the cell of its node:
    // the process drives the cells of the inputs, these lines those of the
    // registers and local signals, which nothing would drive otherwise.
    std::set<long> read_through_cells;
    for (long i : defined) {
        const Bddexpression* e = exp_table[i];
        if (!e->var.node() || !e->exp.node())
            continue;
        if (output_names.count(manager->Name_var_by_bdd(e->var)) || !manager->Bdd_is_var(e->exp))
            read_through_cells.insert(up[i].begin(), up[i].end());
    }
    for (long i : read_through_cells) {
        const String v = manager->Name_var_by_index(i);
        if (internal_names.count(v))
            VHDL_input_put(*manager, "", "", signal, out, v);
    }
    for (const Bddexpression* e : earliest_equations()) {
        e->put_vhdl(out, signal, outputs);
        out << endl;
    }
}
