/*
 * Keeps the table of target rows and answers questions about it. It finds a row by id or by
 * command-line option, lists rows in the order of --help or of the window, and formats their help
 * lines. write_target runs a row's writer while a bdd_written_names_scope built from the program's
 * manager and the renamings is alive. The help and window orderings hold pointers into the static
 * rows vector, so they stay valid for the whole run.
 */
#include "target_table.h"

#include "verilog_writer.h"

#include <algorithm>

// The writers, one file each (<target>_writer.cpp).
target_writer_function SC_put, TEV_put, Esterel_put, Lustre_put, BLIF_put, Vemo_put, Own_dump_put, C_put, Ino_put,
    VHDL_put, Doc_put, Verilog_put;

namespace {

using L = target_language;
using U = level_use;
using E = in_equational_mode;
using N = next_state_form;

// clang-format off
const std::vector<target_row> rows = {
    // id, option, extensions, writer, default mode's next states,
    //   language, equational language, equational mode, refusal, level (default, equational),
    //   prints node numbers, builds nodes, completed by run time,
    //   help, help rank, window rank, window label, flavour, name warning
    {target_id::sc, "-sc", {".sc"}, SC_put, N::enlarged,
     L::sc, std::nullopt, E::refused, "SC generation is incompatible with the equationnal compilation mode",
     U::covers, U::none, false, false, false,
     "SC circuit for the Esterel tool chain (.sc; not with\n-equational)", 0, 7, "sc", std::nullopt},
    // The equational TEV writer writes no name, nor any function.
    {target_id::tev, "-tev", {".ba"}, TEV_put, N::enlarged,
     L::tev, std::nullopt, E::written, nullptr, U::covers, U::none, false, false, false,
     "boolean equations for the TEV analyser (.ba)", 1, 6, "tev", std::nullopt},
    {target_id::esterel, "-esterel", {".strl"}, Esterel_put, N::none,
     L::esterel, L::esterel, E::written, nullptr, U::covers, U::covers, false, false, false,
     "Esterel module (.strl)", 3, 0, "esterel", std::nullopt},
    {target_id::lustre, "-lustre", {".lus"}, Lustre_put, N::enlarged,
     L::lustre, L::lustre, E::written, nullptr, U::covers, U::covers, false, false, false,
     "Lustre node (.lus)", 2, 1, "lustre", std::nullopt},
    {target_id::blif, "-blif", {".blif"}, BLIF_put, N::netlist,
     L::blif, L::blif, E::written, nullptr, U::covers, U::node_network, true, false, false,
     "BLIF netlist (.blif)", 5, 4, "blif", std::nullopt},
    {target_id::vm, "-vm", {".vm"}, Vemo_put, N::enlarged,
     L::vemo, L::vemo, E::written, nullptr, U::covers, U::covers, false, false, false,
     "Vemo module (.vm)", 4, 5, "vm", std::nullopt},
    {target_id::fba, "-intern", {".fba"}, Own_dump_put, N::none,
     std::nullopt, std::nullopt, E::skipped, nullptr, U::covers, U::none, false, false, false,
     "the automaton's own dump (.fba; not with -equational)", 11, -1, nullptr, std::nullopt},
    {target_id::c, "-c", {".c", ".h"}, C_put, N::enlarged,
     L::c, L::c, E::written, nullptr, U::covers, U::node_network, true, false, false,
     "C reaction function (.c) and its header (.h)", 8, 8, "c", std::nullopt},
    {target_id::ino, "-ino", {".ino"}, Ino_put, N::enlarged,
     L::arduino, L::arduino, E::written, nullptr, U::covers, U::node_network, true, false, false,
     "Arduino sketch (.ino)", 9, 9, "ino", std::nullopt},
    {target_id::vhdl, "-vhdl", {".vhd"}, VHDL_put, N::enlarged,
     L::vhdl, L::vhdl, E::written, nullptr, U::covers, U::node_network, true, false, false,
     "VHDL entity and architecture (.vhd)", 6, 2, "vhdl",
     target_flavour{"-altera", "the VHDL file with std_logic, for Altera devices", "altera"}},
    {target_id::doc, "-doc", {".doc"}, Doc_put, N::enlarged,
     std::nullopt, std::nullopt, E::written, nullptr, U::covers, U::covers, false, false, true,
     "documentation in French (.doc)", 10, 10, "documentation", std::nullopt},
    // Its covers may build nodes that no other target may see.
    {target_id::verilog, "-verilog", {".v"}, Verilog_put, N::netlist,
     L::verilog, L::verilog, E::written, nullptr, U::covers, U::covers, false, true, false,
     "Verilog-2005 module (.v)", 7, -1, nullptr, std::nullopt, Verilog_module_name_warning},
};
// clang-format on

std::vector<const target_row*> ordered_by(int target_row::*rank, bool boxes_only)
{
    // Pointers are collected, not copies, so callers get addresses that target_of and target_table
    // also reach; with boxes_only, rows whose window_label is nullptr (fba, verilog) are left out.
    std::vector<const target_row*> ordered;
    for (const target_row& row : rows)
        if (!boxes_only || row.window_label)
            ordered.push_back(&row);
    // std::sort is not stable, so two rows with the same rank would come out in no fixed order;
    // the rank is picked through the member pointer, so one function serves both help_rank and
    // window_rank.
    std::sort(ordered.begin(), ordered.end(),
              [rank](const target_row* a, const target_row* b) { return a->*rank < b->*rank; });
    return ordered;
}

} // namespace

void write_target(const target_row& row, const std::vector<std::ostream*>& files, const synchronous_program& program,
                  const writer_settings& settings, const bdd_written_names& renamed)
{
    // The scope is declared before the writer call so that it lives until the writer returns; the
    // writer itself receives no renamings argument.
    const bdd_written_names_scope scope(program.manager, renamed);
    row.writer(files, program, settings);
}

const std::vector<target_row>& target_table()
{
    return rows;
}

const target_row& target_of(target_id id)
{
    // The first row with the id wins; each of the twelve target_id values has exactly one row.
    for (const target_row& row : rows)
        if (row.id == id)
            return row;
    // Reached only for an id with no row; it then yields the sc row rather than failing.
    return rows.front();
}

const target_row* target_by_option(const char* text)
{
    // The String is built once, so each comparison below is against a String, not between raw
    // pointers.
    const String option = text;
    for (const target_row& row : rows)
        if (option == row.option || (row.flavour && option == row.flavour->option))
            return &row;
    return nullptr;
}

std::vector<const target_row*> targets_in_help_order()
{
    return ordered_by(&target_row::help_rank, false);
}

std::vector<const target_row*> targets_in_window_order()
{
    return ordered_by(&target_row::window_rank, true);
}

std::vector<String> help_entry_lines(const String& label, const String& text)
{
    std::vector<String> lines;
    String line = "  " + label;
    // The label is padded with spaces to 17 characters, and to at least one space after a longer
    // label. For example, "  -sc" (5 characters) becomes 17 wide, while a 20-character label line
    // becomes 21.
    line.resize(std::max<size_t>(line.size() + 1, 17), ' ');
    size_t start = 0;
    for (;;) {
        // Each pass takes the text up to the next '\n'. An empty text gives one line holding just
        // the padded label, and a trailing '\n' gives a last line of bare indentation.
        const size_t end = text.find('\n', start);
        line += text.substr(start, end == String::npos ? String::npos : end - start);
        lines.push_back(line);
        if (end == String::npos)
            return lines;
        start = end + 1;
        // Continuation lines start at column 19, two past the first line's text column of 17.
        line = String(19, ' ');
    }
}

std::vector<String> target_help_lines(const target_row& row)
{
    std::vector<String> lines = help_entry_lines(row.option, row.help);
    // The flavour's lines come after the row's own lines, formatted the same way.
    if (row.flavour)
        for (const String& line : help_entry_lines(row.flavour->option, row.flavour->help))
            lines.push_back(line);
    return lines;
}
