// The target notations of a function that the writers of the equation
// automaton print: its cover in Esterel and VHDL, and its node network in
// VHDL and BLIF, one signal per node named after the node's global id.
// Node-network printers mark every node they print (the caller clears the
// marks beforehand) and print each node once, children first.
#ifndef KELM_NETWORK_PRINTERS_H
#define KELM_NETWORK_PRINTERS_H

#include "bddpp.h"

#include <iosfwd>

// "tick" for 1, "not tick" for 0, else the cover with " or ", " and ", "not ".
String Esterel_sop_string(bddpp_manager& manager, const bdd& f, int level);

// "'0'", "'1'", or the cover as "(p1) or (p2)" with " and ", "not ".
String VHDL_sop_string(bddpp_manager& manager, const bdd& f, int level);

// The VHDL name of the node's signal: ["not "] signal "(" global_id ")".
String VHDL_node_name(const bdd& f, const String& signal);

// signal(id) <= ... for every node of the network below node; a variable's
// own node is left to VHDL_input_put.
void VHDL_node_network_put(bddpp_manager& manager, const String& signal, std::ostream& out, bdd_node* node);

// signal(id) <= prefix + name + suffix, for the own node of each variable
// named name, marked.
void VHDL_input_put(bddpp_manager& manager, const String& prefix, const String& suffix, const String& signal,
                    std::ostream& out, const String& name);

// signal(id) <= '0', for the own node of each variable named name.
void VHDL_reset_input_put(bddpp_manager& manager, const String& signal, std::ostream& out, const String& name);

// A .names table per node of the network below node, its output net + "_" +
// global id; a variable's own node reads prefix + name + suffix.
void BLIF_node_network_put(bddpp_manager& manager, const String& prefix, const String& suffix, const String& net,
                           std::ostream& out, bdd_node* node);

#endif
