// kelm -equational end to end: the hand-written golden files of the two-step
// chart, every target on the example charts checked by the real tools, the C
// program against a direct evaluation of the chart, the log and the
// progress lines, and the charts whose equations cannot be ordered.
#include "compil/compil_test_charts.h"
#include "compil/equational_reference.h"
#include "equations/equation_fixture.h"
#include "kelm_test_util.h"
#include "robustness/limited_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace kelm_test;

namespace {

// The chart of the hand-built two-step automaton (tests/equations): the
// guarded 1 -> 2 on a, the unguarded 2 -> 1 on b; step 2 emits o while
// active and p on its activation when b holds.
const std::string two_step_chart =
    "Name: deux\nInput:\n\"a\": bool\n\"b\": bool\nEndInput:\nOutput:\n\"o\": bool\n\"p\": event\nEndOutput:\n"
    "Step:\nIS: 1 0 0\nNS: 2 0 100\nAction:\n0 \"N\" : \"1\"\n1 \"P\" : \"b\"\nEndAction:\nEndStep:\n"
    "Transition:\n1 0 50 FR: (0) TO: (1) : \"a:\",\n2 0 150 FR: (1) TO: (0) : \"b\"\nEndTransition:\n"
    "Link:\nEndLinkTable:\nAssertion:\nEndAssertion:\n";

// -sc is included even though equational mode refuses it, so that the refusal message can be
// checked. -doc also counts as a target.
const std::vector<std::string> every_target = {"-sc", "-tev", "-lustre", "-esterel", "-blif", "-vm",  "-intern",
                                               "-c",  "-ino", "-vhdl",   "-doc"};

// Returns the text between the first occurrence of from and the next occurrence of to after it.
// For example, between("a[x]b", "[", "]") gives "x". A missing marker gives a "<... not found>"
// text instead of an exception, so the failing EXPECT shows which marker was missing.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t begin = text.find(from);
    if (begin == std::string::npos)
        return "<" + from + " not found>";
    const size_t end = text.find(to, begin + from.size());
    if (end == std::string::npos)
        return "<" + to + " not found>";
    return text.substr(begin + from.size(), end - begin - from.size());
}

std::string golden(const std::string& name)
{
    return read_file(source_path("tests/golden/equations/" + name));
}

// The quotes keep a scratch path with blanks as one shell word.
std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// ABC answers 0 even when it refuses a file: read its words instead.
void expect_abc_reads(const std::string& dir, const std::string& blif, const std::string& label)
{
    std::string output;
    // print_stats writes its "i/o =" line only once the BLIF file has been read. Each complaint
    // word below must be absent; "rror" covers both "Error" and "error".
    ASSERT_EQ(eq_fixture::run_command("cd " + quoted(dir) + " && berkeley-abc -c 'read_blif " + blif +
                                          "; print_stats'",
                                      output),
              0)
        << label << "\n" << output;
    EXPECT_NE(output.find("i/o ="), std::string::npos) << label << "\n" << output;
    for (const char* complaint : {"Warning", "rror", "Cannot", "Skipping", "non-driven"})
        EXPECT_EQ(output.find(complaint), std::string::npos) << label << "\n" << output;
}

// A program that runs the automaton of module m on the inputs and prints,
// per reaction, the outputs then the registers.
std::string c_harness(const tpen_fichier& chart, const std::vector<std::map<String, int>>& inputs)
{
    // The prefix ties the harness to module m: it includes m.h and declares the step registers
    // m_X<step> as extern.
    const std::string p = "m_";
    std::ostringstream c;
    c << "#include <stdio.h>\n#include \"m.h\"\n";
    for (int s = 0; s < chart.nbr_etapes(); ++s)
        c << "extern int " << p << "X" << chart.nom_etape(s) << ";\n";
    c << "int main(void)\n{\n";
    // One int per output receives its value through a pointer on every call.
    for (int j = 0; j < chart.nbr_outputs(); ++j)
        c << "  int out_" << chart.nom_output(j) << " = 0;\n";
    // Builds the arguments of a call: the input values in chart order, then the addresses of the
    // outputs. The separator test on arguments.empty() keeps a chart without inputs from starting
    // with a comma.
    auto call = [&](const std::map<String, int>& valuation) {
        std::string arguments;
        for (int i = 0; i < chart.nbr_inputs(); ++i)
            arguments += (i ? ", " : "") + std::to_string(valuation.at(chart.nom_input(i)));
        for (int j = 0; j < chart.nbr_outputs(); ++j)
            arguments += (arguments.empty() ? "" : ", ") + std::string("&out_") + chart.nom_output(j);
        return arguments;
    };
    // The reset takes the first valuation of the sequence, and that same valuation then drives the
    // first reaction.
    c << "  " << p << "reset_automaton(" << call(inputs.front()) << ");\n";
    // Each reaction prints one line: every output as 0 or 1, then every step register, each
    // followed by a blank. expected_lines writes the same format.
    for (const auto& valuation : inputs) {
        c << "  " << p << "automaton(" << call(valuation) << ");\n";
        for (int j = 0; j < chart.nbr_outputs(); ++j)
            c << "  printf(\"%d \", out_" << chart.nom_output(j) << " != 0);\n";
        for (int s = 0; s < chart.nbr_etapes(); ++s)
            c << "  printf(\"%d \", " << p << "X" << chart.nom_etape(s) << " != 0);\n";
        c << "  printf(\"\\n\");\n";
    }
    c << "  return 0;\n}\n";
    return c.str();
}

// Builds the same lines from the reference reactions. Registers are looked up as "X" followed by
// the step name, and every reaction must be determined.
std::string expected_lines(const tpen_fichier& chart, const std::vector<eq_reference::reaction>& reactions)
{
    std::string text;
    for (const eq_reference::reaction& r : reactions) {
        EXPECT_TRUE(r.determined);
        for (int j = 0; j < chart.nbr_outputs(); ++j)
            text += std::to_string(r.outputs.at(chart.nom_output(j))) + " ";
        for (int s = 0; s < chart.nbr_etapes(); ++s)
            text += std::to_string(r.registers.at("X" + chart.nom_etape(s))) + " ";
        text += "\n";
    }
    return text;
}

// The text of a chart with module name m.
std::string renamed(const std::string& chart)
{
    // Only the first line, the Name line, is replaced, so kelm writes m.c and m.h with the m_
    // prefix that c_harness expects.
    return "Name: m\n" + chart.substr(chart.find('\n') + 1);
}

// A production cell: stations working in parallel, each a sequence of steps
// driven by its own sensors (fwd, low, gripped, high, home, ok) with a
// two-step sequence of commands, joined by an indexing step that restarts
// the cycle. Four stations of eight steps with an unguarded start give
// tests/driver/plant_cell.gt.txt byte for byte. The whole cycle is then a
// loop of unguarded transitions, which the equations break on the sensors;
// with the start guarded there is no loop.
std::string plant_cell(int stations, int steps, bool guarded_start)
{
    const std::vector<std::string> sensors = {"fwd", "low", "gripped", "high", "home", "ok"};
    const std::vector<std::string> commands = {"fwd_cmd", "down_cmd", "grip", "up_cmd", "back_cmd", "done"};
    // Receptivity of the j-th transition of a station, and the actions (command
    // indices) of its j-th step; the last command is an event, pulsed.
    const std::vector<std::string> moves = {"fwd", "low", "gripped", "high", "home", "not gripped", "ok"};
    const std::vector<std::vector<int>> acts = {{0}, {1}, {2}, {3, 2}, {4, 2}, {}, {5}, {}};
    // The base makes the station number the leading digit of each step name. With 8 steps, station
    // A gets steps 11 to 18 and station B gets 21 to 28. With 100 steps the base is 1000, so A
    // gets 1001 to 1100.
    const int step_base = steps < 10 ? 10 : steps < 100 ? 100 : 1000;
    auto station = [](int k) { return std::string(1, static_cast<char>('A' + k)); };
    std::ostringstream g;
    g << "Name: plant_cell\nInput:\n\"start\": bool\n\"idx_done\": bool\n";
    for (int k = 0; k < stations; ++k)
        for (const std::string& sensor : sensors)
            g << "\"" << station(k) << "_" << sensor << "\": bool\n";
    g << "EndInput:\nOutput:\n";
    for (int k = 0; k < stations; ++k)
        for (const std::string& command : commands)
            g << "\"" << station(k) << "_" << command << "\": " << (command == "done" ? "event" : "bool") << "\n";
    // Each station has six outputs, numbered 6k to 6k+5 in the order of commands. index_motor,
    // cycles and ready follow at 6*stations, +1 and +2, the numbers used by the actions below.
    g << "\"index_motor\": bool\n\"cycles\": event\n\"ready\": bool\nEndOutput:\nStep:\n";
    int index = 0;
    // Writes one step, placed from a running index over all the steps, with its actions held while
    // active ("N") or pulsed ("P"). A step without actions gets no Action block.
    auto step = [&](const std::string& type, int name, const std::vector<std::pair<int, const char*>>& actions) {
        g << type << ": " << name << " " << 40 + 60 * (index % 10) << " " << 40 + 80 * index << "\n";
        ++index;
        if (actions.empty())
            return;
        g << "Action:\n";
        for (const auto& action : actions)
            g << action.first << " \"" << action.second << "\" : \"1\"\n";
        g << "EndAction:\n";
    };
    const int outputs = 6 * stations;
    // The initial step 0 holds ready; the join step 90 drives index_motor and pulses cycles.
    step("IS", 0, {{outputs + 2, "N"}});
    for (int k = 0; k < stations; ++k)
        for (int j = 0; j < steps; ++j) {
            std::vector<std::pair<int, const char*>> actions;
            // The step's place in the station picks its actions from acts, repeating every 8
            // steps. Command 5, "done", is the event output and is pulsed.
            for (int command : acts[j % acts.size()])
                actions.push_back({6 * k + command, command == 5 ? "P" : "N"});
            step("NS", step_base * (k + 1) + j + 1, actions);
        }
    step("NS", 90, {{outputs, "N"}, {outputs + 1, "P"}});
    g << "EndStep:\nTransition:\n";
    std::vector<std::string> transitions;
    auto transition = [&](const std::vector<int>& from, const std::vector<int>& to, const std::string& receptivity) {
        auto list = [](const std::vector<int>& steps_of) {
            std::string text;
            for (int s : steps_of)
                text += (text.empty() ? "" : ",") + std::to_string(s);
            return text;
        };
        // Transitions are numbered in the order they are created, and their positions are derived
        // from that number. The last one is written without a trailing comma.
        const int t = static_cast<int>(transitions.size());
        transitions.push_back(std::to_string(t) + " " + std::to_string(700 + 7 * t) + " " +
                              std::to_string(60 + 80 * t) + " FR: (" + list(from) + ") TO: (" + list(to) + ") : \"" +
                              receptivity + "\"");
    };
    // FR and TO take step positions in the written order, not step names. Step 0 is the initial
    // step, station k occupies positions 1+steps*k to steps*(k+1), and the join step comes after
    // all stations.
    std::vector<int> firsts, lasts;
    for (int k = 0; k < stations; ++k) {
        firsts.push_back(1 + steps * k);
        lasts.push_back(steps * (k + 1));
    }
    const int join = steps * stations + 1;
    // The ":" before the receptivity is what makes the start transition guarded.
    transition({0}, firsts, guarded_start ? ":start" : "start");
    for (int k = 0; k < stations; ++k)
        for (int j = 0; j + 1 < steps; ++j) {
            const std::string& move = moves[j % moves.size()];
            // The one negated move, "not gripped", becomes "not A_gripped" for station A.
            const bool negated = move.compare(0, 4, "not ") == 0;
            transition({firsts[k] + j}, {firsts[k] + j + 1},
                       (negated ? "not " : "") + station(k) + "_" + move.substr(negated ? 4 : 0));
        }
    // The join waits for the last step of every station and fires unconditionally.
    transition(lasts, {join}, "1");
    transition({join}, {0}, "idx_done");
    for (size_t t = 0; t < transitions.size(); ++t)
        g << transitions[t] << (t + 1 < transitions.size() ? ",\n" : "\n");
    g << "EndTransition:\nLink:\nEndLinkTable:\nAssertion:\n";
    // The assertions keep each station's opposite sensors, fwd and home, low and high, from being
    // on together.
    for (int k = 0; k < stations; ++k)
        g << (k ? ", " : "") << "\"not (" << station(k) << "_fwd and " << station(k) << "_home)\", \"not ("
          << station(k) << "_low and " << station(k) << "_high)\"";
    g << "\nEndAssertion:\n";
    return g.str();
}

} // namespace

TEST(EquationalMode, TwoStepChartGivesTheHandWrittenFiles)
{
    scratch_dir dir;
    write_file(dir.file("deux.gt"), two_step_chart);
    // The options are fixed, because the golden files were written for exactly this run.
    run_result r =
        run_kelm(dir.path(), {"deux.gt", "-equational", "-O1", "-explain", "-lustre", "-esterel", "-vm", "-doc"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* target : {"lus", "strl", "vm"})
        EXPECT_EQ(read_file(dir.file(std::string("deux.") + target)), golden(std::string("two_step.") + target))
            << target;
    EXPECT_EQ(mask_cpu_time(read_file(dir.file("deux.doc"))),
              golden("two_step.doc") + "Temps CPU de compilation: <t> secondes\n\n");
    const std::string log = mask_cpu_time(read_file(dir.file("deux.log")));
    // Only the automaton part of the log is compared; the part before it depends on the run.
    EXPECT_EQ(between(log, "IMPLICITE BOOLEAN AUTOMATON:\n\n", "\nCPU computing time: <t> secondes\n"),
              golden("two_step.log"));
}

TEST(EquationalMode, LogSectionsInOrder)
{
    struct Case {
        std::vector<std::string> options;
        bool clean_up;
    } cases[] = {{{"-O1"}, true}, {{"-O2"}, true}, {{}, false}, {{"-O2", "-noarrange"}, false}};
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("deux.gt"), two_step_chart);
        std::vector<std::string> args = {"deux.gt", "-equational", "-explain", "-vm"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        run_result r = run_kelm(dir.path(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string log = mask_cpu_time(read_file(dir.file("deux.log")));
        const std::string compilation = log.substr(log.find("\nEFFECTIVE COMPILATION:\n"));
        std::vector<std::string> sections = {"\nEFFECTIVE COMPILATION:\nDefinition of equations of local behavior "
                                             "model:\nfinding wood:\nwood Bddexpression statistics:\n",
                                             "\nsorted and expanded wood:\nwood Bddexpression statistics:\n"};
        if (c.clean_up)
            sections.push_back("\nRE-ENUMARATION of BDD variables\n  before garbage collector: ");
        sections.push_back("\n\nIMPLICITE BOOLEAN AUTOMATON:\n\nstate X1:X1next:1, X2:X2next:0;\n");
        sections.push_back("\ninvariant 1;\n\n\nCPU computing time: <t> secondes\n");
        // Each section must be found after the end of the previous one, so the sections appear in
        // this order. The final check makes sure nothing follows the CPU time line.
        size_t at = 0;
        for (const std::string& section : sections) {
            const size_t found = compilation.find(section, at);
            ASSERT_NE(found, std::string::npos) << section << "\n" << compilation;
            at = found + section.size();
        }
        EXPECT_EQ(at, compilation.size());
        EXPECT_EQ(compilation.find("RE-ENUMARATION") != std::string::npos, c.clean_up);
        if (c.clean_up) {
            // The manager's node count, which collection does not lower.
            const std::string count = between(compilation, "  before garbage collector: ", " BDD nodes\n");
            EXPECT_NE(compilation.find("  before garbage collector: " + count + " BDD nodes\n  after garbage collector: " +
                                       count + " BDD nodes\n  after scheduling: " + count + " BDD nodes\n\n"),
                      std::string::npos);
        }
    }
    // Without -explain the log holds the chart dump and the time only.
    scratch_dir dir;
    write_file(dir.file("deux.gt"), two_step_chart);
    ASSERT_EQ(run_kelm(dir.path(), {"deux.gt", "-equational", "-O1", "-vm"}).status, 0);
    const std::string log = read_file(dir.file("deux.log"));
    EXPECT_EQ(log.find("COMPILATION"), std::string::npos);
    EXPECT_EQ(log.find("AUTOMATON"), std::string::npos);
}

TEST(EquationalMode, ProgressLinesUnderShow)
{
    scratch_dir dir;
    write_file(dir.file("deux.gt"), two_step_chart);
    run_result r = run_kelm(dir.path(), {"deux.gt", "-equational", "-show", "-O1", "-lustre"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole progress output is compared, including the count of local variables for this
    // chart.
    EXPECT_EQ(r.out, "PARSING\nPARSING OK\nDefinition des equations de comportements locaux:\n"
                     "   operation terminee ...\ncall make_sortable process \n   terminated ...\n"
                     "RE-ENUMERATION of BDD variables\nGENERATION\nnb_var locale detecte: 12\n");
    EXPECT_EQ(r.err.rfind("EQU_MODE demande\n", 0), 0u) << r.err;
}

// Each example chart runs at -O2 with every target, with and without -simul. Every file must
// appear and be accepted by the real tools: gcc for the C, g++ for the .ino file, and ABC for the
// BLIF.
TEST(EquationalMode, EveryTargetButScOnTheExampleCharts)
{
    for (const char* name : {"door", "lift", "press"}) {
        for (bool simul : {false, true}) {
            const std::string label = std::string(name) + (simul ? " -simul" : "");
            scratch_dir dir;
            write_file(dir.file(std::string(name) + ".gt"), read_file(source_path(std::string("examples/") + name + ".gt")));
            std::vector<std::string> args = {name, "-equational", "-O2"};
            args.insert(args.end(), every_target.begin(), every_target.end());
            if (simul)
                args.push_back("-simul");
            run_result r = run_kelm(dir.path(), args);
            ASSERT_EQ(r.status, 0) << label << "\n" << r.err;
            EXPECT_EQ(r.err.rfind("EQU_MODE demande\n", 0), 0u) << label;
            EXPECT_NE(r.err.find("\nSC generation is incompatible with the equationnal compilation mode\n"),
                      std::string::npos)
                << label;
            // The message is absent because the run requested targets.
            EXPECT_EQ(r.err.find("no outputs required"), std::string::npos);
            std::vector<std::string> expected;
            for (const char* extension : {".ba", ".blif", ".c", ".doc", ".gt", ".h", ".ino", ".log", ".lus", ".strl",
                                          ".vhd", ".vm"})
                expected.push_back(name + std::string(extension));
            EXPECT_EQ(list_files(dir.path()), expected) << label;
            EXPECT_EQ(read_file(dir.file(std::string(name) + ".ba")), "") << "the TEV writer is a stub";
            if (simul) {
                // With -simul the Lustre file contains EXPORTED_ZX, which it lacks otherwise.
                EXPECT_NE(read_file(dir.file(std::string(name) + ".lus")).find("EXPORTED_ZX"), std::string::npos);
            }

            std::string output;
            EXPECT_EQ(eq_fixture::run_command("cd " + quoted(dir.path()) + " && gcc -std=c99 -c " + name + ".c", output),
                      0)
                << label << "\n" << output;
            // The sketch is compiled as C++ into its own object, so it does not overwrite the C
            // object.
            EXPECT_EQ(eq_fixture::run_command("cd " + quoted(dir.path()) + " && g++ -x c++ -c " + name +
                                                  ".ino -o sketch.o",
                                              output),
                      0)
                << label << "\n" << output;
            expect_abc_reads(dir.path(), std::string(name) + ".blif", label);
        }
    }
}

TEST(EquationalMode, GhdlAnalysesAndElaboratesBothVhdlFlavours)
{
    // door, whose input "open" is reserved in VHDL, is run with the other
    // reserved names (test_reserved_names.cpp).
    for (const char* name : {"lift", "press"}) {
        for (const char* flavour : {"-vhdl", "-altera"}) {
            scratch_dir dir;
            write_file(dir.file(std::string(name) + ".gt"), read_file(source_path(std::string("examples/") + name + ".gt")));
            ASSERT_EQ(run_kelm(dir.path(), {name, "-equational", flavour}).status, 0);
            // Both flavours use VHDL-93; the -altera output is built with the standard IEEE
            // library only.
            const std::string options =
                std::string(flavour) == "-altera" ? " --std=93 --ieee=standard" : " --std=93";
            std::string output;
            EXPECT_EQ(eq_fixture::run_command("cd " + quoted(dir.path()) + " && ghdl -a" + options + " " + name +
                                                  ".vhd && ghdl -e" + options + " " + name,
                                              output),
                      0)
                << name << " " << flavour << "\n" << output;
        }
    }
}

TEST(EquationalMode, CProgramAgreesWithTheDirectEvaluationOfTheChart)
{
    std::vector<std::pair<std::string, std::string>> charts = {
        {"two-step", renamed(two_step_chart)},
        {"lift", renamed(read_file(source_path("examples/lift.gt")))},
        {"press", renamed(read_file(source_path("examples/press.gt")))},
    };
    // Three random charts from fixed seeds are added to the three written ones, so a failure can
    // be repeated.
    for (unsigned seed : {9u, 10u, 20u})
        charts.push_back({"random " + std::to_string(seed), eq_reference::random_chart(seed)});
    for (const auto& named : charts) {
        const std::string& label = named.first;
        scratch_dir dir;
        write_file(dir.file("m.gt"), named.second);
        run_result r = run_kelm(dir.path(), {"m", "-equational", "-noipcheck", "-O1", "-c"});
        ASSERT_EQ(r.status, 0) << label << "\n" << r.err << named.second;

        // The same chart text is parsed again for the reference evaluation, which never goes
        // through kelm.
        std::unique_ptr<tpen_BDD_fichier> chart = compil_test::bdd_form(named.second);
        std::vector<String> inputs;
        for (int i = 0; i < chart->chart().nbr_inputs(); ++i)
            inputs.push_back(chart->chart().nom_input(i));
        // One input sequence drives both the compiled program and the reference.
        const auto sequence = eq_fixture::input_sequence(inputs, 64, 7);
        write_file(dir.file("harness.c"), c_harness(chart->chart(), sequence));
        std::string output;
        ASSERT_EQ(eq_fixture::run_command("cd " + quoted(dir.path()) +
                                              " && gcc -std=c99 -o harness harness.c m.c && ./harness",
                                          output),
                  0)
            << label << "\n" << output;
        // The C program and the direct evaluation must agree line for line, on every output and
        // every register of every reaction.
        EXPECT_EQ(output, expected_lines(chart->chart(), eq_reference::run(*chart, sequence))) << label;
    }
}

TEST(EquationalMode, EquationsThatCannotBeOrderedStopTheRun)
{
    // A run refused for unstable equations must end its standard error with exactly this message.
    const std::string loop_message = "Error: possibly unstable grafcet! compilation aborted ...\n\n";
    struct Case {
        const char* label;
        const char* back;
        const char* forth;
        std::vector<std::string> options;
        int status;
        // Assertions default to none.
        const char* assertions = "";
    } cases[] = {
        {"always true both ways", "=1", "=1", {}, 1},
        {"both inputs true together", "a", "b", {}, 1},
        {"exclusive receptivities", "a", "not a", {}, 0},
        // The assertions are part of every firing condition.
        {"receptivities the assertion makes exclusive", "a", "b", {}, 0, "\"not (a and b)\""},
        {"guarded way back", "=1", "X2:", {}, 0},
        {"every transition guarded", "=1", "=1", {"-step"}, 0},
    };
    // Each case builds a two-step loop from receptivities back and forth. The run fails only when
    // both transitions can fire in the same reaction with nothing to order them. Exclusive
    // receptivities, an assertion, a guard, or -step each let it compile.
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("m.gt"), compil_test::gt("\"a\": bool\n\"b\": bool", "\"o\": bool",
                                                     "IS: 1 0 0\nNS: 2 0 100",
                                                     std::string("1 0 50 FR: (0) TO: (1) : \"") + c.back +
                                                         "\",\n2 0 150 FR: (1) TO: (0) : \"" + c.forth + "\"",
                                                     c.assertions));
        std::vector<std::string> args = {"m.gt", "-equational", "-lustre", "-c", "-explain"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        run_result r = run_kelm(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << c.label << "\n" << r.err;
        // failed is true only if standard error ends with the loop message, and that must match a
        // status of 1.
        const bool failed = r.err.size() >= loop_message.size() &&
                            r.err.compare(r.err.size() - loop_message.size(), loop_message.size(), loop_message) == 0;
        EXPECT_EQ(failed, c.status == 1) << c.label << "\n" << r.err;
        if (c.status == 1) {
            // A refused run writes no target; its log is kept but is not completed with the CPU
            // time line.
            EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"m.gt", "m.log"})) << c.label;
            // The log keeps the traces written before the failure.
            const std::string log = read_file(dir.file("m.log"));
            EXPECT_NE(log.find("\nsorted and expanded wood:\n"), std::string::npos) << c.label;
            EXPECT_EQ(log.find("CPU computing time"), std::string::npos) << c.label;
        }
    }
}

// 0 -> {1,2} on start, 1 -> 3 on a, 2 -> 4 on b, {3,4} -> 0 on c: not (a and
// c) makes the loop through step 1 exclusive, not the one through step 2
// alone while step 3 stays active (start, b and c with a false), which the
// reachable mode reports as a cycle from {X2,X3}. Excluding b and c as well
// breaks both.
TEST(EquationalMode, LoopsThroughInputsTheAssertionsAllow)
{
    const std::string chart = read_file(source_path("tests/compil/charts/equational_assertion_loop.gt"));
    // The 15 characters replaced are the quoted assertion "not (a and c)" together with its
    // quotes, so both assertions end up in the chart.
    const std::string both = std::string(chart).replace(chart.find("\"not (a and c)\""), 15,
                                                        "\"not (a and c)\", \"not (b and c)\"");
    struct Case {
        std::string chart;
        std::string mode;
        int status;
    } cases[] = {
        {chart, "-equational", 1},
        {chart, "-sc", 1},
        {both, "-equational", 0},
        {both, "-sc", 0},
    };
    // The default mode (-sc) and equational mode must reach the same verdict on each chart, and
    // the .lus file is written only when the run succeeds.
    for (const Case& c : cases) {
        scratch_dir dir;
        write_file(dir.file("m.gt"), c.chart);
        run_result r = run_kelm(dir.path(), {"m.gt", c.mode, "-lustre"});
        EXPECT_EQ(r.status, c.status) << c.mode << "\n" << c.chart << r.err;
        EXPECT_EQ(file_exists(dir.file("m.lus")), c.status == 0) << c.mode << "\n" << c.chart;
    }
}

TEST(EquationalMode, UnknownNamesOfActionConditionsAreWarned)
{
    scratch_dir dir;
    // The first action condition names zz, and the second names a_pre_; neither is a variable of
    // the chart.
    write_file(dir.file("m.gt"), compil_test::gt("\"a\": bool", "\"o\": bool",
                                                 "IS: 1 0 0\nAction:\n0 \"N\" : \"zz or a\"\n0 \"N\" : \"a_pre_\"\n"
                                                 "EndAction:\nNS: 2 0 100",
                                                 "1 0 50 FR: (0) TO: (1) : \"a\""));
    run_result r = run_kelm(dir.path(), {"m.gt", "-equational", "-vm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "EQU_MODE demande\n"
                     "WARNING: unknown variable \"zz\" in expression \"zz or a\", read as 0\n"
                     "WARNING: unknown variable \"a_pre_\" in expression \"a_pre_\", read as 0\n");
    // Reading zz as 0 reduces "zz or a" to a in the equation for o.
    EXPECT_NE(read_file(dir.file("m.vm")).find("\no = a and ZX1;\n"), std::string::npos) << read_file(dir.file("m.vm"));
}

// The production cell with its start guarded, and with an unguarded start,
// whose loop the equations break by expanding on the sensors: the wood grows
// large and its dating walks climb around the loops for thousands of steps
// (the long station runs on a stack of 128 KB). Each chart compiles to C that
// gcc accepts and that reacts as the chart says.
TEST(EquationalMode, ParallelStationsWithTheirOwnSensors)
{
    // The generator must still produce the reference file byte for byte, so the chart tested here
    // is the one kept in the sources.
    ASSERT_EQ(plant_cell(4, 8, false), read_file(source_path("tests/driver/plant_cell.gt.txt")));
    struct Case {
        const char* label;
        int stations;
        int steps;
        bool guarded_start;
        const char* level;
        int stack_kb;
    } cases[] = {
        {"four stations, guarded start, -O0", 4, 8, true, "-O0", 0},
        {"four stations, guarded start, -O1", 4, 8, true, "-O1", 0},
        {"four stations, guarded start, -O2", 4, 8, true, "-O2", 0},
        {"one station, unguarded start", 1, 8, false, "-O1", 0},
        {"one station of 100 steps, unguarded start, small stack", 1, 100, false, "-O2", 128},
    };
    for (const Case& c : cases) {
        scratch_dir dir;
        const std::string chart = renamed(plant_cell(c.stations, c.steps, c.guarded_start));
        write_file(dir.file("m.gt"), chart);
        // The command is built by hand rather than through run_kelm, so a stack limit in KB can be
        // set before kelm starts.
        std::string command = "cd " + quoted(dir.path()) + " && ";
        // The instrumented program needs a larger stack of its own.
        if (c.stack_kb && !kelm_is_instrumented())
            command += "ulimit -s " + std::to_string(c.stack_kb) + " && ";
        // exec replaces the shell with kelm, and env -u DISPLAY removes the display from its
        // environment.
        command += "exec env -u DISPLAY " + quoted(kelm_program()) + " m -equational " + c.level + " -c";
        std::string output;
        ASSERT_EQ(eq_fixture::run_command(command, output), 0) << c.label << "\n" << output.substr(0, 2000);
        // Each equation that loop breaking creates is announced by "avec".
        EXPECT_EQ(output.find("\navec ") != std::string::npos, !c.guarded_start) << c.label;

        std::unique_ptr<tpen_BDD_fichier> bdd_chart = compil_test::bdd_form(chart);
        std::vector<String> inputs;
        for (int i = 0; i < bdd_chart->chart().nbr_inputs(); ++i)
            inputs.push_back(bdd_chart->chart().nom_input(i));
        // Sensors that the assertions exclude are never on together.
        auto sequence = eq_fixture::input_sequence(inputs, 64, 5);
        // The sequence is changed to respect the assertions: home is cleared when fwd is on, and
        // high is cleared when low is on.
        for (auto& valuation : sequence)
            for (int k = 0; k < c.stations; ++k) {
                const std::string s(1, static_cast<char>('A' + k));
                if (valuation[s + "_fwd"] && valuation[s + "_home"])
                    valuation[s + "_home"] = 0;
                if (valuation[s + "_low"] && valuation[s + "_high"])
                    valuation[s + "_high"] = 0;
            }
        write_file(dir.file("harness.c"), c_harness(bdd_chart->chart(), sequence));
        ASSERT_EQ(eq_fixture::run_command("cd " + quoted(dir.path()) +
                                              " && gcc -std=c99 -o harness harness.c m.c && ./harness",
                                          output),
                  0)
            << c.label << "\n" << output.substr(0, 2000);
        EXPECT_EQ(output, expected_lines(bdd_chart->chart(), eq_reference::run(*bdd_chart, sequence))) << c.label;
    }
}

// Unguarded loops over many inputs: each split doubles their equations, so
// three stations would fill the memory. The run ends with the refusal of an
// unbreakable loop and a line that says why and what to do.
TEST(EquationalMode, LoopsThatSplitIntoTooManyEquationsAreRefused)
{
    scratch_dir dir;
    write_file(dir.file("m.gt"), renamed(plant_cell(3, 8, false)));
    std::string output;
    // Only standard error goes through the pipe, because standard output is sent to /dev/null
    // after the duplication. grep drops the "avec " lines, and the status checked is grep's.
    EXPECT_EQ(eq_fixture::run_command("cd " + quoted(dir.path()) + " && env -u DISPLAY " + quoted(kelm_program()) +
                                          " m -equational -c 2>&1 >/dev/null | grep -v '^avec '",
                                      output),
              0);
    EXPECT_EQ(output, "EQU_MODE demande\n"
                      "Error: possibly unstable grafcet! compilation aborted ...\n"
                      "  the loops of unguarded transitions need more than 131072 equations once split on their "
                      "inputs: guard a transition of each loop (\":\" before its receptivity), or compile in the "
                      "default mode\n\n");
    // The refused run writes no C file.
    EXPECT_FALSE(file_exists(dir.file("m.c")));
}

// The node array of the C, Arduino and VHDL files is sized by the nodes the
// file itself uses: the same target gives the same bytes whatever other
// targets the run writes (their covers create nodes), and the size is one
// more than the largest node number written.
TEST(EquationalMode, NodeArraySizeDependsOnlyOnTheFile)
{
    struct Case {
        const char* chart;
        const char* level;
    };
    const Case cases[] = {{"lift", "-O2"}, {"press", "-O1"}, {"door", "-O0"}};
    for (const Case& k : cases) {
        // Runs the chart in a fresh folder with the C, Arduino and VHDL targets plus the targets
        // given, and returns the three files in that order.
        auto files = [&](const std::vector<std::string>& others) {
            scratch_dir dir;
            write_file(dir.file("chart.gt"), read_file(source_path(std::string("examples/") + k.chart + ".gt")));
            std::vector<std::string> args = {"chart.gt", "-equational", k.level, "-c", "-ino", "-vhdl"};
            args.insert(args.end(), others.begin(), others.end());
            const run_result r = run_kelm(dir.path(), args);
            EXPECT_EQ(r.status, 0) << k.chart << r.err;
            return std::vector<std::string>{read_file(dir.file("chart.c")), read_file(dir.file("chart.ino")),
                                            read_file(dir.file("chart.vhd"))};
        };
        const std::vector<std::string> alone = files({});
        const std::vector<std::string> with_others = files({"-esterel", "-lustre", "-doc", "-sc", "-vm"});
        // Adding other targets must not change a single byte of the three files.
        EXPECT_EQ(alone, with_others) << k.chart;
        const std::string c = alone[0];
        // The first "_def_node[" is the declaration. The digits that follow its ten characters
        // give the array size, and std::stol stops at the "]".
        const size_t declared = c.find("_def_node[");
        ASSERT_NE(declared, std::string::npos) << k.chart;
        const long size = std::stol(c.substr(declared + 10));
        long largest = -1;
        // Every later occurrence is a use, and its number is a node. With a declaration of
        // _def_node[12], the largest node written must be 11.
        for (size_t at = c.find("_def_node[", declared + 1); at != std::string::npos;
             at = c.find("_def_node[", at + 1))
            largest = std::max(largest, std::stol(c.substr(at + 10)));
        EXPECT_EQ(size, largest + 1) << k.chart;
    }
}
