// -strict and KELM_STRICT through the real program: a run that writes a
// warning still writes it as a plain run does, then ends with status 1 and
// one last line, the .log written and every target left as it was before the
// run; without a warning the run is the plain run, byte for byte. Under
// -strict only, steps that are never active and transitions that never fire
// are warnings too.
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

using namespace kelm_test;

namespace {

const std::string previous = "previous target\n";
// Matches the final line of a refused run in both forms, for example "ERROR: -strict: 1 warning
// turned into an error, no target file written" and "ERROR: -strict: 5 warnings turned into
// errors, no target file written".
const std::regex last_line("ERROR: -strict: [0-9]+ warnings? turned into (an error|errors), no target file written");

std::string chart_file(const std::string& name)
{
    // Reads a chart kept beside these tests, resolved from the source tree so the result does not
    // depend on the working directory.
    return read_file(source_path("tests/driver/charts/" + name));
}

std::string example(const std::string& name)
{
    return read_file(source_path("examples/" + name));
}

// The clean chart with one receptivity or its assertions rewritten.
std::string transient_step_with(const std::string& from, const std::string& to)
{
    // Starts again from the clean chart, so each call makes exactly one edit to an unchanged copy.
    std::string chart = chart_file("transient_step.gt");
    const size_t at = chart.find(from);
    // Only the first occurrence of from is replaced; if from is missing the result is "", which
    // the empty-chart assertion in each case then reports.
    return at == std::string::npos ? "" : chart.replace(at, from.size(), to);
}

std::vector<std::string> lines_of(const std::string& text)
{
    // Splits on newlines; a final newline does not produce an extra empty line, so "a\nb\n" gives
    // two lines.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    // Each line gets its newline back, so joined(lines_of(t)) equals t whenever t ends with a
    // newline.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Standard error without the lines that only -strict writes.
std::string without_strict_lines(const std::string& err)
{
    // Drops the final refusal line and every "is never active" or "never fires" line; what remains
    // must equal the standard error of the same run without -strict.
    std::vector<std::string> kept;
    for (const std::string& line : lines_of(err))
        if (!std::regex_match(line, last_line) && line.find("\" is never active") == std::string::npos &&
            line.find("\" never fires") == std::string::npos)
            kept.push_back(line);
    return joined(kept);
}

// A folder holding the chart, the extra files and a previous version of
// each target.
struct run_folder {
    // Each run_folder owns its own scratch directory, so the strict and plain runs of a case never
    // see each other's files.
    scratch_dir dir;
    run_folder(const std::string& module, const std::string& chart,
               const std::vector<std::pair<std::string, std::string>>& extra, const std::vector<std::string>& targets)
    {
        write_file(dir.file(module + ".gt"), chart);
        for (const auto& file : extra)
            write_file(dir.file(file.first), file.second);
        // Every expected target is seeded with the same known text, so a target that still reads
        // as previous was not written by the run.
        for (const std::string& target : targets)
            write_file(dir.file(target), previous);
    }
    // "name=content" of every file, the CPU time and the addresses of
    // -explain's log masked.
    std::vector<std::string> contents() const
    {
        // Only 0x followed by six or more lowercase hex digits is masked, so a short literal such
        // as 0x1f stays as written.
        static const std::regex address("0x[0-9a-f]{6,}");
        std::vector<std::string> files;
        for (const std::string& name : list_files(dir.path()))
            if (name.rfind(".kelm-", 0) != 0)
                files.push_back(name + "=" +
                                std::regex_replace(mask_cpu_time(read_file(dir.file(name))), address, "0xADDRESS"));
        return files;
    }
};

std::vector<std::string> with(std::vector<std::string> args, const std::string& more)
{
    // args is taken by value, so the caller's vector is not changed and the plain run can reuse
    // the same arguments without "-strict".
    args.push_back(more);
    return args;
}

} // namespace

TEST(StrictMode, AWarningEndsTheRunAndKeepsThePreviousTargets)
{
    // The same file name is passed to -run and appears in the expected warning text, so the two
    // must stay in step.
    const std::string reactions = "r.txt";
    struct Case {
        const char* what;
        std::string module;
        std::string chart;
        std::vector<std::string> args;
        std::vector<std::string> targets;
        // Written by both runs, then by -strict alone.
        std::vector<std::string> warnings;
        // Warnings expected only under -strict; the plain run must not write any of them.
        std::vector<std::string> strict_warnings;
        // Defaults to empty so that only the -run cases list extra files to place beside the
        // chart.
        std::vector<std::pair<std::string, std::string>> extra = {};
    } cases[] = {
        {"unknown name in a receptivity",
         "transient_step",
         transient_step_with("\"not b and not a\"", "\"not b and not a and not c\""),
         {"-c"},
         {"transient_step.c", "transient_step.h"},
         {"WARNING: unknown variable \"c\" in expression \"not b and not a and not c\", read as 0"},
         {}},
        {"unknown name, equational",
         "transient_step",
         transient_step_with("\"not b and not a\"", "\"not b and not a and not c\""),
         {"-c", "-equational"},
         {"transient_step.c", "transient_step.h"},
         {"WARNING: unknown variable \"c\" in expression \"not b and not a and not c\", read as 0"},
         {}},
        {"a name with a blank",
         "transient_step",
         transient_step_with("\"a\",", "\"a b\","),
         {"-vhdl"},
         {"transient_step.vhd"},
         {"WARNING: ignored text \"b\" in expression \"a b\", read as \"a\""},
         {}},
        {"ignored text =0",
         "transient_step",
         transient_step_with("\"a\",", "\"a=0\","),
         {"-blif", "-equational"},
         {"transient_step.blif"},
         {"WARNING: ignored text \"=0\" in expression \"a=0\", read as \"a\""},
         {}},
        {"=1 with other text",
         "equals_one",
         chart_file("equals_one.gt"),
         {"-lustre"},
         {"equals_one.lus"},
         {"WARNING: receptivity \"a=1\" contains \"=1\", read as 1"},
         {}},
        {"an assertion typo",
         "transient_step",
         transient_step_with("EndAssertion:", "\"not (a and bb)\"\nEndAssertion:"),
         {"-c", "-doc"},
         {"transient_step.c", "transient_step.h", "transient_step.doc"},
         {"WARNING: unknown variable \"bb\" in expression \"not (a and bb)\", read as 0"},
         {}},
        // Written while the targets are: the VHDL file is complete by then.
        {"a reserved name renamed",
         "door",
         example("door.gt"),
         {"-c", "-vhdl", "-svg"},
         {"door.c", "door.h", "door.vhd", "door.svg"},
         {"WARNING: \"open\" is a reserved name in VHDL: written \"open_kw\" in door.vhd"},
         {}},
        {"-dot in the equational mode",
         "door",
         example("door.gt"),
         {"-c", "-dot", "-equational"},
         {"door.c", "door.h"},
         {"WARNING: -dot draws the reachable situations, which the equational mode does not explore: no .dot "
          "file written"},
         {}},
        {"steps never active, transitions never fired",
         "unused_parts",
         chart_file("unused_parts.gt"),
         {"-c", "-dot"},
         {"unused_parts.c", "unused_parts.h", "unused_parts.dot"},
         {},
         {"WARNING: step \"2\" is never active", "WARNING: step \"3\" is never active",
          "WARNING: transition \"t2\" never fires", "WARNING: transition \"t3\" never fires",
          "WARNING: transition \"t4\" never fires"}},
        // The equations see only the constant firing condition of t4: t2
        // reads X1, which they do not know to be 0 whenever step 0 is active.
        {"a transition never fired, equational",
         "unused_parts",
         chart_file("unused_parts.gt"),
         {"-c", "-equational"},
         {"unused_parts.c", "unused_parts.h"},
         {},
         {"WARNING: transition \"t4\" never fires"}},
        {"a reaction of -run not taken",
         "lift",
         example("lift.gt"),
         {"-c", "-run", reactions},
         {"lift.c", "lift.h", "lift.run"},
         {"WARNING: 1 of the 2 reactions of \"r.txt\" were not run (see the .run file)"},
         {},
         {{reactions, "up=1 down=1\ncall=1 up=0\n"}}},
        {"a reaction of -run not taken, equational",
         "lift",
         example("lift.gt"),
         {"-vhdl", "-equational", "-run", reactions},
         {"lift.vhd", "lift.run"},
         {"WARNING: 1 of the 2 reactions of \"r.txt\" were not run (see the .run file)"},
         {},
         {{reactions, "up=1 down=1\ncall=1 up=0\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.chart.empty());
        // The module name comes first and the case's options follow it.
        std::vector<std::string> args = {c.module};
        args.insert(args.end(), c.args.begin(), c.args.end());

        run_folder strict(c.module, c.chart, c.extra, c.targets);
        // Snapshot taken before the run: every seeded target still holds previous.
        const std::vector<std::string> before = strict.contents();
        const run_result s = run_kelm(strict.dir.path(), with(args, "-strict"));
        EXPECT_EQ(s.status, 1);
        const std::vector<std::string> lines = lines_of(s.err);
        ASSERT_FALSE(lines.empty());
        // The count in the last line covers both lists; for example the unused_parts case gives 0
        // + 5 = 5, which is plural, while equals_one gives 1 + 0 = 1, which is singular.
        const size_t warnings = c.warnings.size() + c.strict_warnings.size();
        EXPECT_EQ(lines.back(), "ERROR: -strict: " + std::to_string(warnings) +
                                    (warnings == 1 ? " warning turned into an error" : " warnings turned into errors") +
                                    ", no target file written");
        for (const std::string& warning : c.warnings)
            EXPECT_NE(s.err.find(warning + "\n"), std::string::npos) << s.err;
        for (const std::string& warning : c.strict_warnings)
            EXPECT_NE(s.err.find(warning + "\n"), std::string::npos) << s.err;
        // The previous targets as they were, no temporary file left, the log written.
        std::vector<std::string> after = strict.contents();
        // The listing entry for the log starts with "module.log=", so a prefix test finds it.
        const std::string log = c.module + ".log=";
        EXPECT_TRUE(
            std::any_of(after.begin(), after.end(), [&](const std::string& f) { return f.rfind(log, 0) == 0; }));
        // The log is expected to appear after the refused run, so it is removed before the
        // comparison; any other added or changed file, apart from ".kelm-" names, makes the
        // snapshots differ.
        after.erase(
            std::remove_if(after.begin(), after.end(), [&](const std::string& f) { return f.rfind(log, 0) == 0; }),
            after.end());
        EXPECT_EQ(after, before);

        // The plain run: the warnings, status 0, every target written.
        run_folder plain(c.module, c.chart, c.extra, c.targets);
        const run_result p = run_kelm(plain.dir.path(), args);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.out, s.out);
        // The plain run must write exactly the strict run's standard error minus the strict-only
        // lines, in the same order.
        EXPECT_EQ(p.err, without_strict_lines(s.err));
        for (const std::string& warning : c.strict_warnings)
            EXPECT_EQ(p.err.find(warning), std::string::npos) << p.err;
        for (const std::string& target : c.targets)
            EXPECT_NE(read_file(plain.dir.file(target)), previous) << target;
        // The log of the refused run is the plain run's up to its CPU time line.
        const std::string plain_log = read_file(plain.dir.file(c.module + ".log"));
        const std::string strict_log = read_file(strict.dir.file(c.module + ".log"));
        // rfind with position 0 equal to 0 means the plain log starts with the whole strict log.
        EXPECT_EQ(plain_log.rfind(strict_log, 0), 0u);
    }
}

TEST(StrictMode, AChartWithoutWarningsIsCompiledAsWithoutIt)
{
    // The transient step and the guarded self-loop are used: no warning.
    struct Case {
        const char* what;
        std::string module;
        std::string chart;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> extra = {};
    } cases[] = {
        {"transient step, every target",
         "transient_step",
         chart_file("transient_step.gt"),
         {"-sc", "-tev", "-lustre", "-esterel", "-blif", "-vm", "-vhdl", "-c", "-ino", "-doc", "-verilog", "-intern",
          "-dot", "-svg", "-O2"}},
        {"transient step, equational",
         "transient_step",
         chart_file("transient_step.gt"),
         {"-lustre", "-blif", "-vhdl", "-c", "-ino", "-doc", "-verilog", "-O1", "-equational", "-explain"}},
        {"events, pulses and assertions with -run",
         "lift",
         example("lift.gt"),
         {"-c", "-vhdl", "-blif", "-run", "r.txt", "-show"},
         {{"r.txt", "call=1 down=1\n-\n010\n"}}},
        {"lift, equational, -step", "lift", example("lift.gt"), {"-c", "-lustre", "-equational", "-step"}},
        {"press", "press", example("press.gt"), {"-c", "-verilog", "-O2", "-explain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {c.module};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // No targets are seeded here, so the comparison at the end covers only files the runs
        // themselves create besides the chart and extras.
        run_folder plain(c.module, c.chart, c.extra, {});
        run_folder strict(c.module, c.chart, c.extra, {});
        const run_result p = run_kelm(plain.dir.path(), args);
        // The same options plus -strict; with no warning to refuse, both runs must match in
        // status, output and files.
        const run_result s = run_kelm(strict.dir.path(), with(args, "-strict"));
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(s.out, p.out);
        EXPECT_EQ(s.err, p.err);
        // Both listings mask CPU times and long addresses, so only those can differ between the
        // two runs.
        EXPECT_EQ(strict.contents(), plain.contents());
    }
}

TEST(StrictMode, TheEnvironmentAsksForIt)
{
    struct Case {
        const char* value; // KELM_STRICT, or nullptr for unset
        // Whether -strict is also passed on the command line.
        bool option;
        // Expected exit status: 1 when strict mode is in effect and refuses the warning, 0
        // otherwise.
        int status;
    } cases[] = {
        {nullptr, false, 0}, {"1", false, 1},  {"yes", false, 1},  {"on", false, 1},  {"0", false, 0},
        {"false", false, 0}, {"no", false, 0}, {"off", false, 0},  {"OFF", false, 0}, {"False", false, 0},
        {"", false, 0},      {"0", true, 1},   {nullptr, true, 1},
    };
    // The "a=0" edit produces the ignored-text warning, so strict mode, when in effect, has a
    // warning to refuse.
    const std::string chart = transient_step_with("\"a\",", "\"a=0\",");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "unset") + (c.option ? " with -strict" : ""));
        // A new folder per case, with previous in both C targets, so each case judges its own
        // writes.
        run_folder folder("transient_step", chart, {}, {"transient_step.c", "transient_step.h"});
        // The variable is set or removed in the test's own environment just before the run.
        if (c.value)
            setenv("KELM_STRICT", c.value, 1);
        else
            unsetenv("KELM_STRICT");
        std::vector<std::string> args = {"transient_step", "-c"};
        if (c.option)
            args.push_back("-strict");
        const run_result r = run_kelm(folder.dir.path(), args);
        // Removed right after the run so the value never carries over into the next case or
        // another test.
        unsetenv("KELM_STRICT");
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::vector<std::string> lines = lines_of(r.err);
        ASSERT_FALSE(lines.empty());
        // The refusal line must end standard error exactly when the status is 1, and must be
        // absent otherwise.
        EXPECT_EQ(std::regex_match(lines.back(), last_line), c.status == 1) << r.err;
        // The C file still reading previous is the sign of a refused run; a plain run overwrites
        // it.
        EXPECT_EQ(read_file(folder.dir.file("transient_step.c")) == previous, c.status == 1);
    }
}
