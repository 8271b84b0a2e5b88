// The two mode flags that compilation stages read directly: progress lines on
// standard output (-show) and traces in the log (-explain). The driver sets them.
#ifndef KELM_TRACE_MODES_H
#define KELM_TRACE_MODES_H

extern int show_mode;
extern int explain_mode;

#endif
