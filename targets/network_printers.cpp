/*
 * Prints a function of the manager in target notations: the Esterel and VHDL covers as strings,
 * and the VHDL and BLIF node networks as one assignment or one .names table per node, in the order
 * that Walk_node_network visits them. A constant function is caught before any cover is computed
 * and becomes the language's literal. VHDL names a node's signal by the node's id, and a
 * complemented edge is written as a leading "not ".
 */
#include "network_printers.h"

#include <ostream>

using std::endl;
using network_node = bddpp_manager::network_node;

String Esterel_sop_string(bddpp_manager& manager, const bdd& f, int level)
{
    // The zero and one tests come first so that a constant never reaches the cover printer.
    // Esterel writes them through tick, the signal present at every reaction.
    if (manager.Bdd_is_zero_tautologic(f))
        return "not tick";
    if (manager.Bdd_is_one_tautologic(f))
        return "tick";
    return manager.Print_sop_to_String(" or ", " and ", "not ", "", f, level);
}

String VHDL_sop_string(bddpp_manager& manager, const bdd& f, int level)
{
    if (manager.Bdd_is_zero_tautologic(f))
        return "'0'";
    if (manager.Bdd_is_one_tautologic(f))
        return "'1'";
    bdd_list cover;
    manager.Bdd_sop(f, cover, level);
    String text;
    // The products are joined by ") or (". The outer parentheses are added only when there are two
    // or more products, so one product p stays bare and two give "(p1) or (p2)".
    for (size_t i = 0; i < cover.size(); i++) {
        if (i > 0)
            text += ") or (";
        text += manager.Print_product_to_String(" and ", "not ", "", cover[i]);
    }
    return cover.size() > 1 ? "(" + text + ")" : text;
}

String VHDL_node_name(const bdd& f, const String& signal)
{
    // A link type of -1 marks a complemented edge, and the name then reads "not signal(id)".
    String text = f.link_type() == -1 ? "not " : "";
    return text + signal + "(" + std::to_string(f.global_id()) + ")";
}

void VHDL_node_network_put(bddpp_manager& manager, const String& signal, std::ostream& out, bdd_node* node)
{
    manager.Walk_node_network(node, [&](const network_node& n) {
        // The constant node is driven '1'. Variable nodes write nothing here, and VHDL_input_put
        // drives their signals.
        if (n.kind == network_node::constant) {
            out << "      " << signal << "(" << n.id << ") <= '1';" << endl;
        } else if (n.kind == network_node::inner) {
            // An inner node acts as a multiplexer on its variable's signal: it takes the then
            // child when the variable is 1, and the else child (negated when that edge is
            // inverted) when it is 0.
            out << "      " << signal << "(" << n.id << ") <= "
                << "(" << signal << "(" << n.variable_node << ") and " << signal << "(" << n.then_id << "))"
                << " or "
                << "(not " << signal << "(" << n.variable_node << ") and " << (n.else_inverted ? "not " : "") << signal
                << "(" << n.else_id << ")"
                << ")"
                << ";" << endl;
        }
    });
}

void VHDL_input_put(bddpp_manager& manager, const String& prefix, const String& suffix, const String& signal,
                    std::ostream& out, const String& name)
{
    for (const std::pair<long, String>& v : manager.Variable_nodes_named(name, true))
        out << "      " << signal << "(" << v.first << ") <= " << prefix << v.second << suffix << ";" << endl;
}

void VHDL_reset_input_put(bddpp_manager& manager, const String& signal, std::ostream& out, const String& name)
{
    for (const std::pair<long, String>& v : manager.Variable_nodes_named(name, false))
        out << "      " << signal << "(" << v.first << ") <= '0';" << endl;
}

void BLIF_node_network_put(bddpp_manager& manager, const String& prefix, const String& suffix, const String& net,
                           std::ostream& out, bdd_node* node)
{
    manager.Walk_node_network(node, [&](const network_node& n) {
        if (n.kind == network_node::constant) {
            // A table with no inputs and the single row "1" is the constant 1.
            out << ".names " << net << "_" << n.id << endl << "1" << endl << endl;
            return;
        }
        const String name = prefix + n.written_name + suffix;
        if (n.kind == network_node::variable) {
            // The row "1 1" copies the input, so the net buffers the variable.
            out << ".names " << name << " " << net << "_" << n.id << endl << "1 1" << endl << endl;
            return;
        }
        out << ".names " << name << " " << net << "_" << n.then_id << " " << net << "_" << n.else_id << " " << net
            << "_" << n.id << endl;
        // Only the on-set is listed. The output is 1 when the variable and the then child are both
        // 1, or when the variable is 0 and the else child is 1 (0 when the edge is inverted). Any
        // other row gives 0.
        out << "11- 1" << endl;
        out << "0-" << (n.else_inverted ? "0" : "1") << " 1" << endl;
        out << endl;
    });
}
