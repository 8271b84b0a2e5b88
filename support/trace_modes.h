// What a run traces: progress lines on standard output (-show) and traces in
// the log (-explain). The driver fills it from the options and passes it to
// the stages that trace.
#ifndef KELM_TRACE_MODES_H
#define KELM_TRACE_MODES_H

struct trace_options {
    bool show = false;
    bool explain = false;
};

#endif
