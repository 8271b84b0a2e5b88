// Names that a target file cannot write as they are: the reserved words of
// its language and the names that the generated file itself defines or
// uses. Such a name is written in the whole file with the suffix "_kw" (a
// suffix that every target language accepts in an identifier), or "_kw2",
// "_kw3"... when the file already has a name of that spelling. Every other
// name keeps its bytes. A new target language adds one table in
// target_names.cpp.
#ifndef KELM_TARGET_NAMES_H
#define KELM_TARGET_NAMES_H

#include "Stringpp.h"

#include <utility>
#include <vector>

// The languages of the targets whose names can be reserved. The SC, BLIF and
// documentation targets reserve none.
enum class target_language { c, arduino, vhdl, lustre, esterel, vemo, tev, verilog };

// Name of the language in messages: "C", "Arduino", "VHDL", "Lustre",
// "Esterel", "Vemo", "TEV", "Verilog".
const char* target_language_name(target_language language);

// The renamings that a file of the language needs, given every name it
// writes (in file order; repetitions allowed): (name, written name) for each
// reserved name, once, in the order of the names. VHDL tells names apart
// without case, the other languages with it.
std::vector<std::pair<String, String>> reserved_name_renamings(target_language language,
                                                                const std::vector<String>& names);

#endif
