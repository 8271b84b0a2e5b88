// The equations' node networks in C, which the C and the Arduino files write
// alike: one array cell per node, each node once in a file.
#ifndef KELM_C_NETWORK_H
#define KELM_C_NETWORK_H

#include "bddpp.h"

#include <iosfwd>

// The C value of f: a variable as prefix + its name; else the cells of f's
// network are written to out (the nodes not marked yet, which are marked)
// and the value is the cell of its root, negated for a complemented handle.
String C_network_value(std::ostream& out, bddpp_manager& manager, const bdd& f, const String& array,
                       const String& prefix);

#endif
