// Option flags of a run and the entry points of the driver.
#ifndef KELM_KELM_H
#define KELM_KELM_H

#include "Stringpp.h"
#include "trace_modes.h"

// Process-wide option flags, all 0 at start; show_mode and explain_mode are
// declared with the stages that read them (trace_modes.h), batch_mode with
// the message box (formspp.h).
extern int simul_mode;
extern int noarrange_mode;
extern int no_interpreted_parallelism_check_mode;
extern int optimisation_mode;
extern int step_mode;
extern int equ_mode;
extern int sc_mode;
extern int tev_mode;
extern int lustre_mode;
extern int esterel_mode;
extern int blif_mode;
extern int vm_mode;
extern int internal_mode;
extern int c_mode;
extern int ino_mode;
extern int vhdl_mode;
extern int altera_mode;
extern int doc_mode;
extern int verilog_mode;
// -svg, -dot and -run FILE (run_mode is set with the file's name).
extern int svg_mode;
extern int dot_mode;
extern int run_mode;
extern String run_file;

extern const char* const kelm_version;

// Sets every flag to 0.
void reset_mode_flags();

// Base name of a chart argument: everything from the first ".gt" removed.
String chart_base_name(const String& argument);

// Runs the compilation of base + ".gt" with the flags as set, from the
// optimisation-level rule to the end of the process; never returns, but
// throws the kelm_error of a fatal condition, which main reports.
[[noreturn]] void run_compilation(const String& base);

// Shows text in the message box, then writes it and a line end to standard error.
void kelm_report(const String& text);
// Ends the run with text: throws the kelm_error that main reports (message
// box, standard error, status 1).
[[noreturn]] void kelm_fail(const String& text);

#endif
