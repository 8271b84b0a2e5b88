// The generated netlists and programs go through the real tools: gcc builds
// and runs the C file against a direct evaluation of the equations, GHDL
// analyses, elaborates and simulates the VHDL, ABC reads the BLIF.
#include "targets/target_writing.h"
#include "b_automaton.h"
#include "equations/equation_fixture.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace eq_fixture;
using kelm_test::scratch_dir;
using kelm_test::write_file;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// The module name prefixes the generated files and, in the C harness, the exported symbols.
struct fixture_case {
    const char* module;
    chart_def chart;
};

std::vector<fixture_case> fixture_cases()
{
    // boucle is the looping chart, so every target also receives an automaton rewritten by loop
    // breaking.
    return {{"deux", two_step_chart()}, {"trois", three_step_chart()}, {"boucle", loop_chart()}};
}

// Same as the helper in the automaton tests, but stderr is captured from before build.
std::unique_ptr<b_automaton> sorted(const chart_def& chart)
{
    CaptureStderr();
    std::unique_ptr<b_automaton> automaton = build(chart);
    std::ostringstream log;
    EXPECT_EQ(automaton->make_sortable(0, 0, log), 1);
    GetCapturedStderr();
    return automaton;
}

// Expected printout of the harnesses: one line per reaction.
std::string expected_lines(const b_automaton& automaton, const std::vector<trace_line>& trace, bool registers)
{
    // Each row lists the outputs in declaration order, then the registers when asked, every value
    // followed by a space, exactly as the harnesses print them.
    std::string text;
    for (const trace_line& line : trace) {
        std::string row;
        for (const String& o : automaton.output_names())
            row += std::to_string(line.outputs.at(o)) + " ";
        if (registers)
            for (const String& s : automaton.state_names())
                row += std::to_string(line.registers.at(s)) + " ";
        text += row + "\n";
    }
    return text;
}

std::string c_harness(const b_automaton& automaton, const String& module,
                      const std::vector<std::map<String, int>>& inputs)
{
    // The harness reaches the generated code through names made of the module, an underscore and
    // the symbol.
    const String p = module + "_";
    std::ostringstream c;
    c << "#include <stdio.h>\n#include \"" << module << ".h\"\n";
    for (const String& s : automaton.state_names())
        c << "extern int " << p << s << ";\n";
    // An extra column, always 0, keeps each row non-empty when the chart has no input, since C
    // allows no zero-length array.
    c << "static const int inputs[" << inputs.size() << "][" << automaton.nb_inputs() + 1 << "] = {\n";
    for (const auto& valuation : inputs) {
        c << "  {";
        for (const String& x : automaton.input_names())
            c << valuation.at(x) << ", ";
        c << "0},\n";
    }
    c << "};\nint main(void)\n{\n  int k;\n";
    for (const String& o : automaton.output_names())
        c << "  int out_" << o << " = 0;\n";
    // Builds the argument list passed to both entry points: one value per input by position, then
    // a pointer per output.
    auto arguments = [&](const String& row) {
        std::string text;
        for (int i = 0; i < automaton.nb_inputs(); i++)
            text += (text.empty() ? "" : ", ") + row + "[" + std::to_string(i) + "]";
        for (const String& o : automaton.output_names())
            text += (text.empty() ? "" : ", ") + std::string("&out_") + o;
        return text;
    };
    // Reset gets the first valuation. Then each reaction prints its outputs and registers as 0 or
    // 1 through != 0.
    c << "  " << p << "reset_automaton(" << arguments("inputs[0]") << ");\n";
    c << "  for (k = 0; k < " << inputs.size() << "; k++) {\n";
    c << "    " << p << "automaton(" << arguments("inputs[k]") << ");\n";
    for (const String& o : automaton.output_names())
        c << "    printf(\"%d \", out_" << o << " != 0);\n";
    for (const String& s : automaton.state_names())
        c << "    printf(\"%d \", " << p << s << " != 0);\n";
    c << "    printf(\"\\n\");\n  }\n  return 0;\n}\n";
    return c.str();
}

std::string vhdl_testbench(const b_automaton& automaton, const String& module,
                           const std::vector<std::map<String, int>>& inputs)
{
    std::ostringstream v;
    // The bench drives every input and output port of the generated entity, plus reset and clk.
    v << "use std.textio.all;\n\nentity bench is\nend bench;\n\narchitecture run of bench is\n";
    v << "  signal reset, clk : bit := '0';\n";
    for (const String& x : automaton.input_names())
        v << "  signal " << x << " : bit := '0';\n";
    for (const String& o : automaton.output_names())
        v << "  signal " << o << " : bit;\n";
    v << "begin\n  dut: entity work." << module << " port map (";
    for (const String& x : automaton.input_names())
        v << x << " => " << x << ", ";
    v << "reset => reset, clk => clk";
    for (const String& o : automaton.output_names())
        v << ", " << o << " => " << o;
    // Reset rises after 5 ns. For each valuation the inputs are set, a clock pulse follows, and
    // the outputs are written 5 ns after the falling edge.
    v << ");\n  process\n    variable l : line;\n  begin\n    wait for 5 ns;\n    reset <= '1';\n    wait for 5 ns;\n";
    for (const auto& valuation : inputs) {
        for (const String& x : automaton.input_names())
            v << "    " << x << " <= '" << valuation.at(x) << "';\n";
        v << "    wait for 5 ns; clk <= '1'; wait for 5 ns; clk <= '0'; wait for 5 ns;\n";
        for (const String& o : automaton.output_names())
            v << "    write(l, " << o << "); write(l, ' ');\n";
        v << "    writeline(output, l);\n";
    }
    v << "    wait;\n  end process;\nend run;\n";
    return v.str();
}

// Single quotes keep the scratch path a single shell word.
std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace

TEST(EquationTools, CProgramAgreesWithTheEquations)
{
    for (const fixture_case& f : fixture_cases()) {
        std::unique_ptr<b_automaton> automaton = sorted(f.chart);
        scratch_dir dir;
        const String module = f.module;
        {
            // The block closes both streams, so the files are complete before gcc reads them.
            std::ofstream c_file(dir.file(module + ".c")), h_file(dir.file(module + ".h"));
            // The C file and its header are passed in that order.
            put_target(*automaton, module, target_id::c, {&c_file, &h_file}, {2});
        }
        // Seed 11 fixes 48 valuations, and the same ones feed the harness and the direct
        // evaluation.
        const auto inputs = input_sequence(automaton->input_names(), 48, 11);
        write_file(dir.file("harness.c"), c_harness(*automaton, module, inputs));
        std::string output;
        ASSERT_EQ(run_command("cd " + quoted(dir.path()) + " && gcc -std=c99 -c " + module + ".c", output), 0)
            << module << "\n" << output;
        // ASSERT ends the test at the first fixture that fails to build or run, with the tool
        // output attached.
        ASSERT_EQ(run_command("cd " + quoted(dir.path()) + " && gcc -std=c99 -o harness harness.c " + module +
                                  ".o && ./harness",
                              output),
                  0)
            << module << "\n" << output;
        // The program's stdout must match the direct evaluation row for row, registers included.
        EXPECT_EQ(output, expected_lines(*automaton, simulate(*automaton, inputs), true)) << module;
    }
}

TEST(EquationTools, ArduinoSketchCompilesAsCpp)
{
    for (const fixture_case& f : fixture_cases()) {
        std::unique_ptr<b_automaton> automaton = sorted(f.chart);
        scratch_dir dir;
        std::ofstream sketch(dir.file("sketch.cpp"));
        // The sketch is only compiled, never run.
        put_target(*automaton, f.module, target_id::ino, sketch, {2, false, {}, {automaton->output_names()[0]}});
        // Closed so that g++ reads a complete file.
        sketch.close();
        std::string output;
        EXPECT_EQ(run_command("cd " + quoted(dir.path()) + " && g++ -c sketch.cpp", output), 0)
            << f.module << "\n" << output;
    }
}

TEST(EquationTools, GhdlAnalysesElaboratesAndSimulatesTheVhdl)
{
    for (const fixture_case& f : fixture_cases()) {
        std::unique_ptr<b_automaton> automaton = sorted(f.chart);
        const String module = f.module;
        // Both flavours must analyse and elaborate; the altera one also selects the standard IEEE
        // library.
        for (int altera : {0, 1}) {
            scratch_dir dir;
            {
                std::ofstream vhdl(dir.file(module + ".vhd"));
                put_target(*automaton, module, target_id::vhdl, vhdl, {0, altera != 0});
            }
            const std::string options = altera ? " --std=93 --ieee=standard" : " --std=93";
            std::string output;
            ASSERT_EQ(run_command("cd " + quoted(dir.path()) + " && ghdl -a" + options + " " + module +
                                      ".vhd && ghdl -e" + options + " " + module,
                                  output),
                      0)
                << module << " altera " << altera << "\n" << output;
            if (altera)
                continue;
            // The plain flavour runs in a bench: outputs after each falling edge.
            const auto inputs = input_sequence(automaton->input_names(), 32, 5);
            // The bench prints outputs only, so the expected rows leave the registers out.
            write_file(dir.file("bench.vhd"), vhdl_testbench(*automaton, module, inputs));
            ASSERT_EQ(run_command("cd " + quoted(dir.path()) + " && ghdl -a" + options +
                                      " bench.vhd && ghdl -e" + options + " bench && ghdl -r" + options + " bench",
                                  output),
                      0)
                << module << "\n" << output;
            EXPECT_EQ(output, expected_lines(*automaton, simulate(*automaton, inputs), false)) << module;
        }
    }
}

TEST(EquationTools, AbcReadsTheBlif)
{
    for (const fixture_case& f : fixture_cases()) {
        std::unique_ptr<b_automaton> automaton = sorted(f.chart);
        scratch_dir dir;
        {
            std::ofstream blif(dir.file("netlist.blif"));
            put_target(*automaton, f.module, target_id::blif, blif, {});
        }
        std::string output;
        // ABC reads the netlist and prints the statistics line checked below.
        ASSERT_EQ(run_command("cd " + quoted(dir.path()) + " && berkeley-abc -c 'read_blif netlist.blif; print_stats'",
                              output),
                  0)
            << output;
        // ABC answers 0 even when it refuses a file: read its words instead.
        const std::string stats = "i/o = " + std::string(automaton->nb_inputs() < 10 ? "   " : "  ") +
                                  std::to_string(automaton->nb_inputs()) + "/" +
                                  std::string(automaton->nb_outputs() < 10 ? "    " : "   ") +
                                  std::to_string(automaton->nb_outputs()) + "  lat = " +
                                  std::string(automaton->nb_states() < 10 ? "   " : "  ") +
                                  std::to_string(automaton->nb_states());
        // Counts under 10 get one more padding space, so the two-step chart, with two inputs, two
        // outputs and two registers, must show "i/o =    2/    2  lat =    2".
        EXPECT_NE(output.find(stats), std::string::npos) << f.module << "\n" << output;
        // "rror" also catches a lowercase "error".
        for (const char* complaint : {"Warning", "Error", "Cannot", "Skipping", "non-driven", "rror"})
            EXPECT_EQ(output.find(complaint), std::string::npos) << f.module << "\n" << output;
    }
}
