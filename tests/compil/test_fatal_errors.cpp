// A fatal condition deep in the compilation throws the kelm_error that ends
// the run: the search, the exploration, the automaton and the managers
// between it and the driver unwind without a message of their own and
// without a fault, and the chart is destroyed afterwards as usual.
#include "compil_test_charts.h"
#include "fatal_error_util.h"
#include "kelm_compil_reachable.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace compil_test;

namespace {

class FatalErrors : public under_each_engine {
};

} // namespace

TEST_P(FatalErrors, UnwindFromTheSearchAndFromTheEngine)
{
    const std::string inputs = "\"a\": bool\n\"b\": bool";
    const std::string steps = "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 200";
    const std::string chain = "7 0 50 FR: (0) TO: (1) : \"a\",\n8 0 150 FR: (1) TO: (2) : \"b\"";
    struct Case {
        const char* what;
        std::string chart;
        // The chart's manager may hold no node more than it holds when the
        // compilation starts: its next node ends the run.
        bool memory_limit;
        kelm_error::channel channel;
        std::string pattern;
    } cases[] = {
        {"memory limit in the search", gt(inputs, "", steps, chain), true, kelm_error::channel::standard_error,
         "^FATAL ERROR: BDD memory exhausted \\([0-9]+ nodes take more than 0 MB\\)!\n"
         "  --> break compilation processing \\.\\.\\.\n$"},
        {"instability cycle", gt(inputs, "", steps, "7 0 50 FR: (0) TO: (1) : \"a\",\n8 0 150 FR: (1) TO: (0) : \"b\""),
         false, kelm_error::channel::message_box,
         "^INSTABILITY CYCLE including the transitions set: \\{t7\\}\n\n  --> break compilation processing "
         "\\.\\.\\.\n\n  where: situation \\{X1\\}, inputs a=1 b=1: t7, then t8 with t7 again\n$"},
        {"undeterminism", gt(inputs, "", steps, "7 0 50 FR: (0) TO: (1) : \"RE2 or a\""), false,
         kelm_error::channel::message_box,
         "^UNDETERMINISM OR CAUSALITY VIOLATION ! about the transitions set:\\{t7\\}\n\n  --> break compilation "
         "processing \\.\\.\\.\n\n  where: situation \\{X1\\}, inputs a=0: t7 stays undecided\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<tpen_BDD_fichier> chart = bdd_form(c.chart);
        ASSERT_TRUE(chart);
        if (c.memory_limit)
            chart->man()->Set_node_memory_limit(chart->man()->Node_memory());
        std::ostringstream log;
        testing::internal::CaptureStderr();
        kelm_test::expect_fatal([&] { genere_FBA_symbolique(*chart, log); }, c.pattern, c.channel);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        chart.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FatalErrors, testing::Values(bdd_engine::literal, bdd_engine::fast), engine_name);
