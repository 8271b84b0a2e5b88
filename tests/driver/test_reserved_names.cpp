// Charts whose names the target languages cannot write as they are (reserved
// words, names that are no identifier, VHDL names that differ only by case),
// end to end in both modes: each renaming is reported once per name and
// target, and the real tools accept the files (gcc the C, g++ the sketch,
// GHDL the VHDL of both flavours, Icarus, Verilator and Yosys the Verilog,
// ABC the BLIF).
#include "fba/fba_tools.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace kelm_test;
using fba_test::run_command;
using fba_test::tool_available;

namespace {

// The twelve target options given to every run of the first two tests, so that each writer that
// may rename a name is exercised in the same run.
const std::vector<std::string> every_target = {"-sc", "-tev", "-lustre", "-esterel", "-blif", "-vm",
                                               "-intern", "-c",  "-ino", "-vhdl",   "-doc", "-verilog"};

// Keeps only the lines of standard error that begin with "WARNING: ", each closed by a newline, so
// renamings can be compared without the progress lines; an error text without warnings gives an
// empty string.
std::string warnings_of(const std::string& err)
{
    std::string warnings;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("WARNING: ", 0) == 0)
            warnings += line + "\n";
    return warnings;
}

// Single quotes keep a scratch path that holds spaces as one word in the shell command built from
// it.
std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// The inputs that a chart declares: the lines between "Input:" and "EndInput:".
int count_inputs(const std::string& chart)
{
    // The 7 skips "Input:\n" itself; each newline found after it and before "EndInput:" closes one
    // input line. For "Input:\n\"a\": bool\nEndInput:" the first newline found ends the line of a
    // (count 1) and the next lies past "EndInput:", so the result is 1; with no input line the
    // first newline found is already past it and the count is 0.
    const size_t start = chart.find("Input:\n") + 7;
    const size_t end = chart.find("EndInput:");
    int count = 0;
    for (size_t at = chart.find('\n', start); at != std::string::npos && at < end; at = chart.find('\n', at + 1))
        count++;
    return count;
}

} // namespace

// The reserved_words chart is compiled in both modes with every target: the warnings must be
// exactly the table below, in its order, and the folder must hold exactly the files listed for the
// mode.
TEST(ReservedNames, EachRenamingIsReportedOncePerNameAndTarget)
{
    // Inputs in, case, node, loop; outputs out, signal. The equational TEV
    // file holds no name, and the SC, BLIF, documentation and .fba formats
    // reserve none.
    const struct {
        // The name as the chart writes it; the renamed form expected is this name followed by
        // "_kw".
        const char* name;
        // The language named in the warning.
        const char* language;
        // What the warning prints after "reserved_words.": an extension, or for C both files.
        const char* file;
    } renamings[] = {
        {"in", "Esterel", "strl"},
        {"case", "Esterel", "strl"},
        {"loop", "Esterel", "strl"},
        {"signal", "Esterel", "strl"},
        {"node", "Lustre", "lus"},
        {"case", "C", "c and reserved_words.h"},
        {"case", "Arduino", "ino"},
        {"loop", "Arduino", "ino"},
        {"in", "VHDL", "vhd"},
        {"case", "VHDL", "vhd"},
        {"loop", "VHDL", "vhd"},
        {"out", "VHDL", "vhd"},
        {"signal", "VHDL", "vhd"},
        {"case", "Verilog", "v"},
    };
    // The comparison below is exact, so the order of the table and the count of its rows both
    // matter: a renaming reported twice, or in another order, fails the test.
    std::string expected;
    for (const auto& r : renamings)
        expected += std::string("WARNING: \"") + r.name + "\" is a reserved name in " + r.language + ": written \"" +
                    r.name + "_kw\" in reserved_words." + r.file + "\n";
    // The extensions are written in sorted order; the equational list has neither .fba nor .sc.
    struct Case {
        std::vector<std::string> mode;
        std::vector<std::string> files;
    } cases[] = {
        {{},
         {".ba", ".blif", ".c", ".doc", ".fba", ".gt", ".h", ".ino", ".log", ".lus", ".sc", ".strl", ".v", ".vhd",
          ".vm"}},
        {{"-equational"},
         {".ba", ".blif", ".c", ".doc", ".gt", ".h", ".ino", ".log", ".lus", ".strl", ".v", ".vhd", ".vm"}},
    };
    // A fresh folder for each mode, so files left by one run cannot satisfy the file list of the
    // other.
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("reserved_words.gt"), read_file(source_path("tests/golden/driver/reserved_words.gt")));
        std::vector<std::string> args = {"reserved_words"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        args.insert(args.end(), every_target.begin(), every_target.end());
        run_result r = run_kelm(dir.path(), args);
        // Used only to label the failure messages.
        const std::string label = c.mode.empty() ? "reachable" : "equational";
        EXPECT_EQ(r.status, 0) << label << "\n" << r.err;
        // Both modes must give the same warnings, line for line.
        EXPECT_EQ(warnings_of(r.err), expected) << label;
        std::vector<std::string> files;
        for (const std::string& extension : c.files)
            files.push_back("reserved_words" + extension);
        // The exact list also fails on any file written beyond those expected.
        EXPECT_EQ(list_files(dir.path()), files) << label;
    }
}

// The odd_names chart in both modes: each name that is not legal in a target must be reported with
// the exact form it is written in.
TEST(ReservedNames, NamesOutsideALanguageAreWrittenInItsLegalForm)
{
    // odd_names.gt: inputs valve.open, a,b, a_b, 1st_sensor, Start, start,
    // "sp ace", _lead; outputs lamp.on, o#k. "a,b" meets the input a_b.
    using written = std::vector<std::pair<const char*, const char*>>;
    // Pairs of chart name and written name for each family of targets. c_like keeps "_lead";
    // letter_first also renames it "n_lead"; vhdl further writes "start" as "start_2"; blif
    // renames only the space and the "#".
    const written c_like = {{"valve.open", "valve_open"}, {"a,b", "a_b_2"},    {"1st_sensor", "n_1st_sensor"},
                            {"sp ace", "sp_ace"},         {"lamp.on", "lamp_on"}, {"o#k", "o_k"}};
    const written letter_first = {{"valve.open", "valve_open"}, {"a,b", "a_b_2"}, {"1st_sensor", "n_1st_sensor"},
                                  {"sp ace", "sp_ace"},         {"_lead", "n_lead"}, {"lamp.on", "lamp_on"},
                                  {"o#k", "o_k"}};
    const written vhdl = {{"valve.open", "valve_open"}, {"a,b", "a_b_2"},  {"1st_sensor", "n_1st_sensor"},
                          {"start", "start_2"},         {"sp ace", "sp_ace"}, {"_lead", "n_lead"},
                          {"lamp.on", "lamp_on"},       {"o#k", "o_k"}};
    const written blif = {{"sp ace", "sp_ace"}, {"o#k", "o_k"}};
    // In the order of the table of targets.
    const struct {
        // The language named in "is not a name in ...".
        const char* language;
        // What the warning prints after "odd_names.".
        const char* file;
        // A reference to one of the tables above, which outlive this array.
        const written& names;
        // False for SC and TEV: their warnings are expected only in the default mode.
        bool equational;
    } files[] = {
        {"SC", "sc", letter_first, false},  {"TEV", "ba", c_like, false},    {"Esterel", "strl", letter_first, true},
        {"Lustre", "lus", letter_first, true}, {"BLIF", "blif", blif, true},  {"Vemo", "vm", c_like, true},
        {"C", "c and odd_names.h", c_like, true}, {"Arduino", "ino", c_like, true}, {"VHDL", "vhd", vhdl, true},
        {"Verilog", "v", c_like, true},
    };
    // The expected warnings are rebuilt for each mode, since the equational mode leaves out the
    // targets marked false.
    for (const bool equational : {false, true}) {
        std::vector<std::string> expected;
        for (const auto& f : files) {
            if (equational && !f.equational)
                continue;
            for (const auto& n : f.names) {
                // Only the vhdl table holds "start", so only that warning gives the case-clash
                // reason; every other names the language.
                const std::string why = std::string(n.first) == "start"
                                            ? "differs only by case from \"Start\", which VHDL does not tell apart"
                                            : std::string("is not a name in ") + f.language;
                expected.push_back(std::string("WARNING: \"") + n.first + "\" " + why + ": written \"" + n.second +
                                   "\" in odd_names." + f.file);
            }
        }
        // A fresh folder for each mode, as in the test above.
        scratch_dir dir;
        write_file(dir.file("odd_names.gt"), read_file(source_path("tests/driver/charts/odd_names.gt")));
        std::vector<std::string> args = {"odd_names"};
        if (equational)
            args.push_back("-equational");
        args.insert(args.end(), every_target.begin(), every_target.end());
        const run_result r = run_kelm(dir.path(), args);
        const std::string label = equational ? "equational" : "reachable";
        EXPECT_EQ(r.status, 0) << label << "\n" << r.err;
        const std::string warnings = warnings_of(r.err);
        // The default mode is compared whole: exact text, in the order of the table of targets.
        if (!equational) {
            std::string all;
            for (const std::string& line : expected)
                all += line + "\n";
            EXPECT_EQ(warnings, all);
            continue;
        }
        // The equational mode also renames the variables it builds from these
        // names (lamp.on_start...): each chart name is reported once.
        for (const std::string& line : expected) {
            const size_t at = warnings.find(line + "\n");
            EXPECT_NE(at, std::string::npos) << label << ": " << line << "\n" << warnings;
            if (at != std::string::npos) {
                EXPECT_EQ(warnings.find(line + "\n", at + 1), std::string::npos) << label << ": " << line;
            }
        }
    }
}

// Compiles three charts in both modes to C, sketch, VHDL, BLIF and Verilog, then hands each file
// to every tool found on the machine; a nonzero exit fails the check.
TEST(ReservedNames, RealToolsAcceptTheTargets)
{
    // Each check reads one file with one tool, in the scratch folder; a check
    // whose tool is missing is left out.
    struct Check {
        // Labels the failure message.
        const char* what;
        // The program whose presence is probed before its check is kept.
        const char* tool;
        // Builds the shell command from the base name of the files.
        std::function<std::string(const std::string& base)> command;
    };
    // The VHDL checks both analyse and elaborate the entity, once per standard; Yosys must also
    // find a top module.
    const std::vector<Check> checks = {
        {"C", "gcc", [](const std::string& b) { return "gcc -std=c99 -c " + b + ".c"; }},
        {"sketch", "g++", [](const std::string& b) { return "g++ -x c++ -c " + b + ".ino -o sketch.o"; }},
        {"VHDL-93", "ghdl",
         [](const std::string& b) { return "ghdl -a --std=93 " + b + ".vhd && ghdl -e --std=93 " + b; }},
        {"VHDL-08", "ghdl",
         [](const std::string& b) { return "ghdl -a --std=08 " + b + ".vhd && ghdl -e --std=08 " + b; }},
        {"Icarus", "iverilog", [](const std::string& b) { return "iverilog -g2005 -Wall -o sim " + b + ".v"; }},
        {"Verilator", "verilator",
         [](const std::string& b) { return "verilator --lint-only -Wall -Wno-DECLFILENAME -Wno-UNUSEDSIGNAL " + b + ".v"; }},
        {"Yosys", "yosys", [](const std::string& b) { return "yosys -q -p 'read_verilog " + b + ".v; hierarchy -auto-top'"; }},
    };
    // Pointers into checks, which stays alive for the whole test.
    std::vector<const Check*> available;
    for (const Check& check : checks)
        if (tool_available(check.tool))
            available.push_back(&check);
    // ABC is probed apart because its check reads the tool's words rather than its exit status.
    const bool abc = tool_available("berkeley-abc");
    // The test is skipped only when not one tool can check anything.
    if (available.empty() && !abc)
        GTEST_SKIP() << "SKIPPED: none of the tools is installed";
    struct Case {
        const char* chart_path;
        const char* base;
        std::vector<std::string> mode;
    } cases[] = {
        {"tests/golden/driver/reserved_words.gt", "reserved_words", {}},
        {"tests/golden/driver/reserved_words.gt", "reserved_words", {"-equational"}},
        // The README's own example: its input "open" is reserved in VHDL.
        {"examples/door.gt", "door", {}},
        {"examples/door.gt", "door", {"-equational"}},
        {"tests/driver/charts/odd_names.gt", "odd_names", {}},
        {"tests/driver/charts/odd_names.gt", "odd_names", {"-equational"}},
    };
    for (const Case& c : cases) {
        const std::string base = c.base;
        const std::string label = base + (c.mode.empty() ? " reachable" : " equational");
        scratch_dir dir;
        write_file(dir.file(base + ".gt"), read_file(source_path(c.chart_path)));
        // Only the targets the tools read are written.
        std::vector<std::string> args = {base, "-c", "-ino", "-vhdl", "-blif", "-verilog"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        // A failed compilation stops the test, since the tools would read files that were never
        // written.
        ASSERT_EQ(run_kelm(dir.path(), args).status, 0) << label;
        // Running from the scratch folder keeps what the tools write (sketch.o, sim, GHDL's work
        // files) out of the working directory.
        const std::string cd = "cd " + quoted(dir.path()) + " && ";
        std::string output;
        for (const Check* check : available)
            EXPECT_EQ(run_command(cd + check->command(base), output), 0) << label << " " << check->what << "\n" << output;
        if (abc) {
            // ABC answers 0 even when it refuses a file: read its words instead.
            EXPECT_EQ(run_command(cd + "berkeley-abc -c 'read_blif " + base + ".blif; print_stats'", output), 0);
            // The statistics line must be printed: the count of inputs is read from it below.
            EXPECT_NE(output.find("i/o ="), std::string::npos) << label << "\n" << output;
            // "rror" matches both "Error" and "error".
            for (const char* complaint : {"Warning", "rror", "Cannot", "Skipping", "non-driven"})
                EXPECT_EQ(output.find(complaint), std::string::npos) << label << "\n" << output;
            // Every input of the chart is one input of the netlist.
            const size_t io = output.find("i/o =");
            if (io != std::string::npos) {
                // std::stoi skips the spaces after "i/o =" (5 characters) and stops at the first
                // non-digit, so only the first number is compared with the inputs the chart
                // declares.
                EXPECT_EQ(std::stoi(output.substr(io + 5)), count_inputs(read_file(dir.file(base + ".gt"))))
                    << label << "\n" << output;
            }
        }
        // The Altera flavour of the VHDL is checked with GHDL only.
        if (!tool_available("ghdl"))
            continue;
        // A second run in the same folder, with -altera alone, writes the .vhd again in the other
        // flavour.
        args = {base, "-altera"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        ASSERT_EQ(run_kelm(dir.path(), args).status, 0) << label;
        // "--ieee=standard" makes GHDL analyse against its standard IEEE libraries.
        EXPECT_EQ(run_command(cd + "ghdl -a --std=93 --ieee=standard " + base + ".vhd && ghdl -e --std=93 "
                                   "--ieee=standard " + base,
                              output),
                  0)
            << label << " Altera\n" << output;
    }
}
