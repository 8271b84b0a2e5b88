// Running kelm under a processor-time limit and measuring its peak memory,
// for the inputs whose cost is the point of the test.
#ifndef KELM_LIMITED_RUN_H
#define KELM_LIMITED_RUN_H

#include <string>
#include <vector>

namespace kelm_test {

struct limited_result {
    // Exit status, or -1 when a signal ended the process.
    int status = -1;
    // The signal that ended the process, 0 when it exited.
    int signal = 0;
    long peak_rss_kb = 0;
    std::string out;
    std::string err;
};

// Runs kelm like run_kelm, stopped by SIGXCPU after cpu_seconds of processor time.
limited_result run_kelm_limited(const std::string& dir, const std::vector<std::string>& args, int cpu_seconds);

// True when the tests drive an instrumented kelm, whose memory use says
// nothing about the program's own.
bool kelm_is_instrumented();

} // namespace kelm_test

#endif
