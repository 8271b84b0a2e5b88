// Differential test of the two engines on whole runs: every example chart,
// a few generated scaling charts and the charts of the assertion tests, each
// its own test case, compiled by kelm (fast engine) and by
// kelm_literal (literal engine) with every target, at every optimisation
// level, in both modes, with and without -explain -intern; every file written
// and both standard streams must be the same byte for byte (CPU time and the
// memory addresses of the equation dumps masked: they change from run to run;
// the node array sizes of the equational C, Arduino and VHDL files masked,
// once checked against the nodes each file uses).
#include "compil/equational_reference.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace kelm_test;

namespace {

// The equational C, Arduino and VHDL files size their node array by the
// nodes they use: one more than the largest node number written (1 when
// none). Checks that, and masks the size for the comparison.
std::string mask_node_array(const std::string& text, const std::string& file)
{
    static const std::regex c_declaration("int ([A-Za-z0-9_]+_def_node)\\[([0-9]+)\\];");
    static const std::regex vhdl_declaration("TYPE array_([A-Za-z0-9_]+) IS ARRAY \\(([0-9]+) downto 0\\)");
    std::smatch declared;
    const bool c = std::regex_search(text, declared, c_declaration);
    if (!c && !std::regex_search(text, declared, vhdl_declaration))
        return text;
    const std::regex use("(^|[^A-Za-z0-9_])" + declared[1].str() + (c ? "\\[([0-9]+)\\]" : "\\(([0-9]+)\\)"));
    long largest = -1;
    const std::string after = declared.suffix();
    for (std::sregex_iterator u(after.begin(), after.end(), use), end; u != end; ++u)
        largest = std::max(largest, std::stol((*u)[2].str()));
    EXPECT_EQ(std::stol(declared[2].str()), std::max(largest + 1, 1L)) << file;
    return declared.prefix().str() + declared[0].str().replace(declared.position(2) - declared.position(0),
                                                               declared.length(2), "<size>") +
           after;
}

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
    const bool equational = options.find("-equational") != std::string::npos;
    std::string all;
    for (const std::string& f : list_files(dir.path())) {
        std::string text = mask_cpu_time(read_file(dir.file(f)));
        if (equational)
            text = mask_node_array(text, f);
        all += "==== " + f + "\n" + text;
    }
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

// The options of a whole comparison: every target, each level, both modes,
// with and without the traces.
std::vector<std::string> every_option()
{
    const std::string targets = "-sc -tev -lustre -esterel -blif -vm -vhdl -c -ino -doc -verilog";
    std::vector<std::string> all;
    for (const char* mode : {"", "-equational"})
        for (const char* level : {"-O0", "-O1", "-O2"})
            for (const char* trace : {"", "-explain -intern"})
                all.push_back(targets + " " + mode + " " + level + " " + trace);
    return all;
}

void expect_same_runs(const std::string& what, const std::string& text, const std::vector<std::string>& options,
                      const std::string& reference = KELM_LITERAL_EXE, const std::string& program = KELM_EXE)
{
    scratch_dir literal_dir, fast_dir;
    for (const std::string& o : options) {
        const std::string literal = run_and_collect(reference, literal_dir, text, o);
        const std::string fast = run_and_collect(program, fast_dir, text, o);
        ASSERT_NE(literal.find("chart.log"), std::string::npos) << what;
        EXPECT_EQ(literal, fast) << what << " " << o;
    }
}

// One test case per chart, named after its file.
class EngineDifferential : public testing::TestWithParam<std::string> {};

std::string chart_test_name(const testing::TestParamInfo<std::string>& info)
{
    std::string path = info.param;
    std::string name = path.substr(path.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    // The folder tells charts of one name apart.
    const std::string folder = path.substr(0, path.rfind('/'));
    name = folder.substr(folder.rfind('/') + 1) + "_" + name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

TEST_P(EngineDifferential, EveryTargetEveryLevelBothModes)
{
    expect_same_runs(GetParam(), read_file(GetParam()), every_option());
}

INSTANTIATE_TEST_SUITE_P(Charts, EngineDifferential, testing::ValuesIn(charts()), chart_test_name);

// Random small charts (guarded transitions, events, assertions, both action
// kinds) through the reachable mode of both engines: the fast stability search
// and the folded exploration must find the same situations, evolutions,
// conflicts and cycles as the literal ones. Ten seeds per test case.
class EngineDifferentialRandom : public testing::TestWithParam<unsigned> {};

TEST_P(EngineDifferentialRandom, ReachableMode)
{
    for (unsigned seed = GetParam(); seed < GetParam() + 10; ++seed)
        expect_same_runs("seed " + std::to_string(seed), eq_reference::random_chart(seed),
                         {"-sc -c -intern", "-sc -c -intern -explain -O2"});
}

INSTANTIATE_TEST_SUITE_P(Seeds, EngineDifferentialRandom, testing::Values(1u, 11u, 21u, 31u));

// The manual run of bench/random_differential.sh: random charts with every
// option of a whole comparison, seeds KELM_DIFFERENTIAL_FIRST to
// KELM_DIFFERENTIAL_LAST: kelm, or the program KELM_DIFFERENTIAL_PROGRAM,
// against kelm_literal, or the program KELM_DIFFERENTIAL_REFERENCE (a kelm
// built from another version).
TEST(EngineDifferentialManual, DISABLED_RandomChartsEveryOption)
{
    auto number = [](const char* name, unsigned otherwise) {
        const char* value = std::getenv(name);
        return value && *value ? static_cast<unsigned>(std::atoi(value)) : otherwise;
    };
    const unsigned first = number("KELM_DIFFERENTIAL_FIRST", 1);
    const unsigned last = number("KELM_DIFFERENTIAL_LAST", 100);
    auto program = [](const char* name, const char* otherwise) {
        const char* value = std::getenv(name);
        return std::string(value && *value ? value : otherwise);
    };
    for (unsigned seed = first; seed <= last; ++seed)
        expect_same_runs("seed " + std::to_string(seed), eq_reference::random_chart(seed), every_option(),
                         program("KELM_DIFFERENTIAL_REFERENCE", KELM_LITERAL_EXE),
                         program("KELM_DIFFERENTIAL_PROGRAM", KELM_EXE));
}
