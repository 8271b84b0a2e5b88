// The equations' node networks in C, which the C and the Arduino files write
// alike: one array cell per node, each node once in a file.
#ifndef KELM_C_NETWORK_H
#define KELM_C_NETWORK_H

#include "bddpp.h"
#include "program_text.h"

#include <functional>
#include <iosfwd>
#include <string>

// The C value of f: a variable as prefix + its name; else the cells of f's
// network are written to out (the nodes not marked yet, which are marked)
// and the value is the cell of its root, negated for a complemented handle.
String C_network_value(std::ostream& out, bddpp_manager& manager, const bdd& f, const String& array,
                       const String& prefix);

// The block of the equations' statements as network writes them, under
// "  /* internal definitions */" and followed by an empty line (nothing
// without equations); array_size is the size of the node array it uses.
struct C_definitions {
    std::string text;
    long array_size;
};
C_definitions C_definitions_of(const synchronous_program& program, const String& array,
                               const std::function<void(std::ostream& out)>& network);

// "  /* internal transitions */", each register loaded from its next signal,
// then an empty line; nothing without registers.
void C_transitions_put(std::ostream& out, const written_names& w, const String& prefix);

#endif
