// Valid but extreme charts: each compiles or ends with a clear message, in
// bounded memory. The .gt grammar is left-recursive, so long sections never
// deepen its stack; the expression grammar nests brackets and negations on
// its stack, whose bound of 10000 states ends a parse with "memory exhausted".
#include "kelm_test_util.h"
#include "fatal_error_util.h"
#include "robustness/limited_run.h"

#include "bddpp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>

using namespace kelm_test;

namespace {

const std::string chart_head = "Name: m\nInput:\n\"a\": bool\n\"b\": bool\nEndInput:\nOutput:\nEndOutput:\nStep:\n";

std::string chart(const std::string& steps, const std::string& transitions, const std::string& links = "")
{
    return chart_head + steps + "EndStep:\nTransition:\n" + transitions + "\nEndTransition:\nLink:\n" + links +
           "EndLinkTable:\nAssertion:\nEndAssertion:\n";
}

// Two steps in a loop, stable for every input; t0 has the receptivity given.
std::string two_step_chart(const std::string& receptivity, const std::string& links = "")
{
    return chart("IS: 0 0 0\nNS: 1 0 100\n",
                 "0 0 50 FR: (0) TO: (1) : \"" + receptivity + "\",\n1 0 150 FR: (1) TO: (0) : \"not a and b\"", links);
}

std::string long_sequence(int steps)
{
    std::ostringstream s;
    std::ostringstream t;
    for (int i = 0; i < steps; ++i) {
        s << (i == 0 ? "IS: " : "NS: ") << i << " 100 " << 100 * i + 50 << "\n";
        t << (i == 0 ? "" : ",\n") << i << " 100 " << 100 * i + 100 << " FR: (" << i << ") TO: ("
          << (i + 1) % steps << ") : \"" << (i % 2 ? "not a" : "a") << "\"";
    }
    return chart(s.str(), t.str());
}

// A divergence whose transition branch is a polyline of the given number of points.
std::string long_polyline_link(int points)
{
    std::string line;
    line.reserve(static_cast<size_t>(points) * 8);
    for (int i = 0; i < points; ++i)
        line += " " + std::to_string(i % 1000) + " " + std::to_string(i / 1000);
    return "BeginLink: Div:\nIdentT: 0 Line:" + line + " EndLine:\nIdentS: 1 Line: 0 0 0 100 EndLine:\nEndLink:\n";
}

std::string repeat(const std::string& text, int n)
{
    std::string out;
    out.reserve(text.size() * n);
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size()))
        ++n;
    return n;
}

void expect_memory_below(const run_result& r, long megabytes, const std::string& label)
{
    if (kelm_is_instrumented())
        return;
    EXPECT_LT(r.peak_rss_kb, megabytes * 1024) << label;
}

} // namespace

// 10^4 steps in one sequence: read, given its BDD form (40004 variables),
// checked and found free of interpreted parallelism in a few seconds. The
// reachable-situation search that follows (10^4 situations to find; with no
// target, no automaton function is built) takes about ten seconds of
// processor time in a release build, in under 200 MB: the processor-time
// limit may stop it, so the test accepts either a finished run or one stopped
// while compiling.
TEST(RobustnessPathological, TenThousandStepsInOneSequence)
{
    scratch_dir dir;
    write_file(dir.file("seq.gt"), long_sequence(10000));
    const run_result r = run_kelm(dir.path(), {"seq"}, 10);
    EXPECT_TRUE(r.status == 0 || r.signal == SIGXCPU) << r.status << " " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("RECHERCHE PAR ETAT ACCESSIBLES demande\n", 0), 0u) << r.err.substr(0, 500);
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
    if (r.status == 0) {
        EXPECT_NE(read_file(dir.file("seq.log")).find("  NB ETAPES : 10000\n"), std::string::npos);
    }
    expect_memory_below(r, 256, "10^4 steps");
}

// A receptivity of 10^5 characters over two inputs compiles; its text is kept whole.
TEST(RobustnessPathological, ReceptivityOfAHundredThousandCharacters)
{
    const std::string receptivity = "a" + repeat(" and b or a", 9091);
    ASSERT_GE(receptivity.size(), 100000u);
    scratch_dir dir;
    write_file(dir.file("r.gt"), two_step_chart(receptivity));
    const run_result r = run_kelm(dir.path(), {"r"}, 20);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 500);
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
    EXPECT_TRUE(read_file(dir.file("r.log")).find("  0 0 \"" + receptivity + "\"   PRE={0}  POST={1}\n") !=
                std::string::npos);
    expect_memory_below(r, 128, "long receptivity");
}

// 10^4 nested brackets, or 10^4 negations, pass the .gt reader (a receptivity
// is one STRING token) and exhaust the expression parser's stack: the run
// stops with the parser's messages and the receptivity message.
TEST(RobustnessPathological, DeepNestingExhaustsTheExpressionStack)
{
    const std::string texts[] = {
        std::string(10000, '(') + "a" + std::string(10000, ')'),
        repeat("not ", 10000) + "a",
        repeat("a and [", 10000) + "b" + std::string(10000, ']'),
    };
    for (const std::string& text : texts) {
        scratch_dir dir;
        write_file(dir.file("n.gt"), two_step_chart(text));
        const run_result r = run_kelm(dir.path(), {"n", "-sc"}, 20);
        EXPECT_EQ(r.status, 1) << text.substr(0, 20);
        EXPECT_TRUE(r.err == "memory exhausted\nPARSING ERROR about expression: \"" + text +
                                 "\"\nERROR: the receptivity :\"" + text +
                                 "\" has an uncorrect syntax!\n  --> break compilation processing ...\n\n")
            << r.err.substr(0, 100);
        EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"n.gt", "n.log"}));
        expect_memory_below(r, 64, text.substr(0, 20));
    }
}

// The bound itself: the parser holds at most 9999 states, one per grammar
// symbol on its stack plus the first. n brackets around a name reach n + 4
// (the first, the priority, the brackets, the expression and the closing
// bracket), so 9995 parse and 9996 do not; n negations of a name reach n + 3;
// each level of "a and [" takes three more and each level of "a or b and (" five.
TEST(RobustnessPathological, ExpressionStackBoundIsExact)
{
    struct Case {
        std::string open;
        std::string close;
        int levels;
        int error;
    } cases[] = {
        {"(", ")", 9995, 0},
        {"(", ")", 9996, 2},
        {"not ", "", 9996, 0},
        {"not ", "", 9997, 2},
        {"a and [", "]", 3331, 0},
        {"a and [", "]", 3332, 2},
        {"a or b and (", ")", 1999, 0},
        {"a or b and (", ")", 2000, 2},
    };
    for (const Case& c : cases) {
        bddpp_manager m;
        m.New_var_last("a");
        m.New_var_last("b");
        const std::string text = repeat(c.open, c.levels) + "a" + repeat(c.close, c.levels);
        int prio = 0;
        int error = -1;
        testing::internal::CaptureStderr();
        const bdd f = m.Parse_expression(text, &prio, &error);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, c.error) << c.open << " x " << c.levels;
        if (c.error == 0) {
            EXPECT_TRUE(messages.empty()) << messages.substr(0, 100);
            EXPECT_NE(f, m.Bdd_zero());
        } else {
            EXPECT_EQ(messages.rfind("memory exhausted\n", 0), 0u) << c.open << " x " << c.levels;
            EXPECT_EQ(f, m.Bdd_zero());
        }
    }
}

// A polyline of 10^6 points is read whole and dumped into the log.
TEST(RobustnessPathological, PolylineOfAMillionPoints)
{
    scratch_dir dir;
    write_file(dir.file("p.gt"), two_step_chart("a", long_polyline_link(1000000)));
    const run_result r = run_kelm(dir.path(), {"p"}, 60);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
    const std::string log = read_file(dir.file("p.log"));
    const size_t first = log.find("from transition: 0 : (0, 0, 1, 0, 2, 0, ");
    ASSERT_NE(first, std::string::npos);
    const std::string branch = log.substr(first, log.find('\n', first) - first);
    EXPECT_EQ(count(branch, ", "), 2000000u - 1) << branch.substr(branch.size() - 40);
    EXPECT_EQ(branch.substr(branch.size() - 9), "999, 999)");
    expect_memory_below(r, 512, "polyline");
}

// A conjunction of n variables, each deeper in the order than the last, leaves
// about n^2/2 intermediate nodes until the next collection. Node_memory counts
// what a manager holds (its nodes, its tables, the supports it keeps, its
// remembered covers); the engine ends the run with its message once that
// passes the limit (2 GiB by default), and not before.
TEST(RobustnessPathological, BddMemoryLimitEndsTheRunWithAMessage)
{
    const int n = 300;
    std::string conjunction = "X0";
    for (int i = 1; i < n; ++i)
        conjunction += " and X" + std::to_string(i);
    auto manager_with_variables = [] {
        std::unique_ptr<bddpp_manager> m(new bddpp_manager());
        for (int i = 0; i < n; ++i)
            m->New_var_last("X" + std::to_string(i));
        return m;
    };
    const std::string exhausted = "^FATAL ERROR: BDD memory exhausted \\([0-9]+ nodes take more than 2 MB\\)!\n"
                                  "  --> break compilation processing \\.\\.\\.\n$";

    std::unique_ptr<bddpp_manager> m = manager_with_variables();
    EXPECT_EQ(m->Node_memory_limit(), size_t(2) << 30);
    EXPECT_EQ(m->Memory_use().nodes, size_t(n));
    EXPECT_EQ(m->Node_memory(), m->Memory_use().total());
    int prio = 0;
    int error = 0;
    size_t peak = 0;
    {
        const bdd all = m->Parse_expression(conjunction, &prio, &error);
        EXPECT_EQ(error, 0);
        const bdd_memory_use use = m->Memory_use();
        peak = m->Node_memory();
        EXPECT_EQ(peak, use.total());
        EXPECT_GT(use.nodes, size_t(n) * n / 2);
        EXPECT_EQ(use.node_bytes, (use.nodes + 1) * sizeof(bdd_node));
        // A few dozen bytes a node, tables included.
        EXPECT_LT(use.total(), use.nodes * 100);
        // A support asked for is counted while it is kept.
        EXPECT_EQ(m->set_of_id_depend_on(all).size(), size_t(n));
        EXPECT_GE(m->Memory_use().support_bytes, use.support_bytes + n * sizeof(long));
        m->Bdd_gc();
        // The variables and the n - 1 other nodes of the result stay.
        EXPECT_EQ(m->Memory_use().nodes, size_t(2 * n - 1));
    }
    m->Bdd_gc();
    EXPECT_EQ(m->Memory_use().nodes, size_t(n));

    // A limit of exactly what the computation holds at its end lets it
    // finish; one byte less stops it at its last node.
    {
        std::unique_ptr<bddpp_manager> fitting = manager_with_variables();
        fitting->Set_node_memory_limit(peak);
        const bdd all = fitting->Parse_expression(conjunction, &prio, &error);
        EXPECT_EQ(fitting->Node_memory(), peak);
        EXPECT_EQ(fitting->Bdd_total_size(), m->Bdd_total_size());
    }
    kelm_test::expect_fatal([&] {
            std::unique_ptr<bddpp_manager> small = manager_with_variables();
            small->Set_node_memory_limit(peak - 1);
            small->Parse_expression(conjunction, &prio, &error);
        },
        "^FATAL ERROR: BDD memory exhausted \\([0-9]+ nodes take more than [0-9]+ MB\\)!\n");
    kelm_test::expect_fatal([&] {
            std::unique_ptr<bddpp_manager> small = manager_with_variables();
            small->Set_node_memory_limit(size_t(2) << 20);
            small->Parse_expression(conjunction, &prio, &error);
        },
        exhausted);
}
