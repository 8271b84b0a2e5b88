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
#include <random>
#include <regex>
#include <sstream>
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
// with and without the traces; and no target at all.
std::vector<std::string> every_option()
{
    const std::string targets = "-sc -tev -lustre -esterel -blif -vm -vhdl -c -ino -doc -verilog";
    std::vector<std::string> all;
    for (const char* mode : {"", "-equational"})
        for (const char* level : {"-O0", "-O1", "-O2"})
            for (const char* trace : {"", "-explain -intern"})
                all.push_back(targets + " " + mode + " " + level + " " + trace);
    // Without a target, nothing reads the automaton's functions.
    all.push_back("");
    all.push_back("-show");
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
                         {"-sc -c -intern", "-sc -c -intern -explain -O2", ""});
}

INSTANTIATE_TEST_SUITE_P(Seeds, EngineDifferentialRandom, testing::Values(1u, 11u, 21u, 31u));

// A random chart of two to four parallel branches forked from the initial
// step, each two to four steps with transitions between its own steps on
// receptivities over shared inputs (transient chains, loops that can cycle),
// joined back to the initial step; now and then a transition from one branch
// into another, or an impulse output. Alternatives out of one step are made
// exclusive with the inputs e and f, the fork and the join with g. The shape whose reactions split into
// independent groups.
std::string random_parallel_chart(unsigned seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % n); };
    const std::vector<std::string> receptivities = {"a", "b", "not a", "not b", "c", "a and not c",
                                                    "b or d", "not d", "d", "a and b", "1"};
    auto receptivity = [&]() {
        // "1" rarely: it makes loops cycle.
        const int k = pick(static_cast<int>(receptivities.size()) * 6);
        return k < static_cast<int>(receptivities.size()) - 1 ? receptivities[k] : receptivities[pick(9)];
    };
    const int branches = 2 + pick(3);
    std::vector<std::vector<int>> steps_of(branches);
    int ns = 1;
    for (auto& b : steps_of)
        for (int k = 2 + pick(3); k > 0; --k)
            b.push_back(ns++);
    struct arc {
        std::string pre, post, r;
        int from;
    };
    std::vector<arc> arcs;
    std::vector<int> alternatives(ns);
    auto add = [&](int from, const std::string& pre, const std::string& post) {
        arcs.push_back({pre, post, receptivity(), from});
        if (from >= 0)
            ++alternatives[from];
    };
    std::string firsts, lasts;
    for (const auto& b : steps_of) {
        firsts += (firsts.empty() ? "" : ",") + std::to_string(b.front());
        lasts += (lasts.empty() ? "" : ",") + std::to_string(b.back());
        for (size_t k = 0; k + 1 < b.size(); ++k) {
            add(b[k], std::to_string(b[k]), std::to_string(b[k + 1]));
            if (pick(5) == 0)
                add(b[k], std::to_string(b[k]), std::to_string(b[pick(static_cast<int>(b.size()))]));
        }
    }
    add(0, "0", firsts);
    add(-1, lasts, "0");
    if (steps_of[0].size() > 1 && pick(4) == 0)
        add(steps_of[0][0], std::to_string(steps_of[0][0]),
            std::to_string(steps_of[1][pick(static_cast<int>(steps_of[1].size()))]));
    const std::vector<std::vector<std::string>> exclusive = {
        {}, {""}, {"e", "not e"}, {"e", "not e and f", "not e and not f"}};
    std::vector<int> used(ns);
    const bool impulse = pick(6) == 0;
    std::ostringstream g;
    g << "Name: m\nInput:\n\"a\": bool\n\"b\": bool\n\"c\": bool\n\"d\": bool\n\"e\": bool\n\"f\": bool\n\"g\": bool\n"
         "EndInput:\nOutput:\n\"o\": bool\n\"p\": event\nEndOutput:\nStep:\n";
    for (int s = 0; s < ns; ++s) {
        g << (s == 0 ? "IS" : "NS") << ": " << s + 1 << " " << 100 * s << " 0\n";
        if (pick(3) == 0)
            g << "Action:\n" << (impulse && pick(2) ? 1 : 0) << " \"N\" : \"" << (pick(2) ? "1" : "a")
              << "\"\nEndAction:\n";
    }
    g << "EndStep:\nTransition:\n";
    for (size_t t = 0; t < arcs.size(); ++t) {
        const arc& a = arcs[t];
        // The fork on g and the join on not g: a reaction does not go round
        // the whole chart.
        const std::string guard = a.from < 0 ? "not g" : a.from == 0 ? "g" : exclusive[alternatives[a.from]][used[a.from]++];
        const std::string r = guard.empty() ? (a.r == "1" ? "=1" : a.r) : "(" + a.r + ") and " + guard;
        g << (t ? ",\n" : "") << t + 10 << " " << 100 * t << " 50 FR: (" << a.pre << ") TO: (" << a.post
          << ") : \"" << r << "\"";
    }
    g << "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\n\nEndAssertion:\n";
    return g.str();
}

class EngineDifferentialParallel : public testing::TestWithParam<unsigned> {};

TEST_P(EngineDifferentialParallel, ReachableMode)
{
    for (unsigned seed = GetParam(); seed < GetParam() + 25; ++seed)
        expect_same_runs("seed " + std::to_string(seed), random_parallel_chart(seed),
                         {"-sc -c -lustre -intern", "-tev -esterel -vhdl -blif", ""});
}

INSTANTIATE_TEST_SUITE_P(Seeds, EngineDifferentialParallel, testing::Values(1u, 26u, 51u, 76u));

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
