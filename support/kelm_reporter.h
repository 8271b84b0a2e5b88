// The one way the layers below the driver write to standard error. A fatal
// condition goes through kelm_error instead; a verdict that a stage returns is
// reported by the driver itself.
#ifndef KELM_REPORTER_H
#define KELM_REPORTER_H

#include "Stringpp.h"

#include <functional>

using warning_sink = std::function<void(const String&)>;

// A warning for the user. Without a sink: the text, a line end, written to
// standard error and flushed.
void report_warning(const String& text);

// The sink receives every later warning in place of standard error (the driver
// shows it in the message box and writes it to standard error itself); an
// empty function restores standard error. Returns the sink it replaces.
warning_sink set_warning_sink(warning_sink sink);

// A line of the run's own progress (the mode asked for, a stage's notice):
// no warning and no error. Written as report_diagnostic writes, unless the
// driver has silenced notices.
void report_notice(const String& text);

// Whether notices are written (true at the start); returns the former value.
bool set_notices_written(bool written);

// A message of the engine itself (a misuse of an internal call, a message of
// a parser, of the BDD engine): the text, a line end, on standard error and
// flushed; never shown to the user in a window. Written through std::cerr as
// it is at the time of the call, so a caller that swaps its buffer captures it.
// A message of several lines holds its inner line ends.
void report_diagnostic(const String& text);

#endif
