// The stages of a run around the BDD form of the chart: its parse errors, the
// unknown names, the interpreted-parallelism check and its options.
#include "kelm_test_util.h"

#include <gtest/gtest.h>

using namespace kelm_test;

namespace {

// A chart with inputs a and b, steps 1 (initial) and 2, the given transitions
// (GRAFCET number, upstream, downstream, receptivity) and assertions.
std::string chart(const std::string& transitions, const std::string& assertions = "", const char* first = "IS")
{
    // The steps sit in Step: as "<first>: 1 0 0" and "NS: 2 0 100", so first = "NS" gives a chart
    // with no initial step. Transitions and assertions are pasted in as given, so callers join
    // several of them with ",\n" themselves.
    return std::string("Name: m\nInput:\n\"a\": bool\n\"b\": bool\nEndInput:\nOutput:\nEndOutput:\nStep:\n") + first +
           ": 1 0 0\nNS: 2 0 100\nEndStep:\nTransition:\n" + transitions +
           "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\n" + assertions + "\nEndAssertion:\n";
}

bool ends_with(const std::string& text, const std::string& tail)
{
    // Compares the last tail.size() characters of text. The size check comes first so that the
    // subtraction cannot wrap when text is shorter than tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Transition 3 goes from step 0 to step 1 on input a. It is a well-formed receptivity that other
// cases pair with a faulty transition or assertion.
const std::string good_transition = "3 0 50 FR: (0) TO: (1) : \"a\"";

} // namespace

TEST(BddFormStage, TextsThatDoNotParseStopTheRunBeforeTheChecks)
{
    // In "a:b or" and "not:b" the text on each side of ':' is checked on its own, and the message
    // quotes only the side that fails. When both a receptivity and an assertion are bad, the
    // receptivity's message is the one expected.
    struct Case {
        std::string chart;
        std::string message;
    } cases[] = {
        {chart("3 0 50 FR: (0) TO: (1) : \"a and\""), "ERROR: the receptivity :\"a and\" has an uncorrect syntax!"},
        {chart("3 0 50 FR: (0) TO: (1) : \"a/b\""), "ERROR: the receptivity :\"a/b\" has an uncorrect syntax!"},
        {chart("3 0 50 FR: (0) TO: (1) : \"(a\""), "ERROR: the receptivity :\"(a\" has an uncorrect syntax!"},
        {chart("3 0 50 FR: (0) TO: (1) : \"a:b or\""), "ERROR: the receptivity :\"b or\" has an uncorrect syntax!"},
        {chart("3 0 50 FR: (0) TO: (1) : \"not:b\""), "ERROR: the receptivity :\"not\" has an uncorrect syntax!"},
        {chart(good_transition + ",\n4 0 150 FR: (1) TO: (0) : \"or\""),
         "ERROR: the receptivity :\"or\" has an uncorrect syntax!"},
        {chart(good_transition, "\"a\",\n\"a or or b\""),
         "ERROR: the assertion :\"a or or b\" has an uncorrect syntax!"},
        {chart("3 0 50 FR: (0) TO: (1) : \"a and\"", "\"a or or b\""),
         "ERROR: the receptivity :\"a and\" has an uncorrect syntax!"},
        // Reported before the check of the initial step.
        {chart("3 0 50 FR: (0) TO: (1) : \"a and\"", "", "NS"),
         "ERROR: the receptivity :\"a and\" has an uncorrect syntax!"},
    };
    // Each case gets a fresh directory, so the file listing at the end sees only that run's chart
    // and log.
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("m.gt"), c.chart);
        run_result r = run_kelm(dir.path(), {"m.gt", "-sc"});
        EXPECT_EQ(r.status, 1) << c.message;
        // The syntax message followed by the break notice must be the very end of standard error.
        EXPECT_TRUE(ends_with(r.err, c.message + "\n  --> break compilation processing ...\n\n")) << r.err;
        EXPECT_EQ(r.out, "");
        // A stopped run leaves only the chart and its log: no -sc output is written.
        EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"m.gt", "m.log"}));
    }
}

TEST(BddFormStage, UnknownNamesAreWarnedOnceAndReadAsFalse)
{
    scratch_dir dir;
    write_file(dir.file("m.gt"), chart("3 0 50 FR: (0) TO: (1) : \"a and zz\",\n"
                                       "4 0 150 FR: (1) TO: (0) : \"yy:zz\",\n"
                                       "5 0 250 FR: (1) TO: (0) : \"a and zz\"",
                                       "\"zz or a\""));
    // The receptivities read as 0, 1 (a guard part that is 0 places no
    // requirement) and 0: the divergence from step 2 stays exclusive.
    run_result r = run_kelm(dir.path(), {"m.gt", "-sc"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Transitions 3 and 5 both hold "a and zz", yet that expression is warned only once. The guard
    // "yy:zz" is warned as its two parts, "yy" and "zz", and the final line is the mode line that
    // follows the warnings.
    EXPECT_EQ(r.err, "WARNING: unknown variable \"zz\" in expression \"a and zz\", read as 0\n"
                     "WARNING: unknown variable \"yy\" in expression \"yy\", read as 0\n"
                     "WARNING: unknown variable \"zz\" in expression \"zz\", read as 0\n"
                     "WARNING: unknown variable \"zz\" in expression \"zz or a\", read as 0\n"
                     "RECHERCHE PAR ETAT ACCESSIBLES demande\n");
}

TEST(BddFormStage, InterpretedParallelismAndItsOptions)
{
    // Transitions 3 and 7 both leave step 0 on a, and 7 only adds the guard b, so when a and b are
    // both true the two can fire together.
    const std::string conflicting = chart("3 0 50 FR: (0) TO: (1) : \"a\",\n7 100 50 FR: (0) TO: (1) : \"a:b\"");
    const std::string failure = "ERROR: \ninterpreted parallelism between t3 (a) and t7 (a:b) !\n\n"
                                "   --> break compilation processing ...\n";
    // The last case adds the assertion "not a or not b", which rules out a and b being true
    // together, so the same pair passes the check. -step keeps the check, while -noipcheck turns
    // it off.
    struct Case {
        std::string chart;
        std::vector<std::string> options;
        int status;
        std::string err;
    } cases[] = {
        {conflicting, {}, 1, failure},
        {conflicting, {"-step"}, 1, failure},
        {conflicting, {"-noipcheck"}, 0, "RECHERCHE PAR ETAT ACCESSIBLES demande\n"},
        {conflicting, {"-equational", "-noipcheck"}, 0,
         "EQU_MODE demande\nSC generation is incompatible with the equationnal compilation mode\n"},
        {chart("3 0 50 FR: (0) TO: (1) : \"a\",\n7 100 50 FR: (0) TO: (1) : \"a:b\"", "\"not a or not b\""), {}, 0,
         "RECHERCHE PAR ETAT ACCESSIBLES demande\n"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("m.gt"), c.chart);
        std::vector<std::string> args = {"m.gt", "-sc"};
        // Options come after the fixed "m.gt -sc", so every case also asks for the -sc target.
        args.insert(args.end(), c.options.begin(), c.options.end());
        run_result r = run_kelm(dir.path(), args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(BddFormStage, ParallelismIsCheckedAfterTheChartChecks)
{
    scratch_dir dir;
    // Transitions on a and b from step 0 could fire together, yet the only error reported is the
    // missing initial step: the chart checks end the run before parallelism is looked at.
    write_file(dir.file("m.gt"), chart("3 0 50 FR: (0) TO: (1) : \"a\",\n7 100 50 FR: (0) TO: (1) : \"b\"", "", "NS"));
    run_result r = run_kelm(dir.path(), {"m.gt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR: No initial step found !!!\n    --> break compilation processing ...\n");
}
