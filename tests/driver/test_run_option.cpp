// -run FILE: the reactions it reports against two independent answers, the
// generated C driven by a harness (in the mode of the run) and the concrete
// interpreter of the evolution rules, on the example charts and on random
// charts; then the file format, its errors, and what the new options leave
// untouched.
#include "compil/compil_test_charts.h"
#include "compil/concrete_reaction.h"
#include "driver/run_report.h"
#include "kelm_valuation.h"
#include "fba/fba_tools.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>

using namespace kelm_test;

namespace {

// Step names in the ascending index order of the set, joined by commas; the comma goes in only
// once the text holds more than the opening brace. The empty set gives "{}".
std::string situation_text(const tpen_fichier& chart, const std::set<int>& S)
{
    std::string text = "{";
    for (int s : S)
        text += (text.size() > 1 ? "," : "") + chart.nom_etape(s);
    return text + "}";
}

// The concrete interpreter over the same inputs (one value per declared
// input); reactions whose inputs break an assertion are skipped, as -run does.
std::vector<reported> interpret(const std::string& text, const std::vector<std::vector<int>>& rows)
{
    // Each transition's receptivity is built once and reused by every reaction.
    auto chart = compil_test::bdd_form(text);
    bddpp_manager* m = chart->man();
    std::vector<bdd> receptivities;
    for (int t = 0; t < chart->chart().nbr_transitions(); ++t)
        receptivities.push_back(chart->bdd_receptivite_transition(t));
    // X is the current situation: filled by lis_Xtheta before the first row and replaced by each
    // reaction run.
    std::set<int> X;
    lis_Xtheta(*chart, X);
    std::vector<reported> reactions;
    for (const std::vector<int>& row : rows) {
        // Values are indexed by BDD variable: every variable starts at 2, then each declared input
        // takes its value from the row, found through its variable name, and each step variable is
        // 1 exactly when the step is in X.
        std::vector<int> values(chart->nombre_variables(), 2);
        for (int k = 0; k < chart->chart().nbr_inputs(); ++k)
            values[m->Index_var_by_name(chart->chart().nom_input(k))] = row[k];
        for (int s = 0; s < chart->chart().nbr_etapes(); ++s)
            values[chart->ident_cond_X_etape(s)] = X.count(s) ? 1 : 0;
        reported r;
        // A row that breaks the general assertion adds the default entry, whose run flag stays
        // unset, and keeps X, so that the entries stay one per row like those of the report.
        if (m->Bdd_eval_for_literal(chart->bdd_assertion_generale(), values.data()) == 0) {
            reactions.push_back(r);
            continue;
        }
        std::set<int> next, entered;
        // The reaction must succeed; it fills next and the steps entered, both of which the
        // outputs need.
        EXPECT_TRUE(compil_test::concrete_reaction(*chart, receptivities, X, values, next, &entered));
        const std::vector<int> outputs = compil_test::concrete_outputs(*chart, X, next, entered, values);
        r.run = true;
        r.after = situation_text(chart->chart(), next);
        // operator[] creates the entry before the ||, so an output name met twice keeps 1 if any
        // of its occurrences is 1.
        for (int o = 0; o < chart->chart().nbr_outputs(); ++o)
            r.outputs[chart->chart().nom_output(o)] = r.outputs[chart->chart().nom_output(o)] || outputs[o];
        reactions.push_back(r);
        // The situation moves on only after a reaction that was run.
        X = next;
    }
    return reactions;
}

// Parameter names of N_automaton in the generated header, prefix removed:
// the inputs, then (after "*") the outputs.
void prototype(const std::string& header, const std::string& N, std::vector<std::string>& inputs,
               std::vector<std::string>& outputs)
{
    // The parameter list is the text between this opening and the first ')' after it.
    const std::string head = "extern void " + N + "_automaton(";
    const size_t at = header.find(head);
    ASSERT_NE(at, std::string::npos) << header;
    // The length is the position of that ')' minus the position where the list starts.
    const std::string list = header.substr(at + head.size(), header.find(')', at) - at - head.size());
    std::istringstream params(list);
    std::string param;
    // A parameter is split off at each comma; any that holds a '*' is an output. The name is what
    // follows the first "N_" in it: with N "door_d", a parameter such as "int *door_d_motor" gives
    // "motor".
    while (std::getline(params, param, ',')) {
        const bool pointer = param.find('*') != std::string::npos;
        param = param.substr(param.find(N + "_") + N.size() + 1);
        (pointer ? outputs : inputs).push_back(param);
    }
}

// A comment line first, then one line per row from fba_test::bits, the text -run reads.
std::string rows_text(const std::vector<std::vector<int>>& rows)
{
    std::string text = "# one row per reaction, inputs in declaration order\n";
    for (const std::vector<int>& row : rows)
        text += fba_test::bits(row) + "\n";
    return text;
}

// One chart run in one mode, its generated C and what -run reported.
struct run_case {
    // Names the case in failure messages.
    std::string label;
    // The chart's Name, its file base and the prefix of every C symbol of the case.
    std::string module;
    // The chart text, already renamed to module.
    std::string text;
    // The same rows in both modes of one chart.
    std::vector<std::vector<int>> rows;
    // One entry per row, parsed from the .run file.
    std::vector<reported> report;
};

// The harness function of one case: it replays the reactions that -run ran
// (the others are skipped) and prints the situation and the outputs.
std::string harness(const run_case& c, const std::string& header, std::string& expected)
{
    // Writes run_<module>, which resets the automaton and replays the rows, and appends to
    // expected, for each reaction run, the very line that function must print.
    std::vector<std::string> inputs, outputs;
    prototype(header, c.module, inputs, outputs);
    auto chart = compil_test::read_chart(c.text);
    const std::string N = c.module;
    std::ostringstream h;
    h << "#include \"" << N << ".h\"\n";
    // One extern per step, so the function can read the step variables of the generated C after
    // each call.
    for (int s = 0; s < chart->nbr_etapes(); ++s)
        h << "extern int " << N << "_X" << chart->nom_etape(s) << ";\n";
    // One slot more than the outputs, so the array is never of size zero.
    h << "static void run_" << N << "(void)\n{\n    int out[" << outputs.size() + 1 << "] = {0};\n";
    // Writes one call: inputs in the prototype's order, each value taken from the declared input
    // of the same name (0 when no row is given, as for the reset), then the address of one out
    // slot per output.
    auto call = [&](const std::string& function, const std::vector<int>* row) {
        h << "    " << N << "_" << function << "(";
        for (size_t k = 0; k < inputs.size(); ++k) {
            int v = 0;
            for (int d = 0; row && d < chart->nbr_inputs(); ++d)
                if (chart->nom_input(d) == inputs[k])
                    v = (*row)[d];
            h << v << ", ";
        }
        for (size_t j = 0; j < outputs.size(); ++j)
            h << (j ? ", " : "") << "&out[" << j << "]";
        h << ");\n";
    };
    // The reset comes first so the automaton starts in its initial situation.
    call("reset_automaton", nullptr);
    for (size_t r = 0; r < c.rows.size(); ++r) {
        // Rows that -run did not run are neither replayed nor expected, so the C follows the same
        // sequence of situations as the report.
        if (!c.report[r].run)
            continue;
        call("automaton", &c.rows[r]);
        // The reaction number printed is the zero-based index of the row.
        h << "    printf(\"" << N << " " << r << " {\");\n";
        h << "    { int first = 1;\n";
        // Active steps are printed in step index order, comma-separated, the same order
        // situation_text gives the report's sets.
        for (int s = 0; s < chart->nbr_etapes(); ++s)
            h << "      if (" << N << "_X" << chart->nom_etape(s) << ") { printf(\"%s" << chart->nom_etape(s)
              << "\", first ? \"\" : \",\"); first = 0; }\n";
        h << "    }\n    printf(\"}\");\n";
        expected += N + " " + std::to_string(r) + " " + c.report[r].after;
        for (size_t j = 0; j < outputs.size(); ++j) {
            h << "    printf(\" " << outputs[j] << "=%d\", out[" << j << "] != 0);\n";
            const auto found = c.report[r].outputs.find(outputs[j]);
            // An output missing from the report is expected as "?", which the C never prints, so
            // the mismatch shows.
            expected += " " + outputs[j] + "=" + (found == c.report[r].outputs.end() ? "?" : std::to_string(found->second));
        }
        h << "    printf(\"\\n\");\n";
        expected += "\n";
    }
    h << "}\n";
    return h.str();
}

// Replaces the rest of the "Name: " line, so that each chart and mode pair gets its own symbols
// and all the generated C can be linked into one program.
std::string renamed(std::string text, const std::string& module)
{
    const size_t at = text.find("Name: ");
    text.replace(at, text.find('\n', at) - at, "Name: " + module);
    return text;
}

} // namespace

// Default and equational modes, each against its own C; the default mode
// against the concrete interpreter too (the equational mode follows other
// rules on some random charts; its agreement with the interpreter is checked
// on the examples).
TEST(RunOption, AgreesWithTheGeneratedCAndTheInterpreter)
{
    // The harness of every case is compiled and run with gcc.
    if (!fba_test::tool_available("gcc"))
        GTEST_SKIP() << "SKIPPED: gcc is not installed";
    // The three example charts come first; only they are checked against the interpreter in the
    // equational mode.
    std::vector<std::pair<std::string, std::string>> charts;
    for (const char* name : {"door", "press", "lift"})
        charts.push_back({name, read_file(source_path(std::string("examples/") + name + ".gt"))});
    // A fixed seed gives the same random charts on every run.
    std::mt19937 random(31);
    // Charts are drawn until there are 23: the 3 examples and 20 random charts that compile in the
    // default mode, named after their index (random3 to random22).
    while (charts.size() < 23) {
        const std::string text = compil_test::random_chart(random);
        if (compil_test::reachable_mode_compiles(text))
            charts.push_back({"random" + std::to_string(charts.size()), text});
    }

    scratch_dir dir;
    std::vector<run_case> cases;
    // program collects every harness function, main_body their calls, expected the lines they must
    // print, and sources the generated .c files to link.
    std::string program = "#include <stdio.h>\n", main_body, expected, sources;
    int compared = 0;
    for (size_t c = 0; c < charts.size(); ++c) {
        auto chart = compil_test::read_chart(charts[c].second);
        // 25 rows per chart, with seed 5 + c so that each chart gets its own sequence.
        const std::vector<std::vector<int>> rows = fba_test::input_sequence(chart->nbr_inputs(), 25, 5u + c);
        for (bool equational : {false, true}) {
            run_case rc;
            rc.label = charts[c].first + (equational ? " -equational" : "");
            // The _d and _e suffixes keep the two modes of one chart apart in the linked program.
            rc.module = charts[c].first + (equational ? "_e" : "_d");
            rc.text = renamed(charts[c].second, rc.module);
            rc.rows = rows;
            write_file(dir.file(rc.module + ".gt"), rc.text);
            write_file(dir.file(rc.module + ".txt"), rows_text(rows));
            std::vector<std::string> args = {rc.module, "-c", "-run", rc.module + ".txt"};
            if (equational)
                args.push_back("-equational");
            const run_result r = run_kelm(dir.path(), args);
            // A failed equational compilation drops that case; a failed default one stops the
            // test.
            if (equational && r.status != 0)
                continue; // a loop the equational mode cannot order
            ASSERT_EQ(r.status, 0) << rc.label << "\n" << r.err;
            const std::string report = read_file(dir.file(rc.module + ".run"));
            // Firing the chart ends where the automaton does at every reaction.
            EXPECT_EQ(report.find("levels not shown"), std::string::npos) << rc.label << "\n" << report;
            rc.report = parse_run(report);
            ASSERT_EQ(rc.report.size(), rows.size()) << rc.label;
            // The default mode is always checked against the interpreter; the equational mode only
            // for the first three charts, the examples.
            if (!equational || c < 3) {
                const std::vector<reported> reference = interpret(rc.text, rows);
                for (size_t k = 0; k < rows.size(); ++k) {
                    SCOPED_TRACE(rc.label + " reaction " + std::to_string(k + 1) + " inputs " + fba_test::bits(rows[k]));
                    ASSERT_EQ(rc.report[k].run, reference[k].run);
                    EXPECT_EQ(rc.report[k].after, reference[k].after);
                    EXPECT_EQ(rc.report[k].outputs, reference[k].outputs);
                    ++compared;
                }
            }
            program += harness(rc, read_file(dir.file(rc.module + ".h")), expected);
            main_body += "    run_" + rc.module + "();\n";
            sources += " " + rc.module + ".c";
            cases.push_back(rc);
        }
    }
    // Each of the 23 default cases compares its 25 reactions, so at least 23 × 25 = 575
    // comparisons are expected.
    EXPECT_GE(compared, 23 * 25);
    // Of the 46 possible cases, more than 30 must remain: with all 23 default cases, at least 8
    // equational ones must have compiled.
    EXPECT_GT(cases.size(), 30u);
    // main calls the functions in the order of the cases, so their output follows the order in
    // which expected was built.
    write_file(dir.file("harness.c"), program + "int main(void)\n{\n" + main_body + "    return 0;\n}\n");
    std::string output;
    // -w silences compiler warnings; every generated .c is linked with the harness.
    ASSERT_EQ(fba_test::run_command("cd '" + dir.path() + "' && gcc -std=c99 -w -o run harness.c" + sources, output), 0)
        << output;
    ASSERT_EQ(fba_test::run_command("cd '" + dir.path() + "' && ./run", output), 0);
    // Exact text: every situation and every output of every reaction run must agree with the
    // report.
    EXPECT_EQ(output, expected);
}

TEST(RunOption, FileFormatAndErrors)
{
    struct Case {
        const char* title;
        const char* chart;
        // An empty text writes no r.txt at all.
        std::string reactions; // written to r.txt unless empty
        std::vector<std::string> options;
        int status;
        std::string err;       // found in standard error
        // Each part is searched after the end of the one before it.
        std::vector<std::string> in_run; // found in the .run file, in this order
        // The exact, sorted list of files in the folder after the run.
        std::vector<std::string> files;
    };
    // Expected both when -run ends the arguments and when other options come before it.
    const std::string no_file = "`-run' needs the name of a file of reactions: kelm <nom_fichier> -run <fichier>\n\n";
    // Argument errors leave only the chart; an unreadable or refused reactions file leaves the log
    // as well; a successful run adds the .run file.
    const Case cases[] = {
        {"file name missing", "door", "", {"-run"}, 1, no_file, {}, {"door.gt"}},
        {"file name missing after other options", "door", "", {"-c", "-run"}, 1, no_file, {}, {"door.gt"}},
        {"unknown option", "door", "", {"-run", "r.txt", "-svgx"}, 1,
         "`-svgx' option inconnue: tapez kelm -h pour en connaitre la liste\n"
         "kelm: unknown option \"-svgx\": kelm --help lists the options\n\n",
         {}, {"door.gt"}},
        {"file not found", "door", "", {"-run", "r.txt"}, 1,
         "ERROR: cannot read the reactions file \"r.txt\"\n    --> break compilation processing ...\n", {},
         {"door.gt", "door.log"}},
        {"unknown input", "door", "open=1\nopne=1\n", {"-run", "r.txt"}, 1,
         "ERROR: reactions file \"r.txt\", line 2: unknown input \"opne\"\n", {}, {"door.gt", "door.log", "r.txt"}},
        {"value not 0 or 1", "door", "# comment\n\nopen=2\n", {"-run", "r.txt"}, 1,
         "line 3: \"open=2\" is not name=0 or name=1\n", {}, {"door.gt", "door.log", "r.txt"}},
        {"row too short", "door", "1\n", {"-run", "r.txt"}, 1, "line 1: 1 values for 2 inputs\n", {},
         {"door.gt", "door.log", "r.txt"}},
        {"neither pairs nor row", "door", "10\nopen\n", {"-run", "r.txt"}, 1,
         "line 2: \"open\" is neither name=0/1 nor a row of 0 and 1\n", {}, {"door.gt", "door.log", "r.txt"}},
        // A bool input keeps its value, an event is absent unless named; rows
        // may be written apart or run together; "-" names nothing.
        {"pairs, rows and dashes", "lift", "call=1 down=1\n-\n1,0,0 # call alone\n010\n", {"-run", "r.txt"}, 0, "",
         {"reaction 1 (line 1)\n  situation before: {10}\n  inputs: call=1 up=0 down=1\n  level 1: t0 -> {11}\n"
          "  situation after: {11}\n  continuous outputs: motor_up=1 motor_down=0\n  impulse outputs: arrived=0\n",
          "reaction 2 (line 2)\n  situation before: {11}\n  inputs: call=0 up=0 down=1\n  no transition fires\n",
          "reaction 3 (line 3)\n  situation before: {11}\n  inputs: call=1 up=0 down=0\n",
          "reaction 4 (line 4)\n  situation before: {11}\n  inputs: call=0 up=1 down=0\n  level 1: t2 -> {10}\n"},
         {"lift.gt", "lift.log", "lift.run", "r.txt"}},
        {"inputs against the assertion", "lift", "up=1 down=1\ncall=1 up=0\n", {"-run", "r.txt"}, 0,
         "WARNING: 1 of the 2 reactions of \"r.txt\" were not run (see the .run file)\n",
         {"  inputs: call=0 up=1 down=1\n  assertion violated: \"not (up and down)\"\n  reaction not run\n\n"
          "reaction 2 (line 2)\n  situation before: {10}\n  inputs: call=1 up=0 down=1\n  level 1: t0 -> {11}\n"},
         {"lift.gt", "lift.log", "lift.run", "r.txt"}},
        {"equational registers", "door", "open=1\n", {"-run", "r.txt", "-equational"}, 0, "",
         {"run of door (equational mode)\n\nreaction 1 (line 1)\n  situation before: {0}\n  inputs: open=1 tick=0\n"
          "  entered: {1}\n  left: {0}\n  situation after: {1}\n  registers after: X0=0 X1=1\n"
          "  continuous outputs: motor=0\n  impulse outputs: none\n"},
         {"door.gt", "door.log", "door.run", "r.txt"}},
        {"dot in the equational mode", "door", "", {"-dot", "-equational"}, 0,
         "WARNING: -dot draws the reachable situations, which the equational mode does not explore: no .dot file "
         "written\n",
         {}, {"door.gt", "door.log"}},
        // The new outputs count as outputs: no "no outputs" warning.
        {"drawing alone", "door", "", {"-svg"}, 0, "RECHERCHE PAR ETAT ACCESSIBLES demande\n", {},
         {"door.gt", "door.log", "door.svg"}},
    };
    // Each case copies the named example chart into a fresh folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        scratch_dir dir;
        write_file(dir.file(std::string(c.chart) + ".gt"),
                   read_file(source_path(std::string("examples/") + c.chart + ".gt")));
        if (!c.reactions.empty())
            write_file(dir.file("r.txt"), c.reactions);
        std::vector<std::string> args = {c.chart};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const run_result r = run_kelm(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Each expected error text only has to occur within standard error.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Any failing case must stop before the compilation message is printed.
        if (c.err == no_file || c.status == 1) {
            EXPECT_EQ(r.err.find("RECHERCHE"), std::string::npos) << "stopped before compiling";
        }
        // Checks that a failure writes no target, and a success nothing beyond what is listed.
        EXPECT_EQ(list_files(dir.path()), c.files);
        const std::string run = file_exists(dir.file(std::string(c.chart) + ".run"))
                                    ? read_file(dir.file(std::string(c.chart) + ".run"))
                                    : std::string();
        // The parts must appear in order; after a part is missed, the search goes on from where it
        // was, so later parts are still checked.
        size_t from = 0;
        for (const std::string& part : c.in_run) {
            const size_t at = run.find(part, from);
            EXPECT_NE(at, std::string::npos) << part << "\nnot in\n" << run;
            from = at == std::string::npos ? from : at + part.size();
        }
    }
}

// With -show the report is also printed on standard output, right after the GENERATION line.
TEST(RunOption, ShowWritesTheRunOnStandardOutput)
{
    scratch_dir dir;
    write_file(dir.file("door.gt"), read_file(source_path("examples/door.gt")));
    write_file(dir.file("r.txt"), "open=1\n00\n");
    const run_result r = run_kelm(dir.path(), {"door", "-run", "r.txt", "-show"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string run = read_file(dir.file("door.run"));
    // rfind from position 0 tests that the file starts with the heading and the first reaction.
    EXPECT_EQ(run.rfind("run of door (reachable situations)\n\nreaction 1 (line 1)\n", 0), 0u) << run;
    // The whole report must follow "GENERATION\n" on standard output unchanged.
    EXPECT_NE(r.out.find("GENERATION\n" + run), std::string::npos) << r.out;
}

// -svg, -dot and -run add their files and change no byte of the others: the
// drawing builds no node, and the automaton's picture and the reactions come
// after every other target. (The equational trace prints addresses, so
// that mode runs without -explain.)
TEST(RunOption, NewOutputsLeaveTheOthersUntouched)
{
    // Each example in three modes, once without and once with the new options.
    for (const char* name : {"door", "press", "lift"}) {
        for (const std::vector<std::string>& mode : {std::vector<std::string>{"-O2", "-explain", "-intern"},
                                                     std::vector<std::string>{"-equational", "-O1"},
                                                     std::vector<std::string>{"-O0", "-simul"}}) {
            SCOPED_TRACE(std::string(name) + " " + mode[0]);
            // Two folders filled alike; only the second run gets -svg, -dot and -run.
            scratch_dir plain, full;
            for (const scratch_dir* d : {&plain, &full}) {
                write_file(d->file(std::string(name) + ".gt"),
                           read_file(source_path(std::string("examples/") + name + ".gt")));
                // door has two inputs, press and lift three; both files hold three rows.
                write_file(d->file("r.txt"), std::string(name) == "door" ? "11\n00\n10\n" : "111\n000\n101\n");
            }
            std::vector<std::string> args = {name, "-c", "-vhdl", "-doc", "-blif", "-lustre", "-tev"};
            args.insert(args.end(), mode.begin(), mode.end());
            const run_result a = run_kelm(plain.path(), args);
            // The new options are added to the same arguments, so the two runs differ only by
            // them.
            args.insert(args.end(), {"-svg", "-dot", "-run", "r.txt"});
            const run_result b = run_kelm(full.path(), args);
            ASSERT_EQ(a.status, 0) << a.err;
            ASSERT_EQ(b.status, 0) << b.err;
            // Every file of the plain run must match the full run's byte for byte, once the CPU
            // time is masked; the files only the full run writes are checked below.
            for (const std::string& file : list_files(plain.path()))
                EXPECT_EQ(mask_cpu_time(read_file(plain.file(file))), mask_cpu_time(read_file(full.file(file))))
                    << file;
            EXPECT_TRUE(file_exists(full.file(std::string(name) + ".svg")));
            EXPECT_TRUE(file_exists(full.file(std::string(name) + ".run")));
            // The .dot file is written in every mode but the equational one.
            EXPECT_EQ(file_exists(full.file(std::string(name) + ".dot")), mode[0] != "-equational");
        }
    }
}

// The edges of the file (a folder, an input named twice, nothing to run, a
// byte-order mark) and the outputs expected after "=>", in both modes. A
// file whose report is given beside it as plain (the same reactions without
// "=>" or mark) must report the same bytes once the lines of the check are
// taken out: the check adds lines and changes nothing else.
TEST(RunOption, ExpectedOutputsAndFileEdges)
{
    struct Case {
        const char* title;
        const char* chart;
        // An empty optional makes r.txt a folder instead of a file.
        std::optional<std::string> reactions; // the file r.txt; none: a folder of that name
        // When not empty, the full run's report stripped of its check lines must equal the report
        // of these reactions.
        std::string plain;     // the same reactions without the check, or empty
        std::vector<std::string> options;
        int status;
        std::string err;                 // found in standard error
        std::vector<std::string> in_run; // found in the .run file, in this order
        // The number of reactions parse_run finds in the .run file.
        size_t reported;                 // reactions in the .run file
        std::vector<std::string> files;
    };
    // The closing line of every error that stops the run.
    const std::string stop = "\n    --> break compilation processing ...\n";
    const std::string refused = "ERROR: reactions file \"r.txt\", ";
    const std::vector<std::string> no_run = {"door.gt", "door.log", "r.txt"};
    const std::vector<std::string> door_run = {"door.gt", "door.log", "door.run", "r.txt"};
    const std::vector<std::string> lift_run = {"lift.gt", "lift.log", "lift.run", "r.txt"};
    const std::string no_reaction = "WARNING: the reactions file \"r.txt\" holds no reaction\n";
    const std::string lift_differs = "WARNING: 1 of the 3 reactions of \"r.txt\" were not run (see the .run file)\n"
                                     "ERROR: 2 of the 3 reactions of \"r.txt\" do not give the expected outputs (see "
                                     "the .run file)\n";
    // Three checked reactions: the second breaks the assertion and is not run; the first and third
    // each expect an output that differs.
    const std::string lift_checked = "call=1 => motor_up=1 arrived=1\nup=1 down=1 => motor_up=1 # not run\n"
                                     "call=1 up=0 => motor_down=1 motor_up=1\n";
    const std::string lift_plain = "call=1\nup=1 down=1\ncall=1 up=0\n";
    // Each part runs to the heading of the next reaction, so its lines are shown to close that
    // reaction's report.
    const std::vector<std::string> lift_differs_run = {
        "  impulse outputs: arrived=1\n  output motor_up differs: expected 1, got 0\n\nreaction 2",
        "  reaction not run\n  expected outputs not checked\n\nreaction 3",
        "  impulse outputs: arrived=0\n  output motor_down differs: expected 1, got 0\n"};
    // File errors stop before compiling and write no .run; empty and comment-only files give a
    // report with no reaction and a warning; a differing output gives status 1 while still writing
    // the report.
    const Case cases[] = {
        {"reactions file is a folder", "door", {}, "", {}, 1, "ERROR: the reactions file \"r.txt\" is a folder" + stop,
         {}, 0, no_run},
        {"input named twice", "door", "open=1\ntick=1 open=0 tick=0\n", "", {}, 1,
         refused + "line 2: input \"tick\" named twice" + stop, {}, 0, no_run},
        {"unknown expected output", "door", "open=1 => motr=1\n", "", {"-equational"}, 1,
         refused + "line 1: unknown output \"motr\"" + stop, {}, 0, no_run},
        {"malformed expected output", "door", "\n\nopen=1 => motor=yes\n", "", {}, 1,
         refused + "line 3: \"motor=yes\" after \"=>\" is not name=0 or name=1" + stop, {}, 0, no_run},
        {"empty file", "door", "", "", {}, 0, no_reaction, {"run of door (reachable situations)\n"}, 0, door_run},
        {"comments only", "door", "# nothing yet\n\n  # still nothing\n", "", {"-equational"}, 0, no_reaction,
         {"run of door (equational mode)\n"}, 0, door_run},
        {"byte-order mark", "door", "\xEF\xBB\xBF" "open=1\n-\n", "open=1\n-\n", {}, 0, "",
         {"reaction 1 (line 1)\n  situation before: {0}\n  inputs: open=1 tick=0\n"}, 2, door_run},
        // call moves the lift down (down=0): motor_down, and arrived on entering 12.
        {"expected outputs met", "lift", "call=1 => motor_down=1 arrived=1\nup=1 => arrived=0 motor_up=0\n",
         "call=1\nup=1\n", {}, 0, "",
         {"  impulse outputs: arrived=1\n  expected outputs met: motor_down=1 arrived=1\n\nreaction 2",
          "  impulse outputs: arrived=0\n  expected outputs met: arrived=0 motor_up=0\n"},
         2, lift_run},
        {"expected outputs met, equational", "lift", "call=1 => motor_down=1 arrived=1\n100 => arrived=0\n",
         "call=1\n100\n", {"-equational"}, 0, "",
         {"  registers after: X10=0 X11=0 X12=1\n  continuous outputs: motor_up=0 motor_down=1\n"
          "  impulse outputs: arrived=1\n  expected outputs met: motor_down=1 arrived=1\n",
          "  expected outputs met: arrived=0\n"},
         2, lift_run},
        // The run fails as any error does: the targets already written stay,
        // the .doc, completed last, is not written.
        {"expected outputs differ", "lift", lift_checked, lift_plain, {"-c", "-doc"}, 1, lift_differs,
         lift_differs_run, 3, {"lift.c", "lift.gt", "lift.h", "lift.log", "lift.run", "r.txt"}},
        {"expected outputs differ, equational", "lift", lift_checked, lift_plain, {"-equational"}, 1, lift_differs,
         lift_differs_run, 3, lift_run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string chart = c.chart;
        // Writes the chart, then either r.txt or a folder of that name, and runs with -run r.txt
        // and the case's options.
        auto run_in = [&](const scratch_dir& dir, const std::optional<std::string>& reactions) {
            write_file(dir.file(chart + ".gt"), read_file(source_path("examples/" + chart + ".gt")));
            if (reactions)
                write_file(dir.file("r.txt"), *reactions);
            else
                std::filesystem::create_directory(dir.file("r.txt"));
            std::vector<std::string> args = {chart, "-run", "r.txt"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            return run_kelm(dir.path(), args);
        };
        scratch_dir dir;
        const run_result r = run_in(dir, c.reactions);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // When no warning is expected, none may be printed.
        if (c.err.find("WARNING") == std::string::npos) {
            EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
        }
        // An error that breaks the processing must come before the message of either mode's
        // compilation.
        if (c.err.find("break compilation") != std::string::npos) {
            EXPECT_EQ(r.err.find("RECHERCHE"), std::string::npos) << "stopped before compiling";
            EXPECT_EQ(r.err.find("EQU_MODE"), std::string::npos) << "stopped before compiling";
        }
        EXPECT_EQ(list_files(dir.path()), c.files);
        // An empty report when no .run file was written, so the searches below simply fail.
        const std::string run = file_exists(dir.file(chart + ".run")) ? read_file(dir.file(chart + ".run")) : "";
        size_t from = 0;
        for (const std::string& part : c.in_run) {
            const size_t at = run.find(part, from);
            EXPECT_NE(at, std::string::npos) << part << "\nnot in\n" << run;
            from = at == std::string::npos ? from : at + part.size();
        }
        // Counts the reactions the report holds: 0 for the empty and comment-only files.
        EXPECT_EQ(parse_run(run).size(), c.reported) << run;
        // Cases without a plain file end here.
        if (c.plain.empty())
            continue;
        // The plain reactions run in a folder of their own, with the same options.
        scratch_dir plain_dir;
        const run_result plain = run_in(plain_dir, c.plain);
        ASSERT_EQ(plain.status, 0) << plain.err;
        std::istringstream lines(run);
        std::string line, without_check;
        // Drops every line that starts with "  expected outputs " or "  output " and keeps all
        // others in order.
        while (std::getline(lines, line))
            if (line.rfind("  expected outputs ", 0) != 0 && line.rfind("  output ", 0) != 0)
                without_check += line + "\n";
        // Equality shows that the check only adds lines, and that the byte-order mark changes
        // nothing.
        EXPECT_EQ(without_check, read_file(plain_dir.file(chart + ".run")));
    }
}
