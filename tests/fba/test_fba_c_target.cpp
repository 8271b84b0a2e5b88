// The C and Arduino targets compiled by the real compilers and run by
// harnesses, against the reference simulation of the automaton.
#include "targets/target_writing.h"
#include "fba/fba_fixtures.h"
#include "fba/fba_tools.h"
#include "kelm_test_util.h"
#include "target_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <list>
#include <sstream>

using namespace fba_test;
using kelm_test::scratch_dir;

namespace {

// Each automaton is run over this many input vectors, both in the generated code and in simulate.
const int reactions = 40;

struct target_case {
    chart (*make)();
    const char* name;
    // Passed first in the writer options; the same chart is written at several levels.
    int level;
};

// Same charts at every level; each copy gets its own name so that one
// program can link them all.
const target_case c_cases[] = {
    {mixer_chart, "mixer0", 0}, {mixer_chart, "mixer1", 1}, {mixer_chart, "mixer2", 2},
    {press_chart, "press0", 0}, {press_chart, "press2", 2}, {door_chart, "door1", 1},
    {bare_chart, "bare2", 2},   {reserved_chart, "reserved2", 2},
};

// The written names of a file of the language, as the driver passes them.
bdd_written_names renamings(const FBA& fba, target_language language)
{
    const auto r = renaming_pairs(name_renamings(language, fba.names_in_targets()));
    // The map holds only the names the target rewrites; written() returns any other name
    // unchanged.
    return bdd_written_names(r.begin(), r.end());
}

String written(const bdd_written_names& renamed, const String& name)
{
    auto found = renamed.find(name);
    return found == renamed.end() ? name : found->second;
}

std::unique_ptr<FBA> build_named(const target_case& c)
{
    chart ch = c.make();
    // The chart name prefixes the generated symbols (N_automaton, N_<variable>), so renaming
    // before build lets all c_cases link into one program.
    ch.name = c.name;
    return build(ch);
}

void write_text(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Comma-separated list, each item made by f(index).
template <typename F> std::string joined(int count, F f)
{
    std::string text;
    for (int i = 0; i < count; i++)
        text += (i > 0 ? ", " : "") + f(i);
    return text;
}

// A function run_<name>() that resets the automaton, feeds it the sequence
// and prints the state and the actions after every reaction.
std::string c_harness(const FBA& fba, const std::vector<std::vector<int>>& sequence)
{
    const std::string N = fba.get_name();
    const int n = fba.get_state_variables_number();
    const int m = fba.get_inputs_number();
    const int a = fba.get_actions_number();
    std::ostringstream h;
    h << "#include \"" << N << ".h\"\n";
    for (int i = 0; i < n; i++)
        h << "extern int " << N << "_" << fba.get_variable(i) << ";\n";
    h << "static void print_" << N << "(const char* when, const int* out)\n{\n";
    h << "    printf(\"" << N << " %s \", when);\n";
    for (int i = 0; i < n; i++)
        h << "    printf(\"%d\", " << N << "_" << fba.get_variable(i) << " != 0);\n";
    h << "    printf(\" \");\n";
    for (int j = 0; j < a; j++)
        h << "    printf(\"%d\", out[" << j << "] != 0);\n";
    h << "    printf(\"\\n\");\n    (void)out;\n}\n";
    h << "static void run_" << N << "(void)\n{\n";
    // Each row gets one trailing 0 so its width is m+1; bare_chart, with no inputs, still declares
    // a non-empty array.
    h << "    static const int seq[" << sequence.size() << "][" << m + 1 << "] = {";
    for (const auto& v : sequence)
        h << "{" << joined(m + 1, [&](int k) { return std::to_string(k < m ? v[k] : 0); }) << "}, ";
    h << "};\n";
    // out is one larger than the number of actions for the same reason; when holds the reaction
    // number as text.
    h << "    int out[" << a + 1 << "] = {0};\n    char when[16];\n";
    // The automaton functions take the m inputs by value and then one pointer per action; for
    // mixer this gives "0, 0, 0, &out[0], &out[1], &out[2], &out[3]".
    const std::string reset_args = joined(m + a, [&](int p) {
        return p < m ? std::string("0") : "&out[" + std::to_string(p - m) + "]";
    });
    const std::string args = joined(m + a, [&](int p) {
        return p < m ? "seq[r][" + std::to_string(p) + "]" : "&out[" + std::to_string(p - m) + "]";
    });
    h << "    " << N << "_reset_automaton(" << reset_args << ");\n";
    h << "    print_" << N << "(\"reset\", out);\n";
    h << "    for (int r = 0; r < " << sequence.size() << "; r++) {\n";
    h << "        " << N << "_automaton(" << args << ");\n";
    h << "        sprintf(when, \"%d\", r);\n";
    // Each line reads "N r state actions", which is the form the test builds in expected.
    h << "        print_" << N << "(when, out);\n    }\n}\n";
    return h.str();
}

} // namespace

TEST(FbaCTarget, CompilesAndAgreesWithTheAutomaton)
{
    if (!tool_available("gcc"))
        GTEST_SKIP() << "SKIPPED: gcc is not installed";
    scratch_dir dir;
    std::string harness = "#include <stdio.h>\n";
    std::string main_body;
    std::string expected;
    std::string sources;
    // All cases go into one harness and one program, while expected collects, in the same order,
    // the lines that program must print.
    for (const target_case& c : c_cases) {
        auto fba = build_named(c);
        const std::string N = c.name;
        {
            std::ofstream c_file(dir.file(N + ".c")), h_file(dir.file(N + ".h"));
            put_target(*fba, target_id::c, {&c_file, &h_file}, {c.level, false, renamings(*fba, target_language::c)});
        }
        sources += " " + N + ".c";
        // The seed depends on the level, so copies of the same chart at different levels see
        // different input sequences.
        const auto sequence = input_sequence(fba->get_inputs_number(), reactions, 7u + c.level);
        harness += c_harness(*fba, sequence);
        main_body += "    run_" + N + "();\n";
        // After reset the harness's out array must still be all zeros and the globals must hold
        // the initial state.
        expected += N + " reset " + bits(initial_state(*fba)) + " " + std::string(fba->get_actions_number(), '0') + "\n";
        const auto trace = simulate(*fba, sequence);
        for (size_t r = 0; r < trace.size(); r++)
            expected += N + " " + std::to_string(r) + " " + bits(trace[r].state) + " " + bits(trace[r].actions) + "\n";
    }
    write_text(dir.file("harness.c"), harness + "int main(void)\n{\n" + main_body + "    return 0;\n}\n");

    std::string output;
    // The generated files are compiled separately first; the output is still searched for "error"
    // even when gcc exits with 0.
    ASSERT_EQ(run_command("cd '" + dir.path() + "' && gcc -std=c99 -c" + sources, output), 0) << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
    std::string objects;
    for (const target_case& c : c_cases)
        objects += " " + std::string(c.name) + ".o";
    ASSERT_EQ(run_command("cd '" + dir.path() + "' && gcc -std=c99 -Wall -o run harness.c" + objects, output), 0)
        << output;
    ASSERT_EQ(run_command("cd '" + dir.path() + "' && ./run", output), 0);
    // The whole output of the program is compared as one string, so both order and format matter.
    EXPECT_EQ(output, expected);
}

namespace {

struct sketch_case {
    chart (*make)();
    int level;
    // Actions listed here are written as a single call on each emission; the others get an _true
    // or _false call on every reaction.
    std::list<String> impulsive;
};

// The user side of a sketch: every user function prints its call, the
// inputs replay the sequence, main runs setup() then loop() once per vector.
// The user functions have the names the sketch writes.
std::string sketch_stub(const FBA& fba, const std::vector<std::vector<int>>& sequence,
                        const std::list<String>& impulsive, const bdd_written_names& renamed)
{
    // The stub supplies everything the sketch calls: the my_ hooks, one function per input that
    // returns seq[current][k], and one or two functions per action. All of them carry the names in
    // renamed, so the reserved-word case links.
    const std::string N = fba.get_name();
    const int n = fba.get_state_variables_number();
    const int m = fba.get_inputs_number();
    std::ostringstream s;
    s << "#include <cstdio>\n";
    s << "static const int seq[" << sequence.size() << "][" << m + 1 << "] = {";
    for (const auto& v : sequence)
        s << "{" << joined(m + 1, [&](int k) { return std::to_string(k < m ? v[k] : 0); }) << "}, ";
    s << "};\nstatic int current = 0;\n";
    s << "void my_setup(void) { std::printf(\"setup;\"); }\n";
    s << "void my_before(void) { std::printf(\"before;\"); }\n";
    s << "void my_after(void) { std::printf(\"after;\"); }\n";
    for (int k = 0; k < m; k++)
        s << "int " << written(renamed, fba.get_input(k)) << "(void) { std::printf(\"" << fba.get_input(k)
          << ";\"); return seq[current][" << k << "]; }\n";
    for (int j = 0; j < fba.get_actions_number(); j++) {
        const std::string o = fba.get_action(j);
        const std::string f = written(renamed, o);
        if (std::find(impulsive.begin(), impulsive.end(), o) != impulsive.end()) {
            s << "void " << f << "(void) { std::printf(\"" << o << ";\"); }\n";
        } else {
            s << "void " << f << "_true(void) { std::printf(\"" << o << "+;\"); }\n";
            s << "void " << f << "_false(void) { std::printf(\"" << o << "-;\"); }\n";
        }
    }
    for (int i = 0; i < n; i++)
        s << "extern int " << N << "_" << fba.get_variable(i) << ";\n";
    // setup and loop come from sketch.o; main prints the state once after setup and again after
    // each loop.
    s << "void setup();\nvoid loop();\n";
    s << "static void state()\n{\n    std::printf(\" \");\n";
    for (int i = 0; i < n; i++)
        s << "    std::printf(\"%d\", " << N << "_" << fba.get_variable(i) << " != 0);\n";
    s << "    std::printf(\"\\n\");\n}\n";
    s << "int main()\n{\n    setup();\n    state();\n";
    s << "    for (current = 0; current < " << sequence.size() << "; current++) {\n        loop();\n        state();\n    }\n";
    s << "    return 0;\n}\n";
    return s.str();
}

// The calls the sketch must make, from the reference simulation.
std::string expected_calls(const FBA& fba, const std::vector<std::vector<int>>& sequence,
                           const std::list<String>& impulsive)
{
    // Per reaction, the sketch must call before, then the inputs in index order, then the actions
    // in index order, then after; any other order breaks the string comparison.
    std::string text = "setup; " + bits(initial_state(fba)) + "\n";
    for (const reaction& r : simulate(fba, sequence)) {
        text += "before;";
        for (int k = 0; k < fba.get_inputs_number(); k++)
            text += fba.get_input(k) + ";";
        for (int j = 0; j < fba.get_actions_number(); j++) {
            const std::string o = fba.get_action(j);
            if (std::find(impulsive.begin(), impulsive.end(), o) != impulsive.end())
                text += r.actions[j] ? o + ";" : "";
            else
                text += o + (r.actions[j] ? "+;" : "-;");
        }
        text += "after; " + bits(r.state) + "\n";
    }
    return text;
}

} // namespace

TEST(FbaArduinoTarget, SketchCompilesAndCallsTheUserFunctions)
{
    if (!tool_available("g++"))
        GTEST_SKIP() << "SKIPPED: g++ is not installed";
    // press_chart at level 1 has no impulsive actions, so beep and alarm are reported with + or -
    // on each reaction.
    const sketch_case cases[] = {
        {mixer_chart, 2, {"done"}},
        {press_chart, 0, {"beep", "alarm"}},
        {press_chart, 1, {}},
        // Inputs named case and loop: the sketch renames them, the user functions follow.
        {reserved_chart, 1, {"signal"}},
    };
    for (const sketch_case& c : cases) {
        scratch_dir dir;
        auto fba = build(c.make());
        const bdd_written_names renamed = renamings(*fba, target_language::arduino);
        {
            std::ofstream out(dir.file("sketch.ino"));
            // The sketch is a single stream, and its options add the list of impulsive actions.
            put_target(*fba, target_id::ino, out, {c.level, false, renamed, c.impulsive});
        }
        const auto sequence = input_sequence(fba->get_inputs_number(), reactions, 11u + c.level);
        write_text(dir.file("stub.cpp"), sketch_stub(*fba, sequence, c.impulsive, renamed));
        std::string output;
        // The .ino file is copied to .cpp so g++ compiles it as C++; it is compiled on its own and
        // then linked with the stub, which provides main.
        ASSERT_EQ(run_command("cd '" + dir.path() + "' && cp sketch.ino sketch.cpp && g++ -c sketch.cpp && "
                              "g++ -o run stub.cpp sketch.o",
                              output),
                  0)
            << output;
        ASSERT_EQ(run_command("cd '" + dir.path() + "' && ./run", output), 0);
        EXPECT_EQ(output, expected_calls(*fba, sequence, c.impulsive)) << fba->get_name() << " -O" << c.level;
    }
}
