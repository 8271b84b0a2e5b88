// Differential test of the two engines on whole runs: every example chart,
// a few generated scaling charts and the charts of the assertion tests,
// compiled by kelm (fast engine) and by
// kelm_literal (literal engine) with every target, at every optimisation
// level, in both modes, with and without -explain -intern; every file written
// and both standard streams must be the same byte for byte (CPU time and the
// memory addresses of the equation dumps masked: they change from run to run).
#include "compil/equational_reference.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace kelm_test;

namespace {

// Runs one program on chart.gt in dir; returns the masked content of every
// file of dir, and of the standard streams, as one text.
std::string run_and_collect(const std::string& exe, const scratch_dir& dir, const std::string& chart_text,
                            const std::string& options)
{
    for (const std::string& f : list_files(dir.path()))
        std::remove(dir.file(f).c_str());
    write_file(dir.file("chart.gt"), chart_text);
    const std::string command = "cd '" + dir.path() + "' && DISPLAY= '" + exe + "' chart.gt " + options +
                                " > stdout.txt 2> stderr.txt; echo $? > status.txt";
    if (std::system(command.c_str()) != 0)
        return "cannot run " + exe;
    std::string all;
    for (const std::string& f : list_files(dir.path()))
        all += "==== " + f + "\n" + mask_cpu_time(read_file(dir.file(f)));
    static const std::regex address("0x[0-9a-f]+");
    all = std::regex_replace(all, address, "0x?");
    return all;
}

std::vector<std::string> charts()
{
    std::vector<std::string> paths;
    for (const char* name : {"door", "lift", "press"})
        paths.push_back(source_path(std::string("examples/") + name + ".gt"));
    for (const std::string& f : list_files(source_path("tests/golden/driver")))
        if (f.size() > 3 && f.compare(f.size() - 3, 3, ".gt") == 0)
            paths.push_back(source_path("tests/golden/driver/" + f));
    for (const std::string& f : list_files(source_path("tests/perf/charts")))
        paths.push_back(source_path("tests/perf/charts/" + f));
    // Charts whose failing cases the assertions forbid, in whole or in part.
    for (const std::string& f : list_files(source_path("tests/compil/charts")))
        paths.push_back(source_path("tests/compil/charts/" + f));
    return paths;
}

} // namespace

TEST(EngineDifferential, EveryChartEveryTargetEveryLevelBothModes)
{
    const std::string targets = "-sc -tev -lustre -esterel -blif -vm -vhdl -c -ino -doc -verilog";
    scratch_dir literal_dir, fast_dir;
    for (const std::string& chart : charts()) {
        const std::string text = read_file(chart);
        for (const char* mode : {"", "-equational"})
            for (const char* level : {"-O0", "-O1", "-O2"})
                for (const char* trace : {"", "-explain -intern"}) {
                    const std::string options = targets + " " + mode + " " + level + " " + trace;
                    const std::string literal = run_and_collect(KELM_LITERAL_EXE, literal_dir, text, options);
                    const std::string fast = run_and_collect(KELM_EXE, fast_dir, text, options);
                    ASSERT_NE(literal.find("chart.log"), std::string::npos) << chart;
                    EXPECT_EQ(literal, fast) << chart << " " << options;
                }
    }
}

// Random small charts (guarded transitions, events, assertions, both action
// kinds) through the reachable mode of both engines: the fast stability search
// and the folded exploration must find the same situations, evolutions,
// conflicts and cycles as the literal ones. KELM_DIFFERENTIAL_CHARTS sets how
// many (40 by default).
TEST(EngineDifferential, RandomChartsReachableMode)
{
    const char* wanted = std::getenv("KELM_DIFFERENTIAL_CHARTS");
    const unsigned count = wanted && *wanted ? static_cast<unsigned>(std::atoi(wanted)) : 40u;
    scratch_dir literal_dir, fast_dir;
    for (unsigned seed = 1; seed <= count; ++seed) {
        const std::string text = eq_reference::random_chart(seed);
        for (const char* options : {"-sc -c -intern", "-sc -c -intern -explain -O2"}) {
            const std::string literal = run_and_collect(KELM_LITERAL_EXE, literal_dir, text, options);
            const std::string fast = run_and_collect(KELM_EXE, fast_dir, text, options);
            ASSERT_NE(literal.find("chart.log"), std::string::npos) << seed;
            EXPECT_EQ(literal, fast) << "seed " << seed << " " << options;
        }
    }
}
