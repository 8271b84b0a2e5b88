// The command line of kelm, run as a process in a scratch folder.
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

using namespace kelm_test;

namespace {

// The chart is read once for the whole file; each test then writes its own copy into a fresh
// scratch folder, so no run can see files left by another.
const std::string door_chart = read_file(source_path("examples/door.gt"));

// Lists every file in the folder, the chart included. The expected vectors below are written in
// name order, so these comparisons rely on the order that list_files returns.
std::vector<std::string> user_files(const scratch_dir& dir)
{
    return list_files(dir.path());
}

} // namespace

// -h must match the golden help text byte for byte, say nothing on standard error and create no
// file, not even a log.
TEST(CommandLine, HelpIsWrittenLineForLine)
{
    scratch_dir dir;
    run_result r = run_kelm(dir.path(), {"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, read_file(source_path("tests/golden/driver/help.txt")));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(user_files(dir).empty());
}

// The whole line is compared, so any change to one of the three version numbers must be made here
// too.
TEST(CommandLine, VersionLine)
{
    scratch_dir dir;
    run_result r = run_kelm(dir.path(), {"-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "kelm : compilateur grafcet vers sc. version 5.5.6, Bddexpression version 25.3, BDD version 4.8\n");
    EXPECT_EQ(r.err, "");
}

// Each case puts a chart name first, so the run reaches option parsing. It must then stop with
// status 1 before any compilation: only door.gt stays and no log appears. -h and -v are taken only
// as the first argument and are unknown after a chart. -SC shows that options are case sensitive.
// In the last case the word after -explain is parsed as an option, and the missing chart is never
// looked up.
TEST(CommandLine, UnknownOptionStopsBeforeAnyFile)
{
    struct Case {
        std::vector<std::string> args;
        std::string bad;
    } cases[] = {
        {{"door.gt", "-sc", "-x"}, "-x"},
        {{"door", "-h"}, "-h"},
        {{"door", "-v"}, "-v"},
        {{"door", "-SC"}, "-SC"},
        {{"door", "-O3"}, "-O3"},
        {{"missing", "-explain", "sc"}, "sc"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("door.gt"), door_chart);
        run_result r = run_kelm(dir.path(), c.args);
        EXPECT_EQ(r.status, 1) << c.bad;
        EXPECT_EQ(r.out, "") << c.bad;
        // The message has two lines, French then English, and ends with an empty line.
        EXPECT_EQ(r.err, "`" + c.bad + "' option inconnue: tapez kelm -h pour en connaitre la liste\n" +
                             "kelm: unknown option \"" + c.bad + "\": kelm --help lists the options\n\n");
        EXPECT_EQ(user_files(dir), std::vector<std::string>{"door.gt"}) << c.bad;
    }
}

// An option typed where the chart goes: the French message of the case, a
// line saying the chart comes first, status 1, and no file at all; a chart
// whose name looks like an option is still a chart.
TEST(CommandLine, OptionInTheChartsPlaceWritesNoFile)
{
    // A first argument starting with "-" is still tried as a chart: "-c" becomes "-c.gt", which is
    // not found, and the hint line follows the not-found message.
    const std::string missing = "file -c.gt not found !\n    --> break compilation processing ...\n";
    const std::string first = "kelm: \"-c\" is an option: the chart comes first (kelm CHART -c ...)\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-c"}, missing + first},
        {{"-c", "-vhdl"}, missing + first},
        {{"-c", "door"},
         "`door' option inconnue: tapez kelm -h pour en connaitre la liste\n"
         "kelm: unknown option \"door\": kelm --help lists the options\n" +
             first + "\n"},
        {{"-run", "door"},
         "`door' option inconnue: tapez kelm -h pour en connaitre la liste\n"
         "kelm: unknown option \"door\": kelm --help lists the options\n"
         "kelm: \"-run\" is an option: the chart comes first (kelm CHART -run ...)\n\n"},
    };
    // Unlike MissingChartLeavesAnEmptyLog, these runs create no log. In "-c door", door is
    // reported as an unknown option before the hint, and the error then ends with an empty line.
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("door.gt"), door_chart);
        run_result r = run_kelm(dir.path(), c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(user_files(dir), std::vector<std::string>{"door.gt"}) << c.args[0];
    }
    // A chart named like an option compiles.
    scratch_dir dir;
    // The folder really holds "-sc.gt", so the first argument is the chart and -c is the target,
    // giving the .c, .h and .log files named after it.
    write_file(dir.file("-sc.gt"), door_chart);
    run_result r = run_kelm(dir.path(), {"-sc", "-c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(user_files(dir), (std::vector<std::string>{"-sc.c", "-sc.gt", "-sc.h", "-sc.log"}));
}

// A chart that does not exist still creates the log under its base name, left empty, with status
// 1. For "a.gt.b" the base is "a", so the message names a.gt and the log is a.log.
TEST(CommandLine, MissingChartLeavesAnEmptyLog)
{
    struct Case {
        std::string argument;
        std::string base;
    } cases[] = {{"chart", "chart"}, {"chart.gt", "chart"}, {"a.gt.b", "a"}};
    // No chart is written into the folder here, so every case reaches the not-found path.
    for (const Case& c : cases) {
        scratch_dir dir;
        run_result r = run_kelm(dir.path(), {c.argument, "-sc"});
        EXPECT_EQ(r.status, 1) << c.argument;
        EXPECT_EQ(r.err, "file " + c.base + ".gt not found !\n    --> break compilation processing ...\n");
        EXPECT_EQ(user_files(dir), std::vector<std::string>{c.base + ".log"}) << c.argument;
        EXPECT_EQ(read_file(dir.file(c.base + ".log")), "");
    }
}

// The base name ends at the first ".gt", and ".gt" is appended when absent. "door" reads door.gt,
// and "a.gt.b" reads a.gt and writes a.log. No target is given, so the log is the only file
// written.
TEST(CommandLine, BaseNameCutsAtTheFirstGt)
{
    struct Case {
        std::string argument;
        std::string chart;
        std::string log;
    } cases[] = {
        {"door", "door.gt", "door.log"},
        {"door.gt", "door.gt", "door.log"},
        {"a.gt.b", "a.gt", "a.log"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file(c.chart), door_chart);
        run_result r = run_kelm(dir.path(), {c.argument});
        EXPECT_EQ(r.status, 0) << c.argument << "\n" << r.err;
        EXPECT_EQ(user_files(dir), (std::vector<std::string>{c.chart, c.log})) << c.argument;
    }
}

// Without a target the run still succeeds, warns on standard error and writes the log.
TEST(CommandLine, RunWithoutTargetsWritesOnlyTheLog)
{
    scratch_dir dir;
    write_file(dir.file("door.gt"), door_chart);
    run_result r = run_kelm(dir.path(), {"door.gt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Warning: no outputs required : only generation of .log file ...\n"), std::string::npos);
    EXPECT_EQ(user_files(dir), (std::vector<std::string>{"door.gt", "door.log"}));
    // mask_cpu_time puts <t> in place of the measured seconds, so the last line can be compared
    // exactly.
    std::string log = mask_cpu_time(read_file(dir.file("door.log")));
    const std::string tail = "\nCPU computing time: <t> secondes\n";
    // This guard stops the substr below from reading before the start of a log shorter than the
    // expected tail.
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

// In equational mode the run still ends with status 0. The first line of standard error announces
// the mode. -sc is refused with a message, and -intern writes nothing, so only the log is added.
TEST(CommandLine, EquationalModeRefusesScAndWritesNoDump)
{
    // The SC refusal reaches standard error too: a run without a display
    // would say nothing otherwise.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"door.gt", "-sc", "-equational"},
         "EQU_MODE demande\nSC generation is incompatible with the equationnal compilation mode\n"},
        {{"door.gt", "-intern", "-equational"}, "EQU_MODE demande\n"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("door.gt"), door_chart);
        run_result r = run_kelm(dir.path(), c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(user_files(dir), (std::vector<std::string>{"door.gt", "door.log"}));
    }
}

// -show writes progress on standard output. rfind at position 0 tests that the output starts with
// the parsing lines.
TEST(CommandLine, ProgressLinesUnderShow)
{
    scratch_dir dir;
    write_file(dir.file("door.gt"), door_chart);
    run_result r = run_kelm(dir.path(), {"door", "-show", "-doc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("PARSING\nPARSING OK\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("GENERATION\n"), std::string::npos);
}

// The .doc file ends with its French CPU time line followed by an empty line.
TEST(CommandLine, DocumentationEndsWithTheCpuTime)
{
    scratch_dir dir;
    write_file(dir.file("door.gt"), door_chart);
    run_result r = run_kelm(dir.path(), {"door", "-doc"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string doc = mask_cpu_time(read_file(dir.file("door.doc")));
    const std::string tail = "Temps CPU de compilation: <t> secondes\n\n";
    ASSERT_GE(doc.size(), tail.size());
    EXPECT_EQ(doc.substr(doc.size() - tail.size()), tail);
}

// The folder named door.lus blocks only the Lustre target. -tev still writes door.ba and -vm
// writes door.vm, but the run ends with status 1.
TEST(CommandLine, UnwritableTargetIsReportedAndTheOthersAreWritten)
{
    scratch_dir dir;
    write_file(dir.file("door.gt"), door_chart);
    // A folder in place of the file makes its creation fail.
    ASSERT_EQ(system(("mkdir '" + dir.file("door.lus") + "'").c_str()), 0);
    run_result r = run_kelm(dir.path(), {"door", "-lustre", "-tev", "-vm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERROR: cannot write door.lus\n"), std::string::npos) << r.err;
    // The folder is left as it was, and no temporary file stays behind.
    EXPECT_EQ(list_files(dir.path()),
              (std::vector<std::string>{"door.ba", "door.gt", "door.log", "door.lus", "door.vm"}));
    // Opening "/." inside the path succeeds only if door.lus is still a folder.
    EXPECT_TRUE(file_exists(dir.file("door.lus") + "/."));
    // The log is completed with its CPU time line even though one target failed.
    EXPECT_NE(mask_cpu_time(read_file(dir.file("door.log"))).find("CPU computing time: <t> secondes"),
              std::string::npos);
}

// With no argument kelm would open its window; in this test's run there is no display, so it
// refuses with status 1 and writes nothing.
TEST(CommandLine, NoArgumentWithoutDisplayRefusesTheWindow)
{
    scratch_dir dir;
    run_result r = run_kelm(dir.path(), {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kelm: no display available; give a chart name (kelm -h)\n");
    EXPECT_TRUE(user_files(dir).empty());
}

// --help and --version, GNU style: read anywhere (but as the file of -run),
// before any other option, and nothing else is done.
TEST(CommandLine, GnuHelpAndVersion)
{
    // The GNU usage text is a separate golden file from the historical -h help.
    const std::string usage = read_file(source_path("tests/golden/driver/usage.txt"));
    const std::string version = "kelm 5.5.6\nBddexpression version 25.3, BDD version 4.8\n\nWritten by Lomar.\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--help"}, usage},
        {{"--version"}, version},
        {{"door", "-c", "--help"}, usage},
        {{"door", "--version", "-x"}, version},
        {{"door", "-x", "--help"}, usage},
        {{"door", "--version", "--help"}, version},
        {{"-h", "--version"}, read_file(source_path("tests/golden/driver/help.txt"))},
    };
    // --help and --version win over every other option wherever they appear, even after an unknown
    // -x, and the first of the two decides the output. An -h in first place keeps its historical
    // help. In each case nothing is compiled and only door.gt remains.
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("door.gt"), door_chart);
        run_result r = run_kelm(dir.path(), c.args);
        EXPECT_EQ(r.status, 0) << c.args.back();
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(user_files(dir), std::vector<std::string>{"door.gt"});
    }
    // The file of -run is a file, even one named --help.
    scratch_dir dir;
    write_file(dir.file("door.gt"), door_chart);
    // -run takes the next argument as its reactions file, so "--help" is read as a file name. It
    // does not exist, so the run fails with status 1.
    run_result r = run_kelm(dir.path(), {"door", "-run", "--help"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ERROR: cannot read the reactions file \"--help\""), std::string::npos) << r.err;
}

// Every option of the historical help and every option of kelm's own is in
// --help, and every option --help lists is one that kelm takes.
TEST(CommandLine, GnuHelpListsEveryOptionAndOnlyOptions)
{
    // The options are taken from the usage text and checked both ways: every known option must be
    // listed, and every listed option must be accepted.
    const std::string usage = read_file(source_path("tests/golden/driver/usage.txt"));
    std::set<std::string> listed;
    std::istringstream lines(usage);
    // Option lines start with two blanks and a dash; continuation lines for long options start
    // with six blanks and "--".
    for (std::string line; std::getline(lines, line);) {
        // "  -x ..." or "  -O0, -O1, -O2 ...": the options end at two blanks.
        if (line.rfind("  -", 0) != 0 && line.rfind("      --", 0) != 0)
            continue;
        // Only the part of the line up to the first double blank after the dash is kept. For "
        // -O0, -O1, -O2  text" the words are -O0, -O1 and -O2, with their trailing commas removed
        // below.
        std::istringstream words(line.substr(0, line.find("  ", line.find('-'))));
        for (std::string word; words >> word;)
            if (word[0] == '-')
                listed.insert(word.back() == ',' ? word.substr(0, word.size() - 1) : word);
    }
    // These are kelm's own options, which are not in the historical help. The regex below only
    // matches lowercase letters, so -O0, -O1 and -O2 must be named here.
    std::set<std::string> expected = {"-svg", "-dot", "-run", "-verilog", "-batch", "-strict", "-intern",
                                      "-doc", "-O0",  "-O1",  "-O2",      "--help", "--version"};
    const std::string help = read_file(source_path("tests/golden/driver/help.txt"));
    // Every "-word" in help.txt counts as an option that --help must list.
    static const std::regex option("-[a-z]+");
    for (std::sregex_iterator m(help.begin(), help.end(), option), end; m != end; ++m)
        expected.insert(m->str());
    for (const std::string& o : expected)
        EXPECT_TRUE(listed.count(o)) << o << " is not in --help";

    // Each listed option is run alone after the chart. It must succeed and never be called
    // unknown. The four help and version options are skipped because they print and stop.
    for (const std::string& o : listed) {
        if (o == "-h" || o == "-v" || o == "--help" || o == "--version")
            continue;
        scratch_dir dir;
        write_file(dir.file("door.gt"), door_chart);
        // -run needs a readable reactions file, so one is written in every folder.
        write_file(dir.file("r.txt"), "10\n");
        std::vector<std::string> args = {"door", o};
        if (o == "-run")
            args.push_back("r.txt");
        // A run without a target warns, which -strict refuses.
        if (o == "-strict")
            args.push_back("-c");
        run_result r = run_kelm(dir.path(), args);
        EXPECT_EQ(r.status, 0) << o << "\n" << r.err;
        EXPECT_EQ(r.err.find("option inconnue"), std::string::npos) << o;
    }
}

// -quiet: nothing on standard output, only warnings and errors on standard
// error, and the same files as a run without it.
TEST(CommandLine, QuietKeepsWarningsErrorsAndFiles)
{
    // Replacing the 8 characters `: "open"` with `: "opne"` makes the chart use a variable that
    // does not exist, which yields the warning below.
    std::string typo = door_chart;
    typo.replace(typo.find(": \"open\""), 8, ": \"opne\"");
    const std::string unknown = "WARNING: unknown variable \"opne\" in expression \"opne\", read as 0\n";
    struct Case {
        const char* what;
        std::string chart;
        std::vector<std::string> options;
        int status;
        // err is the exact standard error expected under -quiet when the run succeeds.
        std::string err;
    } cases[] = {
        {"every trace of both modes", door_chart, {"-c", "-blif", "-lustre", "-tev", "-show", "-explain"}, 0, ""},
        {"equational", door_chart, {"-equational", "-c", "-lustre", "-tev", "-doc", "-show"}, 0, ""},
        {"a warning", typo, {"-c", "-show"}, 0, unknown},
        {"a refused target", door_chart, {"-equational", "-sc", "-show"}, 0,
         "SC generation is incompatible with the equationnal compilation mode\n"},
        {"an error", "Name: door\n", {"-c"}, 1, ""},
    };
    // Each case runs twice, without and with -quiet, in separate folders, so the output and the
    // files of the two runs can be compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir plain, quiet;
        write_file(plain.file("door.gt"), c.chart);
        write_file(quiet.file("door.gt"), c.chart);
        std::vector<std::string> args = {"door"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const run_result p = run_kelm(plain.path(), args);
        args.push_back("-quiet");
        const run_result q = run_kelm(quiet.path(), args);
        EXPECT_EQ(q.status, c.status);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(q.out, "");
        // On success -quiet keeps only the expected warnings and errors on standard error. The
        // plain run must print something, which shows that -quiet removed real output.
        if (c.status == 0) {
            EXPECT_EQ(q.err, c.err);
            EXPECT_NE(p.out, "");
        } else {
            // The error is the plain run's last message.
            EXPECT_NE(q.err, "");
            // On failure the quiet run's standard error must be the end of the plain run's.
            EXPECT_EQ(p.err.substr(p.err.size() - q.err.size()), q.err);
        }
        // Both runs must write the same set of files. The log and the doc hold the CPU time, so
        // their contents are left out of the byte comparison.
        const std::vector<std::string> files = list_files(plain.path());
        EXPECT_EQ(list_files(quiet.path()), files);
        for (const std::string& f : files) {
            if (f != "door.log" && f != "door.doc") {
                EXPECT_EQ(read_file(quiet.file(f)), read_file(plain.file(f))) << f;
            }
        }
    }
}

// -dot in the equational mode writes no drawing: one left by an earlier run
// goes, unless the run fails (-strict keeps every file as it was).
TEST(CommandLine, EquationalDotLeavesNoStaleDrawing)
{
    // stale_kept tells whether the door.dot written before the run is still there afterwards. With
    // -dot in equational mode it is removed. With -strict the run fails with status 1 and the file
    // stays. Without -dot it is left alone.
    struct Case {
        std::vector<std::string> options;
        int status;
        bool stale_kept;
    } cases[] = {
        {{"-dot", "-equational"}, 0, false},
        {{"-dot", "-equational", "-c"}, 0, false},
        {{"-dot", "-equational", "-strict"}, 1, true},
        {{"-equational", "-c"}, 0, true},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("door.gt"), door_chart);
        // This stands for a drawing left by an earlier run.
        write_file(dir.file("door.dot"), "digraph stale {}\n");
        std::vector<std::string> args = {"door"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const run_result r = run_kelm(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << c.options.back();
        EXPECT_EQ(file_exists(dir.file("door.dot")), c.stale_kept) << c.options.back();
    }
}
