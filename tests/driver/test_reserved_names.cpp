// Charts whose names are reserved words of the target languages, end to end
// in both modes: each renaming is reported once per name and target, and the
// real tools accept the files (gcc the C, g++ the sketch, GHDL the VHDL of
// both flavours, ABC the BLIF).
#include "fba/fba_tools.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kelm_test;
using fba_test::run_command;
using fba_test::tool_available;

namespace {

const std::vector<std::string> every_target = {"-sc", "-tev", "-lustre", "-esterel", "-blif", "-vm",
                                               "-intern", "-c",  "-ino", "-vhdl",   "-doc", "-verilog"};

std::string warnings_of(const std::string& err)
{
    std::string warnings;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("WARNING: ", 0) == 0)
            warnings += line + "\n";
    return warnings;
}

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace

TEST(ReservedNames, EachRenamingIsReportedOncePerNameAndTarget)
{
    // Inputs in, case, node, loop; outputs out, signal. The equational TEV
    // file holds no name, and the SC, BLIF, documentation and .fba formats
    // reserve none.
    const struct {
        const char* name;
        const char* language;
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
    std::string expected;
    for (const auto& r : renamings)
        expected += std::string("WARNING: \"") + r.name + "\" is a reserved name in " + r.language + ": written \"" +
                    r.name + "_kw\" in reserved_words." + r.file + "\n";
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
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("reserved_words.gt"), read_file(source_path("tests/golden/driver/reserved_words.gt")));
        std::vector<std::string> args = {"reserved_words"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        args.insert(args.end(), every_target.begin(), every_target.end());
        run_result r = run_kelm(dir.path(), args);
        const std::string label = c.mode.empty() ? "reachable" : "equational";
        EXPECT_EQ(r.status, 0) << label << "\n" << r.err;
        EXPECT_EQ(warnings_of(r.err), expected) << label;
        std::vector<std::string> files;
        for (const std::string& extension : c.files)
            files.push_back("reserved_words" + extension);
        EXPECT_EQ(list_files(dir.path()), files) << label;
    }
}

TEST(ReservedNames, RealToolsAcceptTheTargets)
{
    for (const char* tool : {"gcc", "g++", "ghdl", "berkeley-abc"}) {
        if (!tool_available(tool))
            GTEST_SKIP() << "SKIPPED: " << tool << " is not installed";
    }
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
    };
    for (const Case& c : cases) {
        const std::string base = c.base;
        const std::string label = base + (c.mode.empty() ? " reachable" : " equational");
        scratch_dir dir;
        write_file(dir.file(base + ".gt"), read_file(source_path(c.chart_path)));
        std::vector<std::string> args = {base, "-c", "-ino", "-vhdl", "-blif"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        ASSERT_EQ(run_kelm(dir.path(), args).status, 0) << label;
        const std::string cd = "cd " + quoted(dir.path()) + " && ";
        std::string output;
        EXPECT_EQ(run_command(cd + "gcc -std=c99 -c " + base + ".c", output), 0) << label << "\n" << output;
        EXPECT_EQ(run_command(cd + "g++ -x c++ -c " + base + ".ino -o sketch.o", output), 0) << label << "\n" << output;
        for (const char* standard : {"93", "08"}) {
            EXPECT_EQ(run_command(cd + "ghdl -a --std=" + standard + " " + base + ".vhd && ghdl -e --std=" + standard +
                                      " " + base,
                                  output),
                      0)
                << label << " VHDL-" << standard << "\n" << output;
        }
        // ABC answers 0 even when it refuses a file: read its words instead.
        EXPECT_EQ(run_command(cd + "berkeley-abc -c 'read_blif " + base + ".blif; print_stats'", output), 0);
        EXPECT_NE(output.find("i/o ="), std::string::npos) << label << "\n" << output;
        for (const char* complaint : {"Warning", "rror", "Cannot", "Skipping", "non-driven"})
            EXPECT_EQ(output.find(complaint), std::string::npos) << label << "\n" << output;

        args = {base, "-altera"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        ASSERT_EQ(run_kelm(dir.path(), args).status, 0) << label;
        EXPECT_EQ(run_command(cd + "ghdl -a --std=93 --ieee=standard " + base + ".vhd && ghdl -e --std=93 "
                                   "--ieee=standard " + base,
                              output),
                  0)
            << label << " Altera\n" << output;
    }
}
