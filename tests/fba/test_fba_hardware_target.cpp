// The VHDL target analysed, elaborated and simulated by GHDL, and the BLIF
// target read by ABC and proved sequentially equivalent to a netlist built
// directly from the automaton's raw functions.
#include "fba/fba_fixtures.h"
#include "fba/fba_tools.h"
#include "kelm_test_util.h"
#include "targets/target_writing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace fba_test;
using kelm_test::scratch_dir;

namespace {

// Renaming the chart gives each case its own entity and file name, so several flavours of one
// fixture can share one scratch directory.
std::unique_ptr<FBA> build_named(chart (*make)(), const std::string& name)
{
    chart c = make();
    c.name = name;
    return build(c);
}

void write_vhdl(const FBA& fba, const std::string& path, int altera, int level)
{
    std::ofstream out(path);
    // A nonzero altera value turns into the boolean option of the VHDL writer.
    put_target(fba, target_id::vhdl, out, {level, altera != 0});
}

void write_blif(const FBA& fba, const std::string& path, int level)
{
    std::ofstream out(path);
    // The BLIF writer reports completion on standard output; capturing it keeps that line out of
    // the test log and checks its text.
    testing::internal::CaptureStdout();
    put_target(fba, target_id::blif, out, {level});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BLIF_PUT terminated ...\n");
}

// A testbench that resets the entity, then per input vector samples it on a
// rising clock edge and reports the outputs after the falling one.
std::string testbench(const FBA& fba, const std::vector<std::vector<int>>& sequence)
{
    // The entity's ports are prefixed by the automaton's name: N_input, N_reset, N_clk and
    // N_action.
    const std::string N = fba.get_name();
    const int m = fba.get_inputs_number();
    const int a = fba.get_actions_number();
    std::ostringstream t;
    t << "entity tb is\nend tb;\n\narchitecture bench of tb is\n";
    t << "  signal reset, clk : bit := '0';\n";
    for (int k = 0; k < m; k++)
        t << "  signal i_" << fba.get_input(k) << " : bit := '0';\n";
    for (int j = 0; j < a; j++)
        t << "  signal o_" << fba.get_action(j) << " : bit;\n";
    // Each vector has m+1 bits: every row writes the m input bits and then a trailing 0, e.g. with
    // m=2 the row {1,0} becomes "100". The extra bit keeps the type non-empty when there are no
    // inputs.
    t << "  type vectors is array (natural range <>) of bit_vector(0 to " << m << ");\n";
    t << "  constant seq : vectors := (";
    for (size_t r = 0; r < sequence.size(); r++) {
        t << (r > 0 ? ", " : "") << "\"";
        for (int k = 0; k < m; k++)
            t << sequence[r][k];
        t << "0\"";
    }
    t << ");\nbegin\n  dut: entity work." << N << " port map(";
    for (int k = 0; k < m; k++)
        t << N << "_" << fba.get_input(k) << " => i_" << fba.get_input(k) << ", ";
    t << N << "_reset => reset, " << N << "_clk => clk";
    for (int j = 0; j < a; j++)
        t << ", " << N << "_" << fba.get_action(j) << " => o_" << fba.get_action(j);
    t << ");\n  process\n  begin\n";
    // Reset is driven 0 for 1 ns and then 1 before the first vector is applied.
    t << "    reset <= '0';\n    wait for 1 ns;\n    reset <= '1';\n    wait for 1 ns;\n";
    t << "    for r in seq'range loop\n";
    for (int k = 0; k < m; k++)
        t << "      i_" << fba.get_input(k) << " <= seq(r)(" << k << ");\n";
    // Per vector: inputs set, 1 ns, rising clock edge, 1 ns, falling edge, 1 ns, then the outputs
    // are reported, so each report follows one full clock cycle.
    t << "      wait for 1 ns;\n      clk <= '1';\n      wait for 1 ns;\n      clk <= '0';\n      wait for 1 ns;\n";
    // The report reads "outputs " followed by each output's bit image, e.g. "outputs '1''0'", the
    // same text vhdl_outputs builds.
    t << "      report \"outputs \"";
    for (int j = 0; j < a; j++)
        t << " & bit'image(o_" << fba.get_action(j) << ")";
    t << ";\n    end loop;\n    wait;\n  end process;\nend bench;\n";
    return t.str();
}

// The expected report text for one reaction: actions {1,0} give "outputs '1''0'".
std::string vhdl_outputs(const std::vector<int>& actions)
{
    std::string text = "outputs ";
    for (int v : actions)
        text += v ? "'1'" : "'0'";
    return text;
}

} // namespace

TEST(FbaVhdlTarget, GhdlAnalysesAndElaboratesBothFlavours)
{
    if (!tool_available("ghdl"))
        GTEST_SKIP() << "SKIPPED: ghdl is not installed";
    struct Case {
        chart (*make)();
        const char* name;
        int altera;
        int level;
    } cases[] = {
        {mixer_chart, "mixer", 0, 0},
        {mixer_chart, "mixer_altera", 1, 2},
        {press_chart, "press", 1, 1},
        {press_chart, "press_plain", 0, 2},
        {bare_chart, "bare", 0, 0},
        {bare_chart, "bare_altera", 1, 1},
    };
    scratch_dir dir;
    for (const Case& c : cases) {
        auto fba = build_named(c.make, c.name);
        write_vhdl(*fba, dir.file(std::string(c.name) + ".vhd"), c.altera, c.level);
        // The altera flavour is analysed with --ieee=standard as well; the plain one needs only
        // --std=93.
        const std::string options = c.altera ? "--std=93 --ieee=standard" : "--std=93";
        std::string output;
        // Analysis and elaboration run inside the scratch directory so the work library is created
        // there.
        EXPECT_EQ(run_command("cd '" + dir.path() + "' && ghdl -a " + options + " " + c.name + ".vhd && ghdl -e " +
                                  options + " " + c.name,
                              output),
                  0)
            << c.name << "\n"
            << output;
    }
}

TEST(FbaVhdlTarget, SimulationAgreesWithTheAutomaton)
{
    if (!tool_available("ghdl"))
        GTEST_SKIP() << "SKIPPED: ghdl is not installed";
    scratch_dir dir;
    auto fba = build(mixer_chart());
    write_vhdl(*fba, dir.file("mixer.vhd"), 0, 1);
    const auto sequence = input_sequence(fba->get_inputs_number(), 30, 5u);
    std::ofstream(dir.file("tb.vhd")) << testbench(*fba, sequence);
    std::string output;
    ASSERT_EQ(run_command("cd '" + dir.path() + "' && ghdl -a --std=93 mixer.vhd tb.vhd && ghdl -e --std=93 tb && "
                          "ghdl -r --std=93 tb",
                          output),
              0)
        << output;
    std::vector<std::string> reported;
    std::istringstream lines(output);
    // Each report line from ghdl contains "(report note): " (15 characters); what follows it is
    // the reported text.
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("(report note): ");
        if (at != std::string::npos)
            reported.push_back(line.substr(at + 15));
    }
    std::vector<std::string> expected;
    // simulate yields one reaction per input vector, compared in order with the reports.
    for (const reaction& r : simulate(*fba, sequence))
        expected.push_back(vhdl_outputs(r.actions));
    EXPECT_EQ(reported, expected);
}

namespace {

// A ".names" block listing every assignment of vars on which f is 1; a
// function that is never 1 becomes the constant without fanin.
void minterm_rows(const FBA& fba, const bdd& f, const std::vector<int>& vars, const std::string& output,
                  std::ostream& out)
{
    bddpp_manager* m = fba.get_manager();
    // One value per manager variable; those not enumerated stay 2 while the variables in vars take
    // 0 or 1.
    std::vector<int> values(m->Nb_vars(), 2);
    std::ostringstream rows;
    // Bit v of the minterm number is the value of vars[v], and the row text lists the values in
    // that same order, matching the .names header.
    for (long minterm = 0; minterm < (1L << vars.size()); minterm++) {
        std::string row;
        for (size_t v = 0; v < vars.size(); v++) {
            values[vars[v]] = (minterm >> v) & 1;
            row += values[vars[v]] ? '1' : '0';
        }
        // A row is kept only when f evaluates to constant 1 under the assignment.
        if (m->Bdd_is_one_tautologic(m->Bdd_eval(f, values.data())))
            rows << row << " 1\n";
    }
    // With no row the block is ".names output" alone, the BLIF constant 0.
    if (rows.str().empty()) {
        out << ".names " << output << "\n";
        return;
    }
    out << ".names";
    for (int v : vars)
        out << " " << m->Name_var_by_index(v);
    out << " " << output << "\n" << rows.str();
}

// The automaton as a netlist whose next states are the raw rising
// conditions and whose outputs are the raw emissions, as truth tables.
std::string reference_blif(const FBA& fba)
{
    // Latches take the Xnext signal to X, with the initial value the automaton gives the variable.
    const int n = fba.get_state_variables_number();
    const int m = fba.get_inputs_number();
    std::ostringstream b;
    b << ".model " << fba.get_name() << "\n.inputs";
    for (int k = 0; k < m; k++)
        b << " " << fba.get_input(k);
    b << "\n.outputs";
    for (int j = 0; j < fba.get_actions_number(); j++)
        b << " " << fba.get_action(j);
    b << "\n";
    for (int i = 0; i < n; i++)
        b << ".latch " << fba.get_variable(i) << "next " << fba.get_variable(i) << " "
          << (fba.variable_initialy_true(i) ? 1 : 0) << "\n";
    // current holds the current-state variables and the inputs; all holds every variable,
    // next-state ones included.
    std::vector<int> current, all;
    for (int v = 0; v < 2 * n + m; v++) {
        if (v < n || v >= 2 * n)
            current.push_back(v);
        all.push_back(v);
    }
    // A next state is the raw forcing-to-1 function, tabulated over current states and inputs
    // only.
    for (int i = 0; i < n; i++)
        minterm_rows(fba, fba.get_forcing_to_1(i), current, fba.get_variable(i) + "next", b);
    // Emissions are tabulated over all 2n+m variables because they can read the next situation;
    // the next-state variables are named Xnext, the same signals the latches load.
    for (int j = 0; j < fba.get_actions_number(); j++)
        minterm_rows(fba, fba.get_action_emission(j), all, fba.get_action(j), b);
    b << ".end\n";
    return b.str();
}

} // namespace

TEST(FbaBlifTarget, AbcReadsEveryLevel)
{
    if (!tool_available("berkeley-abc"))
        GTEST_SKIP() << "SKIPPED: berkeley-abc is not installed";
    scratch_dir dir;
    std::string commands;
    int files = 0;
    // Four fixtures at three levels each: 12 BLIF files read in one ABC run.
    for (chart (*make)() : {door_chart, press_chart, mixer_chart, bare_chart}) {
        auto fba = build(make());
        for (int level = 0; level <= 2; level++) {
            const std::string file = fba->get_name() + std::to_string(level) + ".blif";
            write_blif(*fba, dir.file(file), level);
            commands += "read_blif " + file + "; print_stats; ";
            files++;
        }
    }
    std::string output;
    ASSERT_EQ(run_command("cd '" + dir.path() + "' && berkeley-abc -c '" + commands + "'", output), 0) << output;
    EXPECT_EQ(output.find("failed"), std::string::npos) << output;
    // "rror" matches both "Error" and "error".
    EXPECT_EQ(output.find("rror"), std::string::npos) << output;
    size_t stats = 0;
    // print_stats writes one "i/o =" line per network, so the count must equal the number of files
    // read.
    for (size_t at = output.find("i/o ="); at != std::string::npos; at = output.find("i/o =", at + 1))
        stats++;
    EXPECT_EQ(stats, static_cast<size_t>(files)) << output;
}

TEST(FbaBlifTarget, AbcProvesTheLevelsAndTheRawFunctionsEquivalent)
{
    if (!tool_available("berkeley-abc"))
        GTEST_SKIP() << "SKIPPED: berkeley-abc is not installed";
    scratch_dir dir;
    struct Case {
        chart (*make)();
        const char* first;
        const char* second;
    } cases[] = {
        {mixer_chart, "level0", "level2"},
        {mixer_chart, "level1", "reference"},
        {press_chart, "level2", "reference"},
        {door_chart, "level0", "reference"},
    };
    // Each case rewrites level0..2.blif and reference.blif under the same names, so ABC compares
    // only the current fixture's files.
    for (const Case& c : cases) {
        auto fba = build(c.make());
        for (int level = 0; level <= 2; level++)
            write_blif(*fba, dir.file("level" + std::to_string(level) + ".blif"), level);
        std::ofstream(dir.file("reference.blif")) << reference_blif(*fba);
        std::string output;
        // dsec checks sequential equivalence of the two networks from their initial latch values.
        ASSERT_EQ(run_command("cd '" + dir.path() + "' && berkeley-abc -c 'dsec " + c.first + ".blif " + c.second +
                                  ".blif'",
                              output),
                  0)
            << output;
        EXPECT_NE(output.find("Networks are equivalent."), std::string::npos)
            << fba->get_name() << ": " << c.first << " against " << c.second << "\n"
            << output;
    }
}
