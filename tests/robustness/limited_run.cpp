#include "limited_run.h"

#include "kelm_test_util.h"

namespace kelm_test {

limited_result run_kelm_limited(const std::string& dir, const std::vector<std::string>& args, int cpu_seconds)
{
    const run_result run = run_kelm(dir, args, cpu_seconds);
    limited_result r;
    r.status = run.signal ? -1 : run.status;
    r.signal = run.signal;
    r.peak_rss_kb = run.peak_rss_kb;
    r.out = run.out;
    r.err = run.err;
    return r;
}

bool kelm_is_instrumented()
{
    return std::string(kelm_program()) != KELM_EXE;
}

} // namespace kelm_test
