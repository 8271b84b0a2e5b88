/*
 * Tells whether the tests drive a kelm other than the built one.
 */
#include "limited_run.h"

#include "kelm_test_util.h"

namespace kelm_test {

bool kelm_is_instrumented()
{
    return std::string(kelm_program()) != KELM_EXE;
}

} // namespace kelm_test
