// The BLIF netlist's pieces that the .fba dump writes too: the head that
// declares the ports and the latches, and one function as its cover.
#ifndef KELM_BLIF_WRITER_H
#define KELM_BLIF_WRITER_H

#include "synchronous_program.h"

#include <iosfwd>
#include <vector>

// ".model", ".inputs", ".outputs" (each line only with names to declare, the
// ".inputs" line end always) and one ".latch next name initial" per register
// (initial 0 unless it is 1), then an empty line.
void BLIF_netlist_head_put(std::ostream& out, const String& model, const std::vector<String>& inputs,
                           const std::vector<String>& outputs, const std::vector<program_register>& registers);

// One ".names" block: the variables f reads, output, then one row of
// literals per cube of f's cover at level, or "0" / "1" for a constant.
void BLIF_cover_put(std::ostream& out, bddpp_manager& manager, const bdd& f, const String& output, int level);

#endif
