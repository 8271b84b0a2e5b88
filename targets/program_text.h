// Pieces of text that several writers share: lists of names as a file writes
// them, and the size of a node array read back from the statements that use it.
#ifndef KELM_PROGRAM_TEXT_H
#define KELM_PROGRAM_TEXT_H

#include "synchronous_program.h"

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

// The names joined by separator, each after prefix.
String join(const std::vector<String>& names, const String& separator, const String& prefix = "");

std::vector<String> with_prefix(const std::vector<String>& names, const String& prefix);
std::vector<String> with_suffix(const std::vector<String>& names, const String& suffix);
std::vector<String> concatenation(std::initializer_list<const std::vector<String>*> parts);

// The program's names as a file writes them, under the renamings set on its
// manager.
struct written_names {
    String module;
    std::vector<String> states, nexts, inputs, outputs, locals;
};
written_names names_as_written(const synchronous_program& program);

// Every assignment as "signal = cover;" on a line of its own, the cover with
// " or ", " and ", "not " at the level (the equations' basic notation).
void Equations_put(std::ostream& out, const synchronous_program& program, int level);

// "  next= cover;" per register, then "  output= cover;" per output, each block
// followed by an empty line, the covers in the same notation (the reachable
// situations' equations in Lustre and Vemo).
void Next_states_and_outputs_put(std::ostream& out, const synchronous_program& program, int level);

// The layout of a one-file target for one kind of program.
using file_layout = void (*)(std::ostream& out, const synchronous_program& program, int level);

// Writes the file with the layout of the program's kind, then flushes it.
void Put_by_kind(std::ostream& out, const synchronous_program& program, int level, file_layout situations,
                 file_layout equations);

// The size of a node array: one more than the largest node number that text
// writes as name + open + number (name not inside a longer identifier), and
// 1 when it writes none. Each file then depends only on the chart and its own
// options, not on the nodes that other targets' covers created.
long node_array_size(const std::string& text, const String& name, char open);

#endif
