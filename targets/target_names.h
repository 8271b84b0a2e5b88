// Names that a target file cannot write as they are, and the names it writes
// in their place, in the whole file:
// - a reserved word of its language, or a name that the generated file itself
//   defines or uses, takes the suffix "_kw" (a suffix that every target
//   language accepts in an identifier), or "_kw2", "_kw3"... when the file
//   already has a name of that spelling;
// - a name that is no identifier of the language (the chart reader accepts
//   "valve.open", "a,b", "1st_sensor", "") takes its legal form: each
//   character that the language refuses becomes "_", and where the language
//   wants a letter first, "n" goes before a leading "_" and "n_" before a
//   leading digit ("" becomes "n"); VHDL also merges runs of "_" and drops a
//   trailing one. A legal form that the file already has takes "_2", "_3"...,
//   one that is reserved the suffix "_kw" as above;
// - in VHDL, which tells names apart without case, a name that differs only
//   by case from an earlier name of the file takes "_2", "_3"...
// Every other name keeps its bytes. A new target language adds one table in
// target_names.cpp.
#ifndef KELM_TARGET_NAMES_H
#define KELM_TARGET_NAMES_H

#include "Stringpp.h"

#include <utility>
#include <vector>

// The languages of the targets that write the chart's names. SC and BLIF
// reserve no word but refuse some names; the documentation and the .fba dump
// write every name as it is.
enum class target_language { c, arduino, vhdl, lustre, esterel, vemo, tev, verilog, blif, sc };

// Name of the language in messages: "C", "Arduino", "VHDL", "Lustre",
// "Esterel", "Vemo", "TEV", "Verilog", "BLIF", "SC".
const char* target_language_name(target_language language);

// Why a name is renamed.
enum class renaming_reason {
    reserved,   // a reserved word of the language
    not_a_name, // no identifier of the language
    case_clash, // differs only by case from an earlier name (VHDL)
};

struct name_renaming {
    String name;
    String written;
    renaming_reason reason;
    // For a case clash, the earlier name.
    String clashes_with;

    bool operator==(const name_renaming& other) const
    {
        return name == other.name && written == other.written && reason == other.reason &&
               clashes_with == other.clashes_with;
    }
};

// The renamings that a file of the language needs, given every name it
// writes (in file order; repetitions allowed): one for each name that the
// file cannot write as it is, once, in the order of the names.
std::vector<name_renaming> name_renamings(target_language language, const std::vector<String>& names);

// The renamings as (name, written name) pairs.
std::vector<std::pair<String, String>> renaming_pairs(const std::vector<name_renaming>& renamings);

#endif
