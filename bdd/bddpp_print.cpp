// Printing of functions for the target writers (products, sums of products,
// node-by-node equation lists) and the structure dumps used for debugging.
#include "bddpp.h"

#include <iostream>
#include <sstream>

using std::endl;

// Writes n copies of c; the structure dumps use it for indentation, so a zero or negative n writes
// nothing.
static void Chars(char c, long n, std::ostream& out)
{
    for (long i = 0; i < n; i++)
        out << c;
}

// ---------------------------------------------------------------- written names

String bddpp_manager::Written_name(const String& name) const
{
    // Without a table of written names every name is printed as given; with a table, a name
    // missing from it also passes through unchanged.
    if (!written_names)
        return name;
    auto found = written_names->find(name);
    return found == written_names->end() ? name : found->second;
}

String bddpp_manager::Written_name_by_bdd(const bdd& f) const
{
    return Written_name(Name_var_by_bdd(f));
}

// Same lookup as Written_name, but by variable id. It returns a reference into either the table or
// names, so the printers make no copy; id must be a valid position in names.
const String& bddpp_manager::written_name_of_id(long id) const
{
    if (written_names) {
        auto found = written_names->find(names[id]);
        if (found != written_names->end())
            return found->second;
    }
    return names[id];
}

// ---------------------------------------------------------------- products and covers

String bddpp_manager::Print_product_to_String_pref_suff(const String& and_op, const String& not_op,
                                                        const String& not_close, const bdd& f,
                                                        const String& prefix, const String& suffix)
{
    // Constants print as a bare 0 or 1, whatever the operators are.
    if (Bdd_is_zero_tautologic(f))
        return "0";
    if (Bdd_is_one_tautologic(f))
        return "1";
    // Bdd_to_literals fills one entry per variable index: 0 for a negative literal, 1 for a
    // positive one, 2 when the variable is absent from the product.
    std::vector<int> values(nb_vars);
    Bdd_to_literals(f, values.data());
    String text;
    // first makes and_op separate the literals without ever leading the text.
    bool first = true;
    // Literals come out in variable index order, turned into ids through index_to_id for their
    // names. For example, with and_op "&", not_op "!(", not_close ")" and values {1, 2, 0} on
    // variables written a, b, c, the text is "a&!(c)"; prefix and suffix wrap the name inside the
    // negation.
    for (long i = 0; i < nb_vars; i++) {
        if (values[i] == 2)
            continue;
        if (!first)
            text += and_op;
        first = false;
        if (values[i] == 0)
            text += not_op;
        text += prefix + written_name_of_id(index_to_id[i]) + suffix;
        if (values[i] == 0)
            text += not_close;
    }
    return text;
}

String bddpp_manager::Print_product_to_String(const String& and_op, const String& not_op, const String& not_close,
                                              const bdd& f)
{
    return Print_product_to_String_pref_suff(and_op, not_op, not_close, f, "", "");
}

void bddpp_manager::Print_product(const String& and_op, const String& not_op, const String& not_close,
                                  std::ostream& out, const bdd& f)
{
    out << Print_product_to_String_pref_suff(and_op, not_op, not_close, f, "", "");
}

void bddpp_manager::Print_product_pref_suff(const String& and_op, const String& not_op, const String& not_close,
                                            std::ostream& out, const bdd& f, const String& prefix,
                                            const String& suffix)
{
    out << Print_product_to_String_pref_suff(and_op, not_op, not_close, f, prefix, suffix);
}

String bddpp_manager::Print_sop_to_String_pref_suff(const String& or_op, const String& and_op, const String& not_op,
                                                    const String& not_close, const bdd& f, const String& prefix,
                                                    const String& suffix, int level)
{
    // writer_cover may hand back literal lists remembered for f at this level. ends holds the end
    // offset of each product in literals, so product k spans from the previous end up to ends[k].
    if (const bdd_cube_lists* cubes = writer_cover(f, level)) {
        // The remembered literal lists, printed without building the products.
        if (cubes->ends.empty())
            return "0";
        String text;
        size_t from = 0;
        for (size_t k = 0; k < cubes->ends.size(); k++) {
            if (k > 0)
                text += or_op;
            // An empty span is the product with no literals, printed as 1.
            if (from == cubes->ends[k])
                text += "1";
            for (size_t l = from; l < cubes->ends[k]; l++) {
                // Each literal packs the variable id above bit 0 and the polarity in bit 0, where
                // 1 means positive. For example, ends {2, 2} with literals {7, 8} gives id 3
                // positive and id 4 negated, then or_op, then 1.
                const uint32_t literal = cubes->literals[l];
                if (l > from)
                    text += and_op;
                if (!(literal & 1))
                    text += not_op;
                text += prefix + written_name_of_id(literal >> 1) + suffix;
                if (!(literal & 1))
                    text += not_close;
            }
            from = cubes->ends[k];
        }
        return text;
    }
    // Otherwise the cover is computed by Bdd_sop at this level and each cube is printed as a
    // product; an empty cover is the constant 0.
    bdd_list cover;
    Bdd_sop(f, cover, level);
    if (cover.empty())
        return "0";
    String text;
    for (size_t i = 0; i < cover.size(); i++) {
        if (i > 0)
            text += or_op;
        text += Print_product_to_String_pref_suff(and_op, not_op, not_close, cover[i], prefix, suffix);
    }
    return text;
}

String bddpp_manager::Print_sop_to_String(const String& or_op, const String& and_op, const String& not_op,
                                          const String& not_close, const bdd& f, int level)
{
    return Print_sop_to_String_pref_suff(or_op, and_op, not_op, not_close, f, "", "", level);
}

void bddpp_manager::Print_sop(const String& or_op, const String& and_op, const String& not_op,
                              const String& not_close, std::ostream& out, const bdd& f, int level)
{
    out << Print_sop_to_String_pref_suff(or_op, and_op, not_op, not_close, f, "", "", level);
}

void bddpp_manager::Print_sop_pref_suff(const String& or_op, const String& and_op, const String& not_op,
                                        const String& not_close, std::ostream& out, const bdd& f,
                                        const String& prefix, const String& suffix, int level)
{
    out << Print_sop_to_String_pref_suff(or_op, and_op, not_op, not_close, f, prefix, suffix, level);
}

// ---------------------------------------------------------------- node-by-node equation lists

void bddpp_manager::Print_node_for_eval(const String& or_op, const String& and_op, const String& not_op,
                                        const String& not_close, const String& var_prefix,
                                        const String& var_suffix, const String& zero, const String& end,
                                        const String& array, std::ostream& out, bdd_node* node)
{
    // Each node is printed once, because the mark set here stops repeats. The caller must clear
    // marks on the diagram first, or a marked node is skipped and its children are not reached
    // through it.
    if (!node || node->mark)
        return;
    node->mark = 1;
    // The constant node is written as the negation of zero.
    if (node->var_id == -1) {
        out << "   " << array << "[" << node->global_id << "]= " << not_op << zero << not_close << end << endl;
        return;
    }
    const String name = var_prefix + written_name_of_id(node->var_id) + var_suffix;
    // A variable's own node is written as its name alone, with no children.
    if (node == var_nodes[node->var_id]) {
        out << "  " << array << "[" << node->global_id << "]= " << name << end << endl;
        return;
    }
    // Children are printed first, so every array entry is assigned before an equation reads it.
    Print_node_for_eval(or_op, and_op, not_op, not_close, var_prefix, var_suffix, zero, end, array, out,
                        node->then_node);
    Print_node_for_eval(or_op, and_op, not_op, not_close, var_prefix, var_suffix, zero, end, array, out,
                        node->else_node);
    // An inner node becomes name and then-child, or not name and else-child; the else child is
    // negated when else_link is not 1.
    out << "  " << array << "[" << node->global_id << "]= " << name << and_op << array << "["
        << node->then_node->global_id << "]" << or_op << not_op << name << not_close << and_op;
    if (node->else_link == 1)
        out << array << "[" << node->else_node->global_id << "]";
    else
        out << not_op << array << "[" << node->else_node->global_id << "]" << not_close;
    out << end << endl;
}

// Same post-order walk and marking precondition as Print_node_for_eval, but each node is handed to
// visit as a record instead of text. Inner records carry the variable node's id, both children's
// ids, and whether the else edge is complemented.
void bddpp_manager::Walk_node_network(bdd_node* node, const std::function<void(const network_node&)>& visit)
{
    if (!node || node->mark)
        return;
    node->mark = 1;
    if (node->var_id == -1) {
        visit({network_node::constant, node->global_id, -1, String(), -1, -1, -1, false});
        return;
    }
    bdd_node* variable = var_nodes[node->var_id];
    if (node == variable) {
        visit({network_node::variable, node->global_id, node->var_id, written_name_of_id(node->var_id), -1, -1, -1,
               false});
        return;
    }
    Walk_node_network(node->then_node, visit);
    Walk_node_network(node->else_node, visit);
    visit({network_node::inner, node->global_id, node->var_id, written_name_of_id(node->var_id), variable->global_id,
           node->then_node->global_id, node->else_node->global_id, node->else_link != 1});
}

// Matches on names, not written names, and collects every variable id bearing that name together
// with its variable node's global id. With mark set, those nodes are marked so a following walk
// skips them.
std::vector<std::pair<long, String>> bddpp_manager::Variable_nodes_named(const String& name, bool mark)
{
    std::vector<std::pair<long, String>> nodes;
    for (long id = 0; id < nb_vars; id++) {
        bdd_node* n = var_nodes[id];
        if (names[id] != name)
            continue;
        if (mark)
            n->mark = 1;
        nodes.push_back({n->global_id, written_name_of_id(id)});
    }
    return nodes;
}

// ---------------------------------------------------------------- structure dumps

void bddpp_manager::Print_bdd_structure(std::ostream& out, const bdd& f)
{
    // Marks are cleared both before and after Bdd_incremental_id numbers the nodes from 0, so the
    // dump starts with no marks of its own. A root link other than 1 is shown as a not( ) wrapping
    // the whole structure.
    if (!f.node())
        return;
    Bdd_clear_marks(f.node());
    Bdd_incremental_id(f.node(), 0);
    Bdd_clear_marks(f.node());
    if (f.link_type() == 1) {
        Print_bdd_structure_loc(out, 0, f.node());
    } else {
        out << "not(" << endl;
        Print_bdd_structure_loc(out, 5, f.node());
        out << "   )" << endl;
    }
}

void bddpp_manager::Print_bdd_structure_loc(std::ostream& out, long n, bdd_node* node)
{
    if (!node)
        return;
    // Only inner nodes are marked, and only after this check, so a shared inner node is printed in
    // full once and afterwards only referred to by its local_id.
    if (node->mark) {
        Chars(' ', n, out);
        out << "already found node: " << node->local_id << endl;
        return;
    }
    const long index = Bdd_node_index(node);
    if (node->var_id == -1) {
        Chars(' ', n, out);
        out << "1 (node: " << node->local_id << ",index: " << index << ")" << endl;
        return;
    }
    const String& name = names[node->var_id];
    if (node == var_nodes[node->var_id]) {
        Chars(' ', n, out);
        out << name << " (node: " << node->local_id << ",index: " << index << ")" << endl;
        return;
    }
    node->mark = 1;
    Chars(' ', n, out);
    out << "if " << name << " (node: " << node->local_id << ",index: " << index << ")" << endl;
    Print_bdd_structure_loc(out, n + 2, node->then_node);
    Chars(' ', n, out);
    out << "else (not " << name << ")" << endl;
    // A complemented else edge is shown as a not( ) block whose contents are indented four more
    // than the block.
    if (node->else_link == 1) {
        Print_bdd_structure_loc(out, n + 2, node->else_node);
    } else {
        Chars(' ', n + 2, out);
        out << "not(" << endl;
        Print_bdd_structure_loc(out, n + 6, node->else_node);
        Chars(' ', n + 2, out);
        out << "   )" << endl;
    }
}

// Takes no marks and shows global_id, so a subgraph reached by several paths is printed again on
// each path; the output grows with the number of paths rather than of nodes.
void bddpp_manager::Print_bdd_global_structure_loc(std::ostream& out, long n, const bdd_node* node) const
{
    if (!node)
        return;
    const long index = Bdd_node_index(node);
    if (node->var_id == -1) {
        Chars(' ', n, out);
        out << "1 (node: " << node->global_id << ",index: " << index << ")" << endl;
        return;
    }
    const String& name = names[node->var_id];
    if (node == var_nodes[node->var_id]) {
        Chars(' ', n, out);
        out << name << " (node: " << node->global_id << ",index: " << index << ")" << endl;
        return;
    }
    Chars(' ', n, out);
    out << "if " << name << " (node: " << node->global_id << ",index: " << index << ")" << endl;
    Print_bdd_global_structure_loc(out, n + 2, node->then_node);
    Chars(' ', n, out);
    out << "else (not " << name << ")" << endl;
    if (node->else_link == 1) {
        Print_bdd_global_structure_loc(out, n + 2, node->else_node);
    } else {
        Chars(' ', n + 2, out);
        out << "not(" << endl;
        Print_bdd_global_structure_loc(out, n + 6, node->else_node);
        Chars(' ', n + 2, out);
        out << "   )" << endl;
    }
}
