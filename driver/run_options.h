// The options of one run, as one value: the command line or the window fills
// it, the driver passes it to the stages.
#ifndef KELM_RUN_OPTIONS_H
#define KELM_RUN_OPTIONS_H

#include "Stringpp.h"
#include "target_table.h"
#include "trace_modes.h"

#include <optional>
#include <set>
#include <vector>

struct run_options {
    std::set<target_id> targets;
    // -altera: the VHDL file in its Altera flavour.
    bool altera = false;
    // The optimisation level of the sums of products, 0 to 2.
    int level = 0;
    bool equational = false;
    bool simul = false;
    bool noarrange = false;
    bool noipcheck = false;
    bool step = false;
    bool explain = false;
    bool show = false;
    bool batch = false;
    // -strict: a run that writes a warning ends as an error, no target written.
    bool strict = false;
    // Standard output silent, and standard error for warnings and errors.
    bool quiet = false;
    bool svg = false;
    bool dot = false;
    // -run FILE.
    std::optional<String> run_file;

    bool wants(target_id target) const { return targets.count(target) > 0; }
    // The BDD clean-up after a compilation: skipped at level 0 and with -noarrange.
    bool clean_up() const { return level != 0 && !noarrange; }
    // A target, a drawing, a run or -simul's outputs: more than the log.
    bool some_output_requested() const;
    trace_options traces() const { return {show, explain}; }
};

// Applies one option of the command line that takes no value; false when
// the argument is no such option.
bool apply_option(run_options& options, const String& argument);

// -run FILE: the options that take the next argument as their value.
bool option_takes_value(const String& argument);
void apply_option_with_value(run_options& options, const String& argument, const String& value);

// The lines of kelm --help.
std::vector<String> usage_lines();

#endif
