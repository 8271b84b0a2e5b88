// The entry points of the driver.
#ifndef KELM_KELM_H
#define KELM_KELM_H

#include "Stringpp.h"
#include "run_options.h"

extern const char* const kelm_version;

// Base name of a chart argument: everything from the first ".gt" removed.
String chart_base_name(const String& argument);

// Runs the compilation of base + ".gt" with the options, to the end of the
// process; never returns, but throws the kelm_error of a fatal condition,
// which main reports.
[[noreturn]] void run_compilation(const String& base, const run_options& options);

// Writes text and a line end to standard error, then shows it in the
// message box (but in batch mode).
void kelm_report(const String& text, bool batch);
// Ends the run with text: throws the kelm_error that main reports (message
// box, standard error, status 1).
[[noreturn]] void kelm_fail(const String& text);

#endif
