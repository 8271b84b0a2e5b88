// What the robustness tests need beyond run_kelm.
#ifndef KELM_LIMITED_RUN_H
#define KELM_LIMITED_RUN_H

namespace kelm_test {

// True when the tests drive an instrumented kelm, whose memory use says
// nothing about the program's own.
bool kelm_is_instrumented();

} // namespace kelm_test

#endif
