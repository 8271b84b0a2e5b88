// The Verilog target read by the tools of the hardware flows, on the example
// charts, the charts of the tests and random charts, in both modes and at
// every level (the examples each at every level, the other charts each at
// one, in turn): Verilator lints every module without a warning, Icarus Verilog
// simulates them against the reactions that -run reports (the automaton's
// functions or the equations, evaluated), and Yosys turns each into a netlist
// that ABC proves sequentially equivalent to the BLIF of the same run. Each
// tool runs once over all the modules.
#include "compil/compil_test_charts.h"
#include "driver/run_report.h"
#include "fba/fba_tools.h"
#include "verilog_writer.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

using namespace kelm_test;
using fba_test::run_command;
using fba_test::tool_available;

namespace {

// One run of kelm: a chart in one mode at one level, its module named after
// the run, the reactions it was given and what -run reported for them.
struct verilog_case {
    std::string module;
    std::string label;
    std::vector<std::string> inputs, outputs, steps;
    // Name -> the name the Verilog file writes, for the renamed names.
    std::map<std::string, std::string> written;
    std::vector<std::vector<int>> rows;
    std::vector<reported> report;

    std::string name_in_file(const std::string& name) const
    {
        const auto found = written.find(name);
        return found == written.end() ? name : found->second;
    }
};

std::string with_module_name(std::string text, const std::string& module)
{
    const size_t at = text.find("Name: ");
    text.replace(at, text.find('\n', at) - at, "Name: " + module);
    return text;
}

// One row of 0 and 1 per reaction; "-" for a chart without inputs.
std::string rows_text(const std::vector<std::vector<int>>& rows)
{
    std::string text;
    for (const std::vector<int>& row : rows)
        text += (row.empty() ? "-" : fba_test::bits(row)) + "\n";
    return text;
}

std::map<std::string, std::string> renamings(const std::string& err)
{
    static const std::regex warning("WARNING: \"([^\"]+)\" is a reserved name in Verilog: written \"([^\"]+)\"");
    std::map<std::string, std::string> written;
    for (std::sregex_iterator m(err.begin(), err.end(), warning), end; m != end; ++m)
        written[(*m)[1]] = (*m)[2];
    return written;
}

// "{1,3}" as one bit per step, in step order.
std::string situation_bits(const std::string& situation, const std::vector<std::string>& steps)
{
    std::set<std::string> active;
    std::istringstream names(situation.substr(1, situation.size() - 2));
    for (std::string name; std::getline(names, name, ',');)
        active.insert(name);
    std::string bits;
    for (const std::string& s : steps)
        bits += active.count(s) ? '1' : '0';
    return bits;
}

// Compiles the chart with -blif -verilog -run in dir; false when kelm
// refuses the chart in that mode.
bool compile(const scratch_dir& dir, const std::string& text, const std::string& label, bool equational, int level,
             std::vector<verilog_case>& cases)
{
    verilog_case c;
    c.module = "v" + std::to_string(cases.size());
    c.label = label + (equational ? " -equational" : "") + " -O" + std::to_string(level);
    const std::string chart_text = with_module_name(text, c.module);
    auto chart = compil_test::read_chart(chart_text);
    for (int k = 0; k < chart->nbr_inputs(); ++k)
        c.inputs.push_back(chart->nom_input(k));
    for (int j = 0; j < chart->nbr_outputs(); ++j)
        c.outputs.push_back(chart->nom_output(j));
    for (int s = 0; s < chart->nbr_etapes(); ++s)
        c.steps.push_back(chart->nom_etape(s));
    c.rows = fba_test::input_sequence(chart->nbr_inputs(), 24, static_cast<unsigned>(7 + cases.size()));
    write_file(dir.file(c.module + ".gt"), chart_text);
    write_file(dir.file(c.module + ".txt"), rows_text(c.rows));
    std::vector<std::string> args = {c.module, "-blif", "-verilog", "-O" + std::to_string(level), "-run",
                                     c.module + ".txt"};
    if (equational)
        args.push_back("-equational");
    const run_result r = run_kelm(dir.path(), args);
    if (r.status != 0)
        return false;
    c.written = renamings(r.err);
    c.report = parse_run(read_file(dir.file(c.module + ".run")));
    EXPECT_EQ(c.report.size(), c.rows.size()) << c.label;
    cases.push_back(c);
    return true;
}

// A testbench that resets every module at once, without a clock edge (the
// reset is asynchronous), prints each one's state, then drives each through
// the reactions that -run ran, printing the outputs before the clock edge and
// the state after it. expected receives what -run reported.
std::string testbench(const std::vector<verilog_case>& cases, std::string& expected)
{
    std::ostringstream decl, run;
    for (size_t k = 0; k < cases.size(); ++k) {
        const verilog_case& c = cases[k];
        const std::string p = "c" + std::to_string(k) + "_";
        decl << "  reg " << p << "clk = 1'b0;\n";
        for (size_t i = 0; i < c.inputs.size(); ++i)
            decl << "  reg " << p << "i" << i << " = 1'b0;\n";
        for (size_t j = 0; j < c.outputs.size(); ++j)
            decl << "  wire " << p << "o" << j << ";\n";
        decl << "  " << c.module << " u" << k << " (";
        for (size_t i = 0; i < c.inputs.size(); ++i)
            decl << "." << c.name_in_file(c.inputs[i]) << "(" << p << "i" << i << "), ";
        decl << ".reset(reset), .clk(" << p << "clk)";
        for (size_t j = 0; j < c.outputs.size(); ++j)
            decl << ", ." << c.name_in_file(c.outputs[j]) << "(" << p << "o" << j << ")";
        decl << ");\n";

        auto state = [&](const std::string& what) {
            run << "    $write(\"" << c.module << " " << what << " state \");\n";
            for (const std::string& s : c.steps)
                run << "    $write(\"%b\", u" << k << "." << c.name_in_file("X" + s) << ");\n";
            run << "    $display;\n";
        };
        state("reset");
        expected += c.module + " reset state " + situation_bits(c.report.front().before, c.steps) + "\n";
        for (size_t r = 0; r < c.rows.size(); ++r) {
            if (!c.report[r].run)
                continue;
            for (size_t i = 0; i < c.inputs.size(); ++i)
                run << "    " << p << "i" << i << " = 1'b" << c.rows[r][i] << ";\n";
            run << "    #1 $write(\"" << c.module << " " << r << " outputs \");\n";
            std::string outputs;
            for (size_t j = 0; j < c.outputs.size(); ++j) {
                run << "    $write(\"%b\", " << p << "o" << j << ");\n";
                const auto found = c.report[r].outputs.find(c.outputs[j]);
                outputs += found == c.report[r].outputs.end() ? "?" : std::to_string(found->second);
            }
            run << "    $display;\n    " << p << "clk = 1'b1;\n    #1 " << p << "clk = 1'b0;\n";
            expected += c.module + " " + std::to_string(r) + " outputs " + outputs + "\n";
            state(std::to_string(r));
            expected += c.module + " " + std::to_string(r) + " state " + situation_bits(c.report[r].after, c.steps) +
                        "\n";
        }
    }
    return "module tb;\n  reg reset = 1'b1;\n" + decl.str() +
           "  initial begin\n    #1 reset = 1'b0;\n    #1 reset = 1'b1;\n    #1;\n" + run.str() +
           "    $finish;\n  end\nendmodule\n";
}

// The Yosys script that turns each module into a netlist comparable with the
// BLIF file: the reset, simulated, gives the registers their initial values,
// then it is tied inactive and the registers take the implicit clock of the
// BLIF latches; renamed ports get back the chart's names. Nothing is
// optimised away: ABC's sequential proof wants latches on both sides.
std::string yosys_script(const std::vector<verilog_case>& cases)
{
    std::ostringstream s;
    for (const verilog_case& c : cases) {
        const std::string& m = c.module;
        s << "design -reset\nread_verilog " << m << ".v\nhierarchy -top " << m << "\nproc\nasync2sync\n"
          << "sim -clock clk -resetn reset -rstlen 2 -n 2 -w " << m << "\n"
          << "delete -port " << m << "/reset\ncd " << m << "\nconnect -set reset 1'b1\n";
        for (const auto& renamed : c.written)
            s << "rename " << renamed.second << " " << renamed.first << "\n";
        s << "cd ..\nformalff -clk2ff\ndelete -port " << m << "/clk\nsimplemap\nwrite_blif -gates " << m
          << "_v.blif\n";
    }
    return s.str();
}

// ABC's sequential proof fails on a netlist without inputs: both netlists of
// such a chart get one that nothing reads.
void add_unread_input(const std::string& path)
{
    std::string blif = read_file(path);
    const size_t line = blif.find('\n', blif.find(".model ")) + 1;
    const size_t end = blif.find('\n', line);
    if (blif.compare(line, end - line, "") == 0 || blif.compare(line, end - line, ".inputs") == 0)
        blif.replace(line, end - line, ".inputs unread");
    write_file(path, blif);
}

std::vector<std::string> test_charts()
{
    std::vector<std::string> paths;
    for (const char* name : {"door", "press", "lift"})
        paths.push_back(source_path(std::string("examples/") + name + ".gt"));
    for (const char* folder : {"tests/golden/driver", "tests/compil/charts", "tests/perf/charts"})
        for (const std::string& f : list_files(source_path(folder)))
            if (f.size() > 3 && f.compare(f.size() - 3, 3, ".gt") == 0)
                paths.push_back(source_path(std::string(folder) + "/" + f));
    return paths;
}

} // namespace

TEST(VerilogTarget, ToolsAgreeWithTheAutomatonAndTheBlif)
{
    for (const char* tool : {"verilator", "iverilog", "vvp", "yosys", "berkeley-abc"})
        if (!tool_available(tool))
            GTEST_SKIP() << "SKIPPED: " << tool << " is not installed";
    std::vector<std::pair<std::string, std::string>> charts;
    for (const std::string& path : test_charts())
        charts.push_back({path.substr(path.rfind('/') + 1), read_file(path)});
    // Random charts that the reachable mode compiles, half of them with an
    // assertion, under which the automaton leaves the next state open.
    std::mt19937 random(47);
    const size_t fixed = charts.size();
    while (charts.size() < fixed + 18) {
        const std::string text = compil_test::random_chart(random, charts.size() % 2 ? "\"not (a and b)\"" : "");
        if (compil_test::reachable_mode_compiles(text))
            charts.push_back({"random " + std::to_string(charts.size()), text});
    }

    scratch_dir dir;
    std::vector<verilog_case> cases;
    std::set<std::string> compiled;
    for (size_t k = 0; k < charts.size(); ++k)
        for (bool equational : {false, true})
            for (int level = 0; level <= 2; ++level) {
                // The examples at every level; the other charts take the
                // levels in turn, each level in both modes.
                if (k >= 3 && level != static_cast<int>(k % 3))
                    continue;
                if (compile(dir, charts[k].second, charts[k].first, equational, level, cases))
                    compiled.insert(charts[k].first + (equational ? " -equational" : ""));
            }
    // Every example compiles in both modes; the other charts where they can.
    for (const char* name : {"door.gt", "press.gt", "lift.gt"})
        for (const char* mode : {"", " -equational"})
            EXPECT_TRUE(compiled.count(name + std::string(mode))) << name << mode;
    std::string files;
    for (const verilog_case& c : cases)
        files += " " + c.module + ".v";

    std::string output;
    EXPECT_EQ(run_command("cd '" + dir.path() + "' && verilator --lint-only -Wall -Wno-MULTITOP" + files, output), 0)
        << output;
    EXPECT_EQ(output, "");

    std::string expected;
    write_file(dir.file("tb.v"), testbench(cases, expected));
    ASSERT_EQ(run_command("cd '" + dir.path() + "' && iverilog -g2005 -Wall -o tb tb.v" + files, output), 0) << output;
    EXPECT_EQ(output, "");
    ASSERT_EQ(run_command("cd '" + dir.path() + "' && vvp -n tb", output), 0) << output;
    // vvp ends with a line naming the $finish.
    output = output.substr(0, output.find("tb.v:"));
    std::istringstream got(output), want(expected);
    for (std::string g, w; std::getline(want, w);) {
        std::getline(got, g);
        const verilog_case& c = cases[std::stoul(w.substr(1, w.find(' ') - 1))];
        ASSERT_EQ(g, w) << c.label;
    }

    write_file(dir.file("netlists.ys"), yosys_script(cases));
    ASSERT_EQ(run_command("cd '" + dir.path() + "' && yosys -q -s netlists.ys", output), 0) << output;
    std::string proofs;
    for (const verilog_case& c : cases) {
        if (c.inputs.empty()) {
            add_unread_input(dir.file(c.module + ".blif"));
            add_unread_input(dir.file(c.module + "_v.blif"));
        }
        proofs += "dsec " + c.module + ".blif " + c.module + "_v.blif; ";
    }
    ASSERT_EQ(run_command("cd '" + dir.path() + "' && berkeley-abc -c '" + proofs + "'", output), 0) << output;
    std::istringstream verdicts(output);
    size_t k = 0;
    for (std::string line; std::getline(verdicts, line);) {
        if (line.find("Networks are") == std::string::npos)
            continue;
        ASSERT_LT(k, cases.size()) << output;
        EXPECT_EQ(line.rfind("Networks are equivalent", 0), 0u) << cases[k].label << ": " << line;
        ++k;
    }
    EXPECT_EQ(k, cases.size()) << output;
}

// The Verilog file is written after every other target, the automaton's
// picture and the reactions, so no other file changes by a byte. (The
// equational trace prints addresses, so that mode runs without -explain.)
TEST(VerilogTarget, OtherFilesKeepTheirBytes)
{
    const std::vector<std::string> every_target = {"-sc", "-tev", "-lustre", "-esterel", "-blif", "-vm", "-c",
                                                   "-ino", "-vhdl", "-doc", "-dot", "-run", "r.txt"};
    for (const char* name : {"door", "press", "lift"})
        for (const std::vector<std::string>& mode :
             {std::vector<std::string>{"-O0", "-intern"}, std::vector<std::string>{"-O1", "-explain", "-intern"},
              std::vector<std::string>{"-O2", "-explain"}, std::vector<std::string>{"-equational", "-O0"},
              std::vector<std::string>{"-equational", "-O1"}, std::vector<std::string>{"-equational", "-O2"}}) {
            SCOPED_TRACE(std::string(name) + " " + mode[0] + " " + mode[1]);
            scratch_dir without, with;
            for (const scratch_dir* d : {&without, &with}) {
                write_file(d->file(std::string(name) + ".gt"),
                           read_file(source_path(std::string("examples/") + name + ".gt")));
                write_file(d->file("r.txt"), std::string(name) == "door" ? "11\n00\n10\n" : "111\n000\n101\n");
            }
            std::vector<std::string> args = {name};
            args.insert(args.end(), every_target.begin(), every_target.end());
            args.insert(args.end(), mode.begin(), mode.end());
            const run_result a = run_kelm(without.path(), args);
            args.push_back("-verilog");
            const run_result b = run_kelm(with.path(), args);
            ASSERT_EQ(a.status, 0) << a.err;
            ASSERT_EQ(b.status, 0) << b.err;
            EXPECT_EQ(a.out, b.out);
            EXPECT_EQ(a.err, b.err);
            std::vector<std::string> files = list_files(without.path());
            files.push_back(std::string(name) + ".v");
            std::sort(files.begin(), files.end());
            EXPECT_EQ(list_files(with.path()), files);
            for (const std::string& file : list_files(without.path()))
                EXPECT_EQ(mask_cpu_time(read_file(without.file(file))), mask_cpu_time(read_file(with.file(file))))
                    << file;
        }
}

// A chart whose module is named like one of its signals (an output here):
// the language allows it, Verilator does not, so the module gets another
// name, reported once.
TEST(VerilogTarget, ModuleNamedLikeASignal)
{
    struct Name {
        std::string module;
        std::set<String> signals;
        std::string written;
    } names[] = {
        {"pump", {"a", "pumps"}, "pump"},
        {"pump", {"a", "pump"}, "pump_module"},
        {"pump", {"pump", "pump_module", "pump_module2"}, "pump_module3"},
    };
    for (const Name& n : names)
        EXPECT_EQ(Verilog_module_name(n.module, n.signals), n.written) << n.written;

    std::string chart = read_file(source_path("examples/door.gt"));
    chart.replace(chart.find("Name: door"), 10, "Name: motor");
    for (const char* mode : {"-O1", "-equational"}) {
        scratch_dir dir;
        write_file(dir.file("motor.gt"), chart);
        const run_result r = run_kelm(dir.path(), {"motor", "-verilog", mode});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string warning = "WARNING: the module \"motor\" has the name of one of its signals, which "
                                    "Verilator refuses: written \"motor_module\" in motor.v\n";
        EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(warning), r.err.rfind(warning));
        const std::string v = read_file(dir.file("motor.v"));
        EXPECT_EQ(v.rfind("// Verilog generation from motor_module\n\nmodule motor_module (\n", 0), 0u) << v;
        EXPECT_NE(v.find("  output wire motor\n"), std::string::npos) << v;
        if (tool_available("verilator")) {
            std::string output;
            EXPECT_EQ(run_command("cd '" + dir.path() + "' && verilator --lint-only -Wall -Wno-DECLFILENAME motor.v",
                                  output),
                      0)
                << output;
        }
    }
}
