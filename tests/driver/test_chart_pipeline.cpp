// Reading, checking and dumping a chart through the kelm program.
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kelm_test;

namespace {

// Read once when the tests start. door_with_line, the cut test and the CRLF tests all derive their
// charts from it.
const std::string door_chart = read_file(source_path("examples/door.gt"));
// Without -explain the compilation writes only its heading into the log.
const std::string cpu_tail = "\nEFFECTIVE COMPILATION\n\n\nCPU computing time: <t> secondes\n";

// A chart with the single bool input a and no outputs. Steps and transitions are pasted into their
// sections as given, so empty strings give empty sections.
std::string chart_text(const std::string& steps, const std::string& transitions)
{
    return "Name: m\nInput:\n\"a\": bool\nEndInput:\nOutput:\nEndOutput:\nStep:\n" + steps +
           "\nEndStep:\nTransition:\n" + transitions + "\nEndTransition:\nLink:\nEndLinkTable:\n"
           "Assertion:\nEndAssertion:\n";
}

} // namespace

TEST(ChartPipeline, LogHoldsTheDumpThenTheCpuTime)
{
    scratch_dir dir;
    write_file(dir.file("door.gt"), door_chart);
    run_result r = run_kelm(dir.path(), {"door"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The CPU time changes from run to run, so it is masked before the comparison to match the <t>
    // in cpu_tail. The log must be the golden dump followed by that tail, with nothing else.
    EXPECT_EQ(mask_cpu_time(read_file(dir.file("door.log"))),
              read_file(source_path("tests/golden/grafcet/door.dump")) + cpu_tail);
}

TEST(ChartPipeline, SimulExportsTheStepsBeforeTheDump)
{
    scratch_dir dir;
    write_file(dir.file("door.gt"), door_chart);
    run_result r = run_kelm(dir.path(), {"door", "-simul"});
    EXPECT_EQ(r.status, 0) << r.err;
    // With -simul the "no outputs required" text must not appear on standard error.
    EXPECT_EQ(r.err.find("no outputs required"), std::string::npos);
    EXPECT_EQ(mask_cpu_time(read_file(dir.file("door.log"))),
              read_file(source_path("tests/golden/driver/door_simul.log")));
}

TEST(ChartPipeline, ExplainTraceComesBeforeTheDump)
{
    scratch_dir dir;
    write_file(dir.file("door.gt"), door_chart);
    run_result r = run_kelm(dir.path(), {"door", "-explain"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string log = read_file(dir.file("door.log"));
    // rfind at 0 tests for a prefix: the -explain trace must open the log. The golden dump must
    // then follow the "grafcet cree" line directly.
    EXPECT_EQ(log.rfind("3 --> door\n5 --> liste inoutput vide\n7 --> \"open\"\n", 0), 0u) << log;
    EXPECT_NE(log.find("9 --> corps cree\n1 --> grafcet cree\n" + read_file(source_path("tests/golden/grafcet/door.dump"))),
              std::string::npos);
}

TEST(ChartPipeline, ScannerEchoReachesTheLogOnSuccessAndOnFailure)
{
    std::string crlf;
    // Rewrites every line end of door.gt as "\r\n".
    for (char c : door_chart)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    scratch_dir dir;
    write_file(dir.file("door.gt"), crlf);
    run_result r = run_kelm(dir.path(), {"door"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mask_cpu_time(read_file(dir.file("door.log"))),
              std::string(22, '\r') + read_file(source_path("tests/golden/grafcet/door.dump")) + cpu_tail);

    // This chart fails while its name is being read. Its log still receives the echoed text, here
    // just "-".
    write_file(dir.file("bad.gt"), "Name: a-b;c\n");
    r = run_kelm(dir.path(), {"bad"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir.file("bad.log")), "-");
}

TEST(ChartPipeline, FailedChecksStopTheRunAndWarningsDoNot)
{
    // Transition 0 goes from step 0 to step 1 on a. Each case builds its own steps around it.
    const std::string ok_transition = "0 50 50 FR: (0) TO: (1) : \"a\"";
    // Errors end the run with status 1, while warnings end in "--> continuing ..." and keep status
    // 0. The shadow warnings come from equal coordinates: step 1 at 50 50 lies under transition 0
    // at 50 50, and NS: 1 0 0 lies on IS: 0 0 0.
    struct Case {
        std::string chart;
        int status;
        std::string err;
    } cases[] = {
        {chart_text("IS: 0 0 0 MS: 1 10 10", ok_transition), 1,
         "ERROR: Macro Step not yet implemented ... \n   --> break compilation processing ...\n"},
        {chart_text("EIS: 0 0 0 NS: 1 10 10", ok_transition), 1,
         "ERROR: Encapsulated Initial Step not yet implemented ... \n   --> break compilation processing ...\n"},
        {chart_text("NS: 0 0 0 NS: 1 10 10", ok_transition), 1,
         "ERROR: No initial step found !!!\n    --> break compilation processing ...\n"},
        {chart_text("", ""), 1, "ERROR: No initial step found !!!\n    --> break compilation processing ...\n"},
        {chart_text("IS: 1 0 0 NS: 2 10 10 NS: 1 20 20", ok_transition), 1,
         "ERROR: Several steps have the same ident: \"1\" !!!\n    --> break compilation processing ...\n"},
        {chart_text("IS: 0 0 0 NS: 1 10 10", "7 50 50 FR: (0) TO: (1) : \"\""), 1,
         "ERROR: transition: \"t7\" is not defined !!!\n    --> break compilation processing ...\n"},
        {chart_text("IS: 0 0 0 NS: 1 10 10", ok_transition + ", 8 60 60 FR: (5) TO: : \"a\""), 1,
         "ERROR: transition: \"t8\" is not connected !!!\n    --> break compilation processing ...\n"},
        {chart_text("IS: 0 0 0 NS: 1 10 10", ok_transition + ", 8 50 50 FR: (1) TO: (0) : \"not a\""), 0,
         "WARNING: transition: \"t0\" shadows transition \"t8\" !!!\n    --> continuing ...\n"},
        {chart_text("IS: 0 0 0 NS: 1 0 0", ok_transition), 0,
         "WARNING: step: \"0\" shadows step \"1\" !!!\n    --> continuing ...\n"},
        {chart_text("IS: 0 0 0 NS: 1 50 50", ok_transition), 0,
         "WARNING: transition: \"t0\" shadows step \"1\" !!!\n    --> continuing ...\n"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("c.gt"), c.chart);
        run_result r = run_kelm(dir.path(), {"c"});
        EXPECT_EQ(r.status, c.status) << c.err;
        // Only the start of standard error is compared, since a run that continues writes more
        // lines after its warnings.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        std::string log = read_file(dir.file("c.log"));
        // The dump follows the checks: a failed check leaves the log empty.
        EXPECT_EQ(log.empty(), c.status == 1) << c.err;
    }
}

TEST(ChartPipeline, AllThreeWarningsInOrder)
{
    scratch_dir dir;
    // Both steps and both transitions sit at 0 0, so all three kinds of shadowing happen at once.
    write_file(dir.file("c.gt"), chart_text("IS: 0 0 0 NS: 1 0 0", "0 0 0 FR: (0) TO: (1) : \"a\", 1 0 0 FR: (1) TO: (0) : \"not a\""));
    run_result r = run_kelm(dir.path(), {"c"});
    EXPECT_EQ(r.status, 0);
    // Everything before the first "RECHERCHE" is the warnings. They come as transition over
    // transition, then step over step, then transition over step.
    EXPECT_EQ(r.err.substr(0, r.err.find("RECHERCHE")),
              "WARNING: transition: \"t0\" shadows transition \"t1\" !!!\n    --> continuing ...\n"
              "WARNING: step: \"0\" shadows step \"1\" !!!\n    --> continuing ...\n"
              "WARNING: transition: \"t0\" shadows step \"0\" !!!\n    --> continuing ...\n");
}

TEST(ChartPipeline, MalformedChartsEndWithTheSyntaxMessage)
{
    // A chart up to and including a Step: section with one initial step. The cases append a broken
    // Transition:, Link: or Assertion: part to it.
    const std::string head = "Name: m Input: \"a\": bool EndInput: Output: EndOutput: Step: IS: 0 1 1 EndStep: ";
    const std::string tail = "Link: EndLinkTable: Assertion: EndAssertion:";
    // The format's message, then the driver's, then the line that locates the
    // fault: every case lies on line 1 of bad.gt.
    struct Case {
        // The last cases feed a few non-text bytes, 10 MiB of digits and a 3 MiB quoted name. The
        // digits read as one NUMBER, shown cut to 40 characters, and the long name reads as one
        // STRING, so the error falls at EndInput:.
        std::string chart;
        std::string message;
        std::string where;
    } cases[] = {
        {"", "syntax error, unexpected $end, expecting NAME", "at end of file"},
        {"Name: 12", "syntax error, unexpected NUMBER, expecting WORD", "near \"12\""},
        {"Name: my-name Input:", "syntax error, unexpected WORD, expecting INPUT", "near \"name\""},
        {"Name: bool", "syntax error, unexpected BOOL, expecting WORD", "near \"bool\""},
        {"Name: m Input: \"a\" bool", "syntax error, unexpected BOOL, expecting DEUX_POINTS", "near \"bool\""},
        {"Name: m Input: \"a\": integer", "syntax error, unexpected WORD, expecting BOOL or EVENT", "near \"integer\""},
        {"name: m", "syntax error, unexpected WORD, expecting NAME", "near \"name\""},
        {head + "Transition: EndTransition: " + tail + " x", "syntax error, unexpected WORD, expecting $end", "near \"x\""},
        {head + "Transition: EndTransition: " + tail + " Name:", "syntax error, unexpected NAME, expecting $end", "near \"Name:\""},
        {head + "Transition: 0 1 1 FR: (0) TO: (0) : \"a-b\" EndTransition:",
         "syntax error, unexpected WORD, expecting STRING", "near \"a\""},
        {head + "Transition: 0 1 1 FR: (0) TO: (0) : \"a@b\" EndTransition:",
         "syntax error, unexpected WORD, expecting STRING", "near \"a\""},
        {head + "Transition: 0 1 1 FR: (0) TO: (0) : \"a\" 1 1 1 FR: (0) TO: (0) : \"b\" EndTransition:",
         "syntax error, unexpected NUMBER, expecting VIRGULE or ENDTRANSITION", "near \"1\""},
        {head + "Transition: 0 1 1 FR: (0) TO: () : \"a\"", "syntax error, unexpected PARENTHESE_FERMANTE, expecting NUMBER", "near \")\""},
        {head + "Transition: 0 1 1 FR: (0 1) TO: : \"a\"",
         "syntax error, unexpected NUMBER, expecting VIRGULE or PARENTHESE_FERMANTE", "near \"1\""},
        {head + "Transition: 0 1 1 TO: : \"a\"", "syntax error, unexpected TO, expecting FROM", "near \"TO:\""},
        {head + "Transition: EndTransition: Link: BeginLink: Conv: IdentS: 0 Line: 1 2 3 EndLine:",
         "syntax error, unexpected ENDLIGNE, expecting NUMBER", "near \"EndLine:\""},
        {head + "Transition: EndTransition: Link: BeginLink: Conv: IdentS: 0 Line: 1 2 3 4 5 EndLine:",
         "syntax error, unexpected ENDLIGNE, expecting NUMBER", "near \"EndLine:\""},
        {head + "Transition: EndTransition: Link: BeginLink: Conv: EndLink:",
         "syntax error, unexpected ENDLINK, expecting IDENTS or IDENTT", "near \"EndLink:\""},
        {head + "Transition: EndTransition: Link: BeginLink: IdentS:",
         "syntax error, unexpected IDENTS, expecting CONVERGENCE or DIVERGENCE", "near \"IdentS:\""},
        {head + "Transition: EndTransition: Link: EndLinkTable: Assertion: \"a\" \"b\"",
         "syntax error, unexpected STRING, expecting VIRGULE or ENDASSERTION", "near \"b\""},
        {head + "Transition: EndTransition: Link: EndLinkTable: Assertion:",
         "syntax error, unexpected $end, expecting VIRGULE or ENDASSERTION", "at end of file"},
        {head + "Transition: EndTransition: Assertion: EndAssertion:", "syntax error, unexpected ASSERTION, expecting LINK", "near \"Assertion:\""},
        {"Name: m Input: EndInput: Output: EndOutput: Step: IS: 0 1 1 IS", "syntax error, unexpected WORD", "near \"IS\""},
        {"Name: m Input: EndInput: Output: EndOutput: Step: IS: 0 1 1 Action: 0 N : \"1\"",
         "syntax error, unexpected WORD, expecting STRING", "near \"N\""},
        {"Name: m Input: EndInput: Output: EndOutput: Step: Step: Step:", "syntax error, unexpected STEP", "near \"Step:\""},
        {"Name: m Input: EndInput: Input: EndInput:", "syntax error, unexpected INPUT, expecting OUTPUT", "near \"Input:\""},
        {"Name: m Input: \"never closed", "syntax error, unexpected WORD, expecting ENDINPUT or STRING", "near \"never\""},
        {"Name: m or", "syntax error, unexpected O_R, expecting INPUT", "near \"or\""},
        {std::string("\x00\x01\xfe\xff", 4), "syntax error, unexpected $end, expecting NAME", "at end of file"},
        {std::string(10 * 1024 * 1024, '7'), "syntax error, unexpected NUMBER, expecting NAME", "near \"" + std::string(40, '7') + "...\""},
        {"Name: m Input: \"" + std::string(3 * 1024 * 1024, 'x') + "\" EndInput:",
         "syntax error, unexpected ENDINPUT, expecting DEUX_POINTS", "near \"EndInput:\""},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("bad.gt"), c.chart);
        run_result r = run_kelm(dir.path(), {"bad"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message + "\nfile bad.gt not found or syntax error ...\nbad.gt:1: " + c.where + "\n");
    }
}

namespace {

// door_chart with its line number (from 1) replaced by text.
std::string door_with_line(int number, const std::string& text)
{
    // Line numbers count from 1, as in the parser's messages. A number past the last line leaves
    // the chart unchanged, and the result always ends with a newline.
    std::istringstream in(door_chart);
    std::string result;
    int n = 0;
    for (std::string line; std::getline(in, line);)
        result += (++n == number ? text : line) + "\n";
    return result;
}

} // namespace

TEST(ChartPipeline, SyntaxErrorNamesItsLineAndToken)
{
    std::string crlf;
    // The same substitution as in the first case below, written with CRLF line ends, so that the
    // reported line can be compared.
    for (char c : door_with_line(17, "0 100 100 FR: (0) TO: (1) FR: : \"open\""))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Fifty characters, longer than the 40 that the message keeps.
    const std::string long_string(50, 'o');
    struct Case {
        std::string chart;
        std::string message;
    } cases[] = {
        {door_with_line(17, "0 100 100 FR: (0) TO: (1) FR: : \"open\""),
         "syntax error, unexpected FROM, expecting DEUX_POINTS\nfile door.gt not found or syntax error ...\n"
         "door.gt:17: near \"FR:\"\n"},
        // Carriage returns are no line ends.
        {crlf, "syntax error, unexpected FROM, expecting DEUX_POINTS\nfile door.gt not found or syntax error ...\n"
               "door.gt:17: near \"FR:\"\n"},
        {door_with_line(12, "0 N : \"1\""),
         "syntax error, unexpected WORD, expecting STRING\nfile door.gt not found or syntax error ...\n"
         "door.gt:12: near \"N\"\n"},
        // A string is shown without its double quotes, a long token cut.
        {door_with_line(17, "0 100 100 FR: (0) TO: (1) \"" + long_string + "\""),
         "syntax error, unexpected STRING, expecting DEUX_POINTS\nfile door.gt not found or syntax error ...\n"
         "door.gt:17: near \"" + long_string.substr(0, 40) + "...\"\n"},
        // The end of the file lies after the last line end.
        {door_chart.substr(0, door_chart.find("Assertion:")),
         "syntax error, unexpected $end, expecting ASSERTION\nfile door.gt not found or syntax error ...\n"
         "door.gt:21: at end of file\n"},
        {door_chart.substr(0, door_chart.find("\nAssertion:")),
         "syntax error, unexpected $end, expecting ASSERTION\nfile door.gt not found or syntax error ...\n"
         "door.gt:20: at end of file\n"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("door.gt"), c.chart);
        // -c asks for the C target, yet the listing below shows that only the chart and its log
        // exist after a syntax error.
        run_result r = run_kelm(dir.path(), {"door", "-c"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"door.gt", "door.log"}));
    }
}

TEST(ChartPipeline, ChartCutAnywhereIsASyntaxError)
{
    // Every proper prefix of the chart that ends between two tokens.
    scratch_dir dir;
    // end stops before the start of EndAssertion:, so every prefix lacks at least that last token.
    // end 0 gives an empty file.
    for (size_t end = 0; end < door_chart.rfind("EndAssertion:"); ++end) {
        // Only cuts that fall just before a line end or a space are tried, so each prefix ends on
        // a whole token.
        if (end > 0 && door_chart[end] != '\n' && door_chart[end] != ' ')
            continue;
        // One directory serves every cut, and cut.gt is overwritten on each pass.
        write_file(dir.file("cut.gt"), door_chart.substr(0, end));
        run_result r = run_kelm(dir.path(), {"cut"});
        EXPECT_EQ(r.status, 1) << end;
        // rfind at position 0 checks that standard error starts with the unexpected-end message.
        EXPECT_EQ(r.err.rfind("syntax error, unexpected $end", 0), 0u) << end << "\n" << r.err;
        EXPECT_NE(r.err.find("\nfile cut.gt not found or syntax error ...\n"), std::string::npos) << r.err;
    }
}

TEST(ChartPipeline, FolderAsChartIsAMissingChart)
{
    for (const char* argument : {"folder", "folder.gt"}) {
        scratch_dir dir;
        // A directory named folder.gt stands where the chart should be. Both the bare name and the
        // name with .gt must report it as a missing chart.
        ASSERT_EQ(system(("mkdir '" + dir.file("folder.gt") + "'").c_str()), 0);
        run_result r = run_kelm(dir.path(), {argument, "-sc"});
        EXPECT_EQ(r.status, 1) << argument;
        EXPECT_EQ(r.err, "file folder.gt not found !\n    --> break compilation processing ...\n");
        EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"folder.gt", "folder.log"}));
        // The log is still created, and it stays empty.
        EXPECT_EQ(read_file(dir.file("folder.log")), "");
    }
}

TEST(ChartPipeline, ExampleChartsPassTheChecks)
{
    // Each shipped example must compile with no ERROR and no WARNING on standard error.
    for (const char* name : {"door", "press", "lift"}) {
        scratch_dir dir;
        write_file(dir.file(std::string(name) + ".gt"), read_file(source_path(std::string("examples/") + name + ".gt")));
        run_result r = run_kelm(dir.path(), {name});
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
    }
}
