// The default mode of kelm end to end: the log and the ".fba" file of small
// charts worked out by hand, the progress lines, the failures of the
// compilation, and the target files against those of automata built by hand.
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace kelm_test;

namespace {

std::string golden(const std::string& file)
{
    return read_file(source_path("tests/golden/driver/" + file));
}

// A chart with input a (bool), outputs lamp (bool) and beep (event), steps 1
// (initial) and 2, and the given actions and transitions.
std::string chart(const std::string& actions_1, const std::string& actions_2, const std::string& transitions)
{
    return "Name: m\nInput:\n\"a\": bool\nEndInput:\nOutput:\n\"lamp\": bool\n\"beep\": event\nEndOutput:\nStep:\n"
           "IS: 1 0 0\n" + actions_1 + "NS: 2 0 100\n" + actions_2 + "NS: 3 0 200\nEndStep:\nTransition:\n" +
           transitions + "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\nEndAssertion:\n";
}

const std::string heading = "\nEFFECTIVE COMPILATION\n\n";

} // namespace

// s to u on a; no input (-O1, with the clean-up lines); two initial steps
// and no output; a continuous action under a condition and an impulse action.
TEST(ReachableMode, LogAndAutomatonDumpWorkedOutByHand)
{
    struct Case {
        std::string name;
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        {"sau", {}, ""},
        {"noin", {"-O1"}, "bddpp_manager::Bdd_var_reorder(void) A FAIRE\n"},
        {"twoinit", {}, ""},
        {"act", {}, ""},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file(c.name + ".gt"), golden(c.name + ".gt"));
        std::vector<std::string> args = {c.name, "-explain", "-intern"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        run_result r = run_kelm(dir.path(), args);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, "RECHERCHE PAR ETAT ACCESSIBLES demande\n" + c.err) << c.name;
        EXPECT_EQ(mask_cpu_time(read_file(dir.file(c.name + ".log"))), golden(c.name + ".log")) << c.name;
        EXPECT_EQ(read_file(dir.file(c.name + ".fba")), golden(c.name + ".fba")) << c.name;
    }
}

TEST(ReachableMode, WithoutExplainTheLogHoldsOnlyTheHeading)
{
    scratch_dir dir;
    write_file(dir.file("sau.gt"), golden("sau.gt"));
    run_result r = run_kelm(dir.path(), {"sau", "-intern"});
    EXPECT_EQ(r.status, 0);
    const std::string log = mask_cpu_time(read_file(dir.file("sau.log")));
    const std::string tail = "LIENS GRAPHIQUES 0\n" + heading + "\nCPU computing time: <t> secondes\n";
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    EXPECT_EQ(read_file(dir.file("sau.fba")), golden("sau.fba"));
}

TEST(ReachableMode, ProgressCountersAreRewrittenInPlace)
{
    scratch_dir dir;
    write_file(dir.file("sau.gt"), golden("sau.gt"));
    run_result r = run_kelm(dir.path(), {"sau", "-show", "-O1", "-intern"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "PARSING\nPARSING OK\nCOMPILATION BY REACHABLE SITUATIONS\n"
                     "FINDING STATES: 1  REMAIN STATES: 1   \rFINDING STATES: 2  REMAIN STATES: 1   \r"
                     "FINDING SITUATIONS: 2  REMAIN SITUATIONS: 0   \r\n"
                     "RE-ENUMERATION of BDD variables\nGENERATION\n");
}

// A failed search ends the run: its lines close the log, its message goes to
// standard error, each followed by the line that locates the fault, and no
// target file is written.
TEST(ReachableMode, InstabilityAndUndeterminismStopTheRun)
{
    const std::string assertion_loop = read_file(source_path("tests/compil/charts/equational_assertion_loop.gt"));
    const std::string log_head = "LIENS GRAPHIQUES 0\n" + heading;
    struct Case {
        std::string chart;
        std::string log_tail;
        std::string message;
        std::string where;
    } cases[] = {
        // From step 1 (index 0) under a: t1 enters 2, t2 enters 1 again, where
        // t1 fires again in the same reaction.
        {chart("", "", "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (0) : \"1\""),
         log_head + "CYCLE linked to : \n{0}\n soit {t1}\n",
         "INSTABILITY CYCLE including the transitions set: {t1}\n\n  --> break compilation processing ...\n",
         "  where: situation {X1}, inputs a=1: t1, then t2 with t1 again\n"},
        // Under a, t8 cannot be decided, and t7 waits for the deactivation of
        // the step it enters, which t8 decides.
        {chart("", "", "7 0 50 FR: (0) TO: (1) : \"a\",\n8 0 150 FR: (1) TO: (2) : \"not FE2\""),
         log_head + "UNDETERMINISM OR CAUSALITY VIOLATION !\nabout : {0,1}\n soit {t7,t8}\n",
         "UNDETERMINISM OR CAUSALITY VIOLATION ! about the transitions set:{t7,t8}\n\n"
         "  --> break compilation processing ...\n",
         "  where: situation {X1}, inputs a=1: {t7,t8} stay undecided\n"},
        // t7 fires; under a, t9 waits for the activation of the step it
        // enters itself, and t8 for the deactivation of the step it enters,
        // which t9 decides.
        {chart("", "", "7 0 50 FR: (0) TO: (1) : \"1\",\n8 0 150 FR: (1) TO: (2) : \"a\",\n"
                       "9 0 250 FR: (2) TO: (0) : \"RE1\""),
         log_head + "UNDETERMINISM OR CAUSALITY VIOLATION !\nabout : {1,2}\n soit {t8,t9}\n",
         "UNDETERMINISM OR CAUSALITY VIOLATION ! about the transitions set:{t8,t9}\n\n"
         "  --> break compilation processing ...\n",
         "  where: situation {X1}, inputs a=1: t7, then {t8,t9} stay undecided\n"},
        // The assertion forbids a and c together, not the loop through the
        // right branch, where step 3 stays active: refused on allowed inputs.
        {assertion_loop, "CYCLE linked to : \n{2}\n soit {t2}\n",
         "INSTABILITY CYCLE including the transitions set: {t2}\n\n  --> break compilation processing ...\n",
         "  where: situation {X2,X3}, inputs start=1 a=0 b=1 c=1: t2, then t3, then t0 with t2 again\n"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("m.gt"), c.chart);
        run_result r = run_kelm(dir.path(), {"m", "-intern", "-sc"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, "RECHERCHE PAR ETAT ACCESSIBLES demande\n" + c.message + "\n" + c.where);
        const std::string log = read_file(dir.file("m.log"));
        const std::string tail = c.log_tail + c.where;
        ASSERT_GE(log.size(), tail.size()) << log;
        EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
        EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"m.gt", "m.log"}));
    }
}

// A condition naming a variable that the automaton does not have cannot be
// rebuilt in it: the translation names the variable, and the run stops
// rather than drop the action.
TEST(ReachableMode, ConditionsTheAutomatonCannotExpressStopTheRun)
{
    struct Case {
        std::string chart;
        std::string err;
    } cases[] = {
        {chart("Action:\n0 \"N\" : \"a_pre_\"\nEndAction:\n", "", "1 0 50 FR: (0) TO: (1) : \"a\""),
         "variable a_pre_not found in new space\n"
         "ERROR: the condition \"a_pre_\" of the action on \"lamp\" in step \"1\" reads a variable unknown to the "
         "automaton (input_pre_, RE, FE or RTL) ...\n\n  --> break compilation processing ...\n\n"},
        // Read below a: the first variable translated is known.
        {chart("", "Action:\n0 \"N\" : \"a and not RTL2\"\nEndAction:\n", "1 0 50 FR: (0) TO: (1) : \"a\""),
         "variable RTL2not found in new space\n"
         "ERROR: the condition \"a and not RTL2\" of the action on \"lamp\" in step \"2\" reads a variable unknown to "
         "the automaton (input_pre_, RE, FE or RTL) ...\n\n  --> break compilation processing ...\n\n"},
        {chart("", "Action:\n1 \"P\" : \"RE2\"\nEndAction:\n", "1 0 50 FR: (0) TO: (1) : \"a\""),
         "variable RE2not found in new space\n"
         "ERROR: the condition of the impulse output \"beep\" reads a variable unknown to the automaton "
         "(input_pre_, RE, FE or RTL) ...\n\n  --> break compilation processing ...\n\n"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("m.gt"), c.chart);
        run_result r = run_kelm(dir.path(), {"m", "-intern"});
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_EQ(r.err, "RECHERCHE PAR ETAT ACCESSIBLES demande\n" + c.err);
        EXPECT_FALSE(file_exists(dir.file("m.fba")));
    }
}

// Charts whose automata the writers' own tests build by hand: every target
// file of the compiled chart equals the writers' golden file, but for the
// files where the driver has reserved names written differently (door's
// inputs "open" in VHDL and "tick" in Esterel): these have golden files of
// their own, and each renaming is reported once.
TEST(ReachableMode, TargetsEqualThoseOfTheAutomataBuiltByHand)
{
    struct Case {
        std::string chart_path;
        std::string base;
        std::string golden_prefix;
        std::vector<std::string> level_options;
        std::map<std::string, std::string> renamed_goldens;
        std::string warnings;
    } cases[] = {
        {"examples/door.gt",
         "door",
         "door.O0.",
         {"-vhdl"},
         {{"strl", "tests/golden/driver/door.strl"}, {"vhd", "tests/golden/driver/door.vhd"}},
         "WARNING: \"tick\" is a reserved name in Esterel: written \"tick_kw\" in door.strl\n"
         "WARNING: \"open\" is a reserved name in VHDL: written \"open_kw\" in door.vhd\n"},
        {"tests/golden/driver/fba_press.gt", "fba_press", "press.O1.", {"-O1", "-altera"}, {}, ""},
        {"tests/golden/driver/fba_bare.gt", "fba_bare", "bare.O0.", {"-O0", "-vhdl"}, {}, ""},
    };
    const std::vector<std::string> extensions = {"fba", "sc", "lus", "strl", "vm", "ba", "blif",
                                                 "vhd", "ino", "c",   "h",  "doc"};
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file(c.base + ".gt"), read_file(source_path(c.chart_path)));
        std::vector<std::string> args = {c.base, "-sc", "-tev", "-lustre", "-esterel", "-blif", "-vm",
                                         "-intern", "-c", "-ino", "-doc"};
        args.insert(args.end(), c.level_options.begin(), c.level_options.end());
        run_result r = run_kelm(dir.path(), args);
        EXPECT_EQ(r.status, 0) << c.base << "\n" << r.err;
        EXPECT_EQ(r.out, "BLIF_PUT terminated ...\n") << c.base;
        std::string warnings;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("WARNING: ", 0) == 0)
                warnings += line + "\n";
        EXPECT_EQ(warnings, c.warnings) << c.base;
        for (const std::string& extension : extensions) {
            const auto renamed = c.renamed_goldens.find(extension);
            std::string expected = read_file(source_path(renamed != c.renamed_goldens.end()
                                                             ? renamed->second
                                                             : "tests/golden/fba/" + c.golden_prefix + extension));
            std::string written = read_file(dir.file(c.base + "." + extension));
            // The driver appends the CPU time to the documentation.
            if (extension == "doc") {
                expected += "Temps CPU de compilation: <t> secondes\n\n";
                written = mask_cpu_time(written);
            }
            EXPECT_EQ(written, expected) << c.base << "." << extension;
        }
    }
}

// The clean-up lines print the automaton's node count: the nodes created are
// those of the literal algorithms, which free at each collection whatever no
// function of the automaton holds any more (a translated condition kept past
// its evolution would lower these counts).
TEST(ReachableMode, NodeCountsOfTheCleanUpLinesAreThoseOfTheLiteralAlgorithms)
{
    struct Case {
        const char* chart;
        const char* count;
    } cases[] = {
        {"sequence_7", "595"},
        {"parallel_2_3", "5392"},
        {"selective_5", "1359"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("chart.gt"), read_file(source_path(std::string("tests/perf/charts/") + c.chart + ".gt")));
        const run_result r = run_kelm(dir.path(), {"chart.gt", "-O1", "-explain"});
        EXPECT_EQ(r.status, 0) << c.chart;
        const std::string count = std::string(" ") + c.count + " BDD nodes\n";
        const std::string log = read_file(dir.file("chart.log"));
        for (const char* line : {"  before garbage collector:", "  after garbage collector:", "  after scheduling:"})
            EXPECT_NE(log.find(line + count), std::string::npos) << c.chart << ": " << line;
    }
}
