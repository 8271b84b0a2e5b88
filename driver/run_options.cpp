/*
 * Turns command-line arguments into the fields of a run_options and builds the --help text. An
 * argument is looked up first in the table of targets, then in option_table, whose rows each set
 * one field through their lambda. An option that takes a value is refused by apply_option, so the
 * caller asks option_takes_value first and hands the next argument to apply_option_with_value.
 */
#include "run_options.h"

#include <functional>

namespace {

// The heading of --help under which a row is listed; it has no effect on what the option sets.
enum class section { targets, compilation, messages };

// The options that are no target, in the order of their section of --help;
// the targets' options and lines come from the table of targets. help_label
// nullptr: the option shares the line of the one before it.
struct option_row {
    const char* text;
    section where;
    const char* help_label;
    const char* help;
    // Sets the option's field. The value is the following argument only for a row with
    // takes_value; otherwise it is an empty String, which every lambda without a value ignores.
    std::function<void(run_options&, const String& value)> apply;
    // Only -run sets it. apply_option refuses such a row, and apply_option_with_value serves it
    // instead.
    bool takes_value = false;
};

// The rows keep the order of their help lines. A row with a null help_label must come right after
// the row whose line it shares, as -O1 and -O2 follow -O0.
const std::vector<option_row> option_table = {
    {"-svg", section::targets, "-svg", "the chart as drawn (.svg)",
     [](run_options& o, const String&) { o.svg = true; }},
    {"-dot", section::targets, "-dot", "the reachable situations for Graphviz (.dot)",
     [](run_options& o, const String&) { o.dot = true; }},
    {"-run", section::targets, "-run FILE", "run the reactions of FILE one by one, report in CHART.run",
     [](run_options& o, const String& file) { o.run_file = file; }, true},
    {"-equational", section::compilation, "-equational",
     "equational compilation (one register per step) instead of\nthe search of the reachable situations",
     [](run_options& o, const String&) { o.equational = true; }},
    {"-O0", section::compilation, "-O0, -O1, -O2", "optimisation level of the sums of products (default -O0)",
     [](run_options& o, const String&) { o.level = 0; }},
    {"-O1", section::compilation, nullptr, nullptr, [](run_options& o, const String&) { o.level = 1; }},
    {"-O2", section::compilation, nullptr, nullptr, [](run_options& o, const String&) { o.level = 2; }},
    {"-step", section::compilation, "-step", "guard every transition: one level of transitions per\nreaction",
     [](run_options& o, const String&) { o.step = true; }},
    {"-noipcheck", section::compilation, "-noipcheck", "skip the interpreted-parallelism check",
     [](run_options& o, const String&) { o.noipcheck = true; }},
    {"-noarrange", section::compilation, "-noarrange", "skip the BDD clean-up after compilation",
     [](run_options& o, const String&) { o.noarrange = true; }},
    {"-simul", section::compilation, "-simul", "export every step as two outputs (pw3 simulator)",
     [](run_options& o, const String&) { o.simul = true; }},
    {"-explain", section::messages, "-explain", "trace the reading and the compilation into CHART.log",
     [](run_options& o, const String&) { o.explain = true; }},
    {"-show", section::messages, "-show", "progress lines on standard output",
     [](run_options& o, const String&) { o.show = true; }},
    {"-batch", section::messages, "-batch",
     "messages on standard error only, never in a message box\n(the same when KELM_BATCH is set and not 0, false, no or\noff)",
     [](run_options& o, const String&) { o.batch = true; }},
    {"-strict", section::messages, "-strict",
     "warnings are errors: no target file is written and the run\nends with status 1; steps never active and transitions never\n"
     "fired are warnings too (also when KELM_STRICT is set and not\n0, false, no or off)",
     [](run_options& o, const String&) { o.strict = true; }},
    {"-quiet", section::messages, "-quiet",
     "nothing on standard output, and on standard error only the\nwarnings and the errors",
     [](run_options& o, const String&) { o.quiet = true; }},
};

// Matches the whole argument exactly, so "-O" or "-svgx" give nullptr.
const option_row* option_named(const String& argument)
{
    for (const option_row& option : option_table)
        if (argument == option.text)
            return &option;
    return nullptr;
}

void add(std::vector<String>& lines, const std::vector<String>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

// Rows without a help_label add nothing, so -O1 and -O2 appear only in the "-O0, -O1, -O2" label
// of -O0.
void add_section(std::vector<String>& lines, section where)
{
    for (const option_row& option : option_table)
        if (option.where == where && option.help_label)
            add(lines, help_entry_lines(option.help_label, option.help));
}

} // namespace

// A set optional run_file counts as true. explain, show, the level and the other compilation
// switches do not count.
bool run_options::some_output_requested() const
{
    return !targets.empty() || simul || svg || dot || run_file;
}

bool apply_option(run_options& options, const String& argument)
{
    // The target table is searched before option_table, so an argument that names a target is
    // never looked up there. Naming the same target twice leaves one entry in the set.
    if (const target_row* row = target_by_option(argument.c_str())) {
        options.targets.insert(row->id);
        // The flavour's own option both asks for the row's target and sets altera. The plain
        // option of the target leaves altera as it was.
        if (row->flavour && argument == row->flavour->option)
            options.altera = true;
        return true;
    }
    const option_row* option = option_named(argument);
    // An unknown argument and a value-taking one both give false, and the caller decides what
    // follows.
    if (!option || option->takes_value)
        return false;
    option->apply(options, String());
    return true;
}

bool option_takes_value(const String& argument)
{
    const option_row* option = option_named(argument);
    return option && option->takes_value;
}

void apply_option_with_value(run_options& options, const String& argument, const String& value)
{
    // An argument not in option_table is ignored. A row that takes no value would just ignore the
    // value.
    if (const option_row* option = option_named(argument))
        option->apply(options, value);
}

std::vector<String> usage_lines()
{
    std::vector<String> lines = {
        "Usage: kelm CHART[.gt] [OPTION]...",
        "  or:  kelm -h | -v | --help | --version",
        "  or:  kelm",
        "Compile the GRAFCET chart CHART.gt into a synchronous boolean automaton and",
        "write it in the notations that the options ask for, each into CHART followed",
        "by the extension of its target; CHART.log is always written. The chart name",
        "comes first. Without arguments kelm opens its window (a display is needed).",
        "",
        "Targets:",
    };
    // The target lines from the table of targets come before the targets of option_table (-svg,
    // -dot, -run).
    for (const target_row* row : targets_in_help_order())
        add(lines, target_help_lines(*row));
    add_section(lines, section::targets);
    lines.push_back("");
    lines.push_back("Compilation:");
    add_section(lines, section::compilation);
    lines.push_back("");
    lines.push_back("Messages:");
    add_section(lines, section::messages);
    lines.push_back("");
    // help_entry_lines formats -h and -v like the table rows. The two long options are written
    // literally with their own spacing.
    add(lines, help_entry_lines("-h", "the historical help, in French"));
    add(lines, help_entry_lines("-v", "the version line"));
    lines.push_back("      --help     display this help and exit");
    lines.push_back("      --version  output version information and exit");
    lines.push_back("");
    lines.push_back("Exit status: 0 on success (warnings included, not with -strict), 1 on an error.");
    return lines;
}
