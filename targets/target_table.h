// The table of targets: one row per file format that a run can write from
// the automaton, in the order a run writes them. The command line's options,
// the --help lines of the targets, the window's boxes and the writing order
// all come from this table; a new target is a row here, its writer and, when
// its language reserves or refuses names, a table in target_names.cpp.
//
// Node numbers are output: the equational writers marked prints_node_numbers
// print the numbers of the nodes that exist when they run, so a writer that
// builds nodes (builds_nodes) comes after every writer that does not, and
// after it only writers that build nodes too. The order of the rows keeps
// that rule; a test checks it.
#ifndef KELM_TARGET_TABLE_H
#define KELM_TARGET_TABLE_H

#include "bddpp.h"
#include "synchronous_program.h"
#include "target_names.h"

#include <iosfwd>
#include <optional>
#include <vector>

enum class target_id { sc, tev, esterel, lustre, blif, vm, fba, c, ino, vhdl, doc, verilog };

// What the optimisation level changes in a file.
enum class level_use {
    covers,       // every function is printed as its sum of products at the level
    node_network, // functions are printed node by node: the level changes nothing
    none,         // the file prints no function
};

// What a writer takes from the run's options.
struct writer_settings {
    int level;
    bool altera;
};

// A writer: one complete file per extension of its target, from the program,
// under the renamings set on the program's manager.
using target_writer_function = void(const std::vector<std::ostream*>& files, const synchronous_program& program,
                                    const writer_settings& settings);
using target_writer = target_writer_function*;

// What the equational mode does with a target it is asked for.
enum class in_equational_mode {
    written,
    refused, // a warning (the row's refusal), no file
    skipped, // no file, no word
};

// A variant of a target chosen by an option of its own, which asks for the
// target too (-altera: the VHDL file in its Altera flavour).
struct target_flavour {
    const char* option;
    const char* help;
    const char* window_label;
};

struct target_row {
    target_id id;
    const char* option;
    // One file per extension; with two, both are written or neither.
    std::vector<const char*> extensions;
    target_writer writer;
    // The default mode's automaton hands the writer these next states.
    next_state_form reachable_next;
    // The language whose identifiers the file writes (target_names.h), in the
    // default and in the equational mode; none where the file writes every
    // name as it is.
    std::optional<target_language> language;
    std::optional<target_language> equational_language;
    in_equational_mode equational;
    const char* refusal;
    level_use level_reachable;
    level_use level_equational;
    // In the equational mode, the file prints node numbers.
    bool prints_node_numbers;
    // The writer builds nodes that the writers before it must not see.
    bool builds_nodes;
    // The file waits for the run's CPU time line before it is put in place.
    bool completed_by_run_time;
    // The --help text after the option: lines separated by '\n'.
    const char* help;
    // Position of the row among the targets of --help and of the window.
    int help_rank;
    int window_rank;
    // nullptr: the window has no box for the target.
    const char* window_label;
    std::optional<target_flavour> flavour;
    // A warning about the names of the file beyond its renamed ones, or "":
    // names are the module's then every name the file writes, renamed the
    // renamings of target_names.h, file the file's name in messages.
    String (*name_warning)(const std::vector<String>& names, const bdd_written_names& renamed,
                           const String& file) = nullptr;
};

// Writes the files of a row from program, the names that its language
// cannot write as they are written as renamed gives them.
void write_target(const target_row& row, const std::vector<std::ostream*>& files, const synchronous_program& program,
                  const writer_settings& settings, const bdd_written_names& renamed = {});

// Every row, in writing order.
const std::vector<target_row>& target_table();

const target_row& target_of(target_id id);

// The row whose option (or whose flavour's option) is text; nullptr if none.
const target_row* target_by_option(const char* text);

// The rows in the order of --help, or of the window's boxes (rows without a
// box left out).
std::vector<const target_row*> targets_in_help_order();
std::vector<const target_row*> targets_in_window_order();

// The --help lines of a row: its option, then its flavour's, formatted as the
// other lines of --help ("  -sc            SC circuit...").
std::vector<String> target_help_lines(const target_row& row);

// Formats one entry of --help: the label in a column of 15, the text's lines
// after it, each continuation indented to the text's column plus two.
std::vector<String> help_entry_lines(const String& label, const String& text);

#endif
