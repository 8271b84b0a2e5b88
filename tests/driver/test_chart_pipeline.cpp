// Reading, checking and dumping a chart through the kelm program.
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kelm_test;

namespace {

const std::string door_chart = read_file(source_path("examples/door.gt"));
// Without -explain the compilation writes only its heading into the log.
const std::string cpu_tail = "\nEFFECTIVE COMPILATION\n\n\nCPU computing time: <t> secondes\n";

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
    EXPECT_EQ(mask_cpu_time(read_file(dir.file("door.log"))),
              read_file(source_path("tests/golden/grafcet/door.dump")) + cpu_tail);
}

TEST(ChartPipeline, SimulExportsTheStepsBeforeTheDump)
{
    scratch_dir dir;
    write_file(dir.file("door.gt"), door_chart);
    run_result r = run_kelm(dir.path(), {"door", "-simul"});
    EXPECT_EQ(r.status, 0) << r.err;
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
    EXPECT_EQ(log.rfind("3 --> door\n5 --> liste inoutput vide\n7 --> \"open\"\n", 0), 0u) << log;
    EXPECT_NE(log.find("9 --> corps cree\n1 --> grafcet cree\n" + read_file(source_path("tests/golden/grafcet/door.dump"))),
              std::string::npos);
}

TEST(ChartPipeline, ScannerEchoReachesTheLogOnSuccessAndOnFailure)
{
    std::string crlf;
    for (char c : door_chart)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    scratch_dir dir;
    write_file(dir.file("door.gt"), crlf);
    run_result r = run_kelm(dir.path(), {"door"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mask_cpu_time(read_file(dir.file("door.log"))),
              std::string(22, '\r') + read_file(source_path("tests/golden/grafcet/door.dump")) + cpu_tail);

    write_file(dir.file("bad.gt"), "Name: a-b;c\n");
    r = run_kelm(dir.path(), {"bad"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir.file("bad.log")), "-");
}

TEST(ChartPipeline, FailedChecksStopTheRunAndWarningsDoNot)
{
    const std::string ok_transition = "0 50 50 FR: (0) TO: (1) : \"a\"";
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
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        std::string log = read_file(dir.file("c.log"));
        // The dump follows the checks: a failed check leaves the log empty.
        EXPECT_EQ(log.empty(), c.status == 1) << c.err;
    }
}

TEST(ChartPipeline, AllThreeWarningsInOrder)
{
    scratch_dir dir;
    write_file(dir.file("c.gt"), chart_text("IS: 0 0 0 NS: 1 0 0", "0 0 0 FR: (0) TO: (1) : \"a\", 1 0 0 FR: (1) TO: (0) : \"not a\""));
    run_result r = run_kelm(dir.path(), {"c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.substr(0, r.err.find("RECHERCHE")),
              "WARNING: transition: \"t0\" shadows transition \"t1\" !!!\n    --> continuing ...\n"
              "WARNING: step: \"0\" shadows step \"1\" !!!\n    --> continuing ...\n"
              "WARNING: transition: \"t0\" shadows step \"0\" !!!\n    --> continuing ...\n");
}

TEST(ChartPipeline, MalformedChartsEndWithTheSyntaxMessage)
{
    const std::string head = "Name: m Input: \"a\": bool EndInput: Output: EndOutput: Step: IS: 0 1 1 EndStep: ";
    const std::string tail = "Link: EndLinkTable: Assertion: EndAssertion:";
    struct Case {
        std::string chart;
        std::string message;
    } cases[] = {
        {"", "syntax error, unexpected $end, expecting NAME"},
        {"Name: 12", "syntax error, unexpected NUMBER, expecting WORD"},
        {"Name: my-name Input:", "syntax error, unexpected WORD, expecting INPUT"},
        {"Name: bool", "syntax error, unexpected BOOL, expecting WORD"},
        {"Name: m Input: \"a\" bool", "syntax error, unexpected BOOL, expecting DEUX_POINTS"},
        {"Name: m Input: \"a\": integer", "syntax error, unexpected WORD, expecting BOOL or EVENT"},
        {"name: m", "syntax error, unexpected WORD, expecting NAME"},
        {head + "Transition: EndTransition: " + tail + " x", "syntax error, unexpected WORD, expecting $end"},
        {head + "Transition: EndTransition: " + tail + " Name:", "syntax error, unexpected NAME, expecting $end"},
        {head + "Transition: 0 1 1 FR: (0) TO: (0) : \"a-b\" EndTransition:",
         "syntax error, unexpected WORD, expecting STRING"},
        {head + "Transition: 0 1 1 FR: (0) TO: (0) : \"a@b\" EndTransition:",
         "syntax error, unexpected WORD, expecting STRING"},
        {head + "Transition: 0 1 1 FR: (0) TO: (0) : \"a\" 1 1 1 FR: (0) TO: (0) : \"b\" EndTransition:",
         "syntax error, unexpected NUMBER, expecting VIRGULE or ENDTRANSITION"},
        {head + "Transition: 0 1 1 FR: (0) TO: () : \"a\"", "syntax error, unexpected PARENTHESE_FERMANTE, expecting NUMBER"},
        {head + "Transition: 0 1 1 FR: (0 1) TO: : \"a\"",
         "syntax error, unexpected NUMBER, expecting VIRGULE or PARENTHESE_FERMANTE"},
        {head + "Transition: 0 1 1 TO: : \"a\"", "syntax error, unexpected TO, expecting FROM"},
        {head + "Transition: EndTransition: Link: BeginLink: Conv: IdentS: 0 Line: 1 2 3 EndLine:",
         "syntax error, unexpected ENDLIGNE, expecting NUMBER"},
        {head + "Transition: EndTransition: Link: BeginLink: Conv: IdentS: 0 Line: 1 2 3 4 5 EndLine:",
         "syntax error, unexpected ENDLIGNE, expecting NUMBER"},
        {head + "Transition: EndTransition: Link: BeginLink: Conv: EndLink:",
         "syntax error, unexpected ENDLINK, expecting IDENTS or IDENTT"},
        {head + "Transition: EndTransition: Link: BeginLink: IdentS:",
         "syntax error, unexpected IDENTS, expecting CONVERGENCE or DIVERGENCE"},
        {head + "Transition: EndTransition: Link: EndLinkTable: Assertion: \"a\" \"b\"",
         "syntax error, unexpected STRING, expecting VIRGULE or ENDASSERTION"},
        {head + "Transition: EndTransition: Link: EndLinkTable: Assertion:",
         "syntax error, unexpected $end, expecting VIRGULE or ENDASSERTION"},
        {head + "Transition: EndTransition: Assertion: EndAssertion:", "syntax error, unexpected ASSERTION, expecting LINK"},
        {"Name: m Input: EndInput: Output: EndOutput: Step: IS: 0 1 1 IS", "syntax error, unexpected WORD"},
        {"Name: m Input: EndInput: Output: EndOutput: Step: IS: 0 1 1 Action: 0 N : \"1\"",
         "syntax error, unexpected WORD, expecting STRING"},
        {"Name: m Input: EndInput: Output: EndOutput: Step: Step: Step:", "syntax error, unexpected STEP"},
        {"Name: m Input: EndInput: Input: EndInput:", "syntax error, unexpected INPUT, expecting OUTPUT"},
        {"Name: m Input: \"never closed", "syntax error, unexpected WORD, expecting ENDINPUT or STRING"},
        {"Name: m or", "syntax error, unexpected O_R, expecting INPUT"},
        {std::string("\x00\x01\xfe\xff", 4), "syntax error, unexpected $end, expecting NAME"},
        {std::string(10 * 1024 * 1024, '7'), "syntax error, unexpected NUMBER, expecting NAME"},
        {"Name: m Input: \"" + std::string(3 * 1024 * 1024, 'x') + "\" EndInput:",
         "syntax error, unexpected ENDINPUT, expecting DEUX_POINTS"},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("bad.gt"), c.chart);
        run_result r = run_kelm(dir.path(), {"bad"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message + "\nfile bad.gt not found or syntax error ...\n");
    }
}

TEST(ChartPipeline, ChartCutAnywhereIsASyntaxError)
{
    // Every proper prefix of the chart that ends between two tokens.
    scratch_dir dir;
    for (size_t end = 0; end < door_chart.rfind("EndAssertion:"); ++end) {
        if (end > 0 && door_chart[end] != '\n' && door_chart[end] != ' ')
            continue;
        write_file(dir.file("cut.gt"), door_chart.substr(0, end));
        run_result r = run_kelm(dir.path(), {"cut"});
        EXPECT_EQ(r.status, 1) << end;
        EXPECT_EQ(r.err.rfind("syntax error, unexpected $end", 0), 0u) << end << "\n" << r.err;
        EXPECT_NE(r.err.find("\nfile cut.gt not found or syntax error ...\n"), std::string::npos) << r.err;
    }
}

TEST(ChartPipeline, UnreadableChartIsAScannerFailure)
{
    scratch_dir dir;
    ASSERT_EQ(system(("mkdir '" + dir.file("folder.gt") + "'").c_str()), 0);
    run_result r = run_kelm(dir.path(), {"folder"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "input in flex scanner failed\n");
}

TEST(ChartPipeline, ExampleChartsPassTheChecks)
{
    for (const char* name : {"door", "press", "lift"}) {
        scratch_dir dir;
        write_file(dir.file(std::string(name) + ".gt"), read_file(source_path(std::string("examples/") + name + ".gt")));
        run_result r = run_kelm(dir.path(), {name});
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
    }
}
