// The equation writers, byte for byte: golden files of the two-step chart
// and whole small files for the edge cases of each target.
#include "targets/target_writing.h"
#include "b_automaton.h"
#include "equations/equation_fixture.h"
#include "kelm_test_util.h"
#include "target_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace eq_fixture;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Builds the chart's automaton and sorts it with make_sortable(0, 0, log), which must return 1 for
// the sort to count as done. The result is dereferenced without a null check, so build() must
// return an automaton. Messages that build and sort print to stderr are swallowed, and the
// sorter's log is never read.
std::unique_ptr<b_automaton> sorted(const chart_def& chart)
{
    CaptureStderr();
    std::unique_ptr<b_automaton> automaton = build(chart);
    std::ostringstream log;
    EXPECT_EQ(automaton->make_sortable(0, 0, log), 1);
    // Ends the stderr capture and drops its text, so the captures that written() starts later
    // begin empty.
    GetCapturedStderr();
    return automaton;
}

// One initial step, no transition, no input, no output.
chart_def one_step_chart()
{
    chart_def c;
    c.steps = {{"1", 1}};
    return c;
}

// Register X1 (initially 0) loaded from the local w = a and X1; outputs
// o = not a (an inverse link) and q = a (a copy).
std::unique_ptr<b_automaton> tiny_automaton()
{
    // The declaration takes registers, their next-state names, inputs, outputs and locals, in that
    // order. The writers below bear this out: a becomes an input port, o and q output ports, and w
    // an internal signal.
    auto* dec = new b_autom_dec({"X1"}, {"X1next"}, {"a"}, {"o", "q"}, {"w"});
    bddpp_manager* manager = dec->manager_associe();
    const int initial[] = {0};
    // X1 starts at 0, which the sketches below write as t_X1= 0. Both BDD constraints are the
    // constant true, which the stream dump prints as assertion 1 and invariant 1.
    auto automaton = std::make_unique<b_automaton>(dec, initial, manager->Bdd_one(), manager->Bdd_one());
    delete dec;
    Bddexpressionwood* wood = automaton->wood_associee();
    const bdd a = manager->Bdd_var_by_name("a");
    const bdd x1 = manager->Bdd_var_by_name("X1");
    const bdd w = manager->Bdd_var_by_name("w");
    // Each expression pairs a defined name and its variable with its definition. The writers reach
    // these only through the wood, which is why the pointers returned by new are not kept.
    new Bddexpression("X1next", wood, manager->Bdd_var_by_name("X1next"), w);
    new Bddexpression("w", wood, w, manager->Bdd_and(a, x1));
    // o is the inverse link and q is the plain copy. In C they come out as *t_o= !t_def_node[4]
    // and *t_q= t_a.
    new Bddexpression("o", wood, manager->Bdd_var_by_name("o"), manager->Bdd_not(a));
    new Bddexpression("q", wood, manager->Bdd_var_by_name("q"), a);
    std::ostringstream log;
    // The return value is not checked here, unlike in sorted().
    automaton->make_sortable(0, 0, log);
    return automaton;
}

using writer = std::function<void(const b_automaton&, std::ostream&)>;

// Runs one writer into a string stream and returns only that stream's text. Stdout and stderr are
// captured and dropped during the write, so console messages such as the Lustre local count stay
// out of both the result and the test log.
std::string written(const b_automaton& automaton, const writer& write)
{
    std::ostringstream out;
    CaptureStdout();
    CaptureStderr();
    write(automaton, out);
    GetCapturedStdout();
    GetCapturedStderr();
    return out.str();
}

// Searching resumes just past the inserted text, so a replacement that contains from is not
// scanned again. For example, "a bit b bit" with " bit" replaced by " std_logic" matches at 1,
// then resumes at 1 + 10 = 11 and finds the second " bit" at 13.
std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "" when text starts with start, else the beginning of text that differs.
std::string head(const std::string& text, const std::string& start)
{
    // Compares only the first start.size() characters. On a mismatch it returns that many
    // characters of text, or the whole text when it is shorter, so the failing EXPECT shows what
    // was actually written.
    return text.compare(0, start.size(), start) == 0 ? "" : text.substr(0, start.size());
}

} // namespace

// The same sorted automaton is written five times, once per target, under module name "deux" and
// options {1}. Each result must equal its golden file byte for byte.
TEST(EquationWriters, TwoStepChartGoldenFiles)
{
    std::unique_ptr<b_automaton> automaton = sorted(two_step_chart());
    struct Case {
        const char* golden;
        writer write;
    } cases[] = {
        {"two_step.lus", [](const b_automaton& b, std::ostream& out) { put_target(b, "deux", target_id::lustre, out, {1}); }},
        {"two_step.strl", [](const b_automaton& b, std::ostream& out) { put_target(b, "deux", target_id::esterel, out, {1}); }},
        {"two_step.vm", [](const b_automaton& b, std::ostream& out) { put_target(b, "deux", target_id::vm, out, {1}); }},
        {"two_step.doc", [](const b_automaton& b, std::ostream& out) { put_target(b, "deux", target_id::doc, out, {1}); }},
        {"two_step.v", [](const b_automaton& b, std::ostream& out) { put_target(b, "deux", target_id::verilog, out, {1}); }},
    };
    // The golden file name is streamed into the failure message, so a mismatch names its target.
    for (const Case& c : cases)
        EXPECT_EQ(written(*automaton, c.write),
                  kelm_test::read_file(kelm_test::source_path(std::string("tests/golden/equations/") + c.golden)))
            << c.golden;
}

// With options {0}, the Lustre writer prints the local count to both stdout and stderr. For the
// two-step chart that count is 12. The written file is not checked here.
TEST(EquationWriters, LustreReportsTheLocalCount)
{
    std::unique_ptr<b_automaton> automaton = sorted(two_step_chart());
    std::ostringstream out;
    CaptureStdout();
    CaptureStderr();
    put_target(*automaton, "deux", target_id::lustre, out, {0});
    EXPECT_EQ(GetCapturedStdout(), "nb_var locale detecte: 12\n");
    EXPECT_EQ(GetCapturedStderr(), "nb_var locale detecte: 12\n");
}

// The tev target only prints "to do !" on stderr and leaves the output stream empty.
TEST(EquationWriters, TevIsAStub)
{
    std::unique_ptr<b_automaton> automaton = sorted(two_step_chart());
    std::ostringstream out;
    CaptureStderr();
    put_target(*automaton, "deux", target_id::tev, out, {2});
    EXPECT_EQ(GetCapturedStderr(), "to do !\n");
    EXPECT_EQ(out.str(), "");
}

TEST(EquationWriters, OneStepWithoutInputsOrOutputs)
{
    // Reset and Set are 0, yet the other equations read them as variables.
    std::unique_ptr<b_automaton> automaton = sorted(one_step_chart());
    // X1's next-state formula over X1, X1_Reset and X1_Set. The same text appears again as the
    // definition of ZX1.
    const std::string next = "X1 and X1_Reset and X1_Set or X1 and not X1_Reset or not X1 and not X1_Reset and X1_Set";
    // The equation block that the Lustre, VM and doc writers all print identically after their own
    // headers. It starts with the two constant equations X1_Reset = 0 and X1_Set = 0.
    const std::string basic_doc = "X1_Reset = 0;\nX1_Set = 0;\nX1next = " + next +
                                  ";\n"
                                  "RE1 = X1 and X1_Reset and X1_Set or not X1 and X1_Set;\n"
                                  "FE1 = X1 and X1_Reset or not X1 and X1_Reset and X1_Set;\n"
                                  "ZX1 = " +
                                  next +
                                  ";\n"
                                  "RTL1 = X1 or not X1 and X1_Set;\n";
    // Each case holds the complete expected file. These targets are compared in full, while the
    // netlists further down are checked only by their beginnings.
    struct Case {
        const char* target;
        writer write;
        std::string expected;
    } cases[] = {
        {"lustre", [](const b_automaton& b, std::ostream& out) { put_target(b, "m", target_id::lustre, out, {0}); },
         "node m(useless : bool)\n\n\n"
         "var X1_Reset, X1_Set, RE1, FE1, ZX1, RTL1, X1: bool;\n"
         "let\n  X1= true-> pre(X1next);\n\n"
         "  /* internal definitions */\n" +
             basic_doc + "\ntel\n\n"},
        {"esterel", [](const b_automaton& b, std::ostream& out) { put_target(b, "m", target_id::esterel, out, {0}); },
         "module m:\n\n"
         "signal X1, X1next, X1_Reset, X1_Set, RE1, FE1, ZX1, RTL1 in\n\n"
         "  [\n    emit X1;\n    run my_pre [signal X1next / S,   X1 / preS]\n  ]\n  ||\n\n"
         "  loop\n    [\n"
         "  present [not tick] then\n    emit X1_Reset\n  end present\n  ||\n"
         "  present [not tick] then\n    emit X1_Set\n  end present\n  ||\n"
         "  present [" +
             next +
             "] then\n    emit X1next\n  end present\n  ||\n"
             "  present [X1 and X1_Reset and X1_Set or not X1 and X1_Set] then\n    emit RE1\n  end present\n  ||\n"
             "  present [X1 and X1_Reset or not X1 and X1_Reset and X1_Set] then\n    emit FE1\n  end present\n  ||\n"
             "  present [" +
             next +
             "] then\n    emit ZX1\n  end present\n  ||\n"
             "  present [X1 or not X1 and X1_Set] then\n    emit RTL1\n  end present\n\n"
             "    ]\n  each tick\n\nend signal\nend module\n\n"},
        {"vemo", [](const b_automaton& b, std::ostream& out) { put_target(b, "m", target_id::vm, out, {0}); },
         "module m:\n\n"
         "local X1_Reset, X1_Set, RE1, FE1, ZX1, RTL1\n{\n"
         "Mealy Machine\n\n"
         "Register: \nX1 : 1 : X1next;\n\n" +
             basic_doc + "\n}\nend\n\n"},
        {"documentation", [](const b_automaton& b, std::ostream& out) { put_target(b, "m", target_id::doc, out, {0}); },
         "module: m\n\nAucune Entree ...\n\nAucune Sortie ...\n\n"
         "Registre(s):\n - X1valeur initiale: true, prochaine valeur: X1next\n\n"
         "Equation(s):\n" +
             basic_doc + "\nfin de la documentation ...\n\n"},
    };
    // Writes the same sorted automaton once per case, and names the target on failure.
    for (const Case& c : cases)
        EXPECT_EQ(written(*automaton, c.write), c.expected) << c.target;

    // The netlists start as the declarations alone allow.
    std::ostringstream blif, c_file, h_file, vhdl;
    // BLIF takes empty options. Its expected head has no .inputs or .outputs line, and the latch
    // loads 1 because the single step is initial.
    put_target(*automaton, "m", target_id::blif, blif, {});
    EXPECT_EQ(head(blif.str(), ".model m\n\n.latch X1next X1 1\n\n.names"), "");
    // The C target writes to two streams: the code first, then the header.
    put_target(*automaton, "m", target_id::c, {&c_file, &h_file}, {0});
    // The initial step's register is reset to !0. Only the file's start is compared through
    // head().
    EXPECT_EQ(head(c_file.str(), "int m_X1,\n    m_X1next;\n\nvoid m_reset_automaton()\n{\n  m_X1= !0;\n}\n"), "");
    // Only checks that the step function declares every equation variable as a local. The
    // function's body is not compared.
    EXPECT_NE(c_file.str().find("\nvoid m_automaton()\n{\n  int m_X1_Reset, m_X1_Set, m_RE1, m_FE1, m_ZX1, m_RTL1;\n\n"),
              std::string::npos);
    // With no inputs or outputs, both functions take an empty parameter list.
    EXPECT_EQ(h_file.str(), "extern void m_reset_automaton();\n\nextern void m_automaton();\n\n");
    // The options are empty, as for BLIF.
    put_target(*automaton, "m", target_id::vhdl, vhdl, {});
    // Without outputs the port list closes on the line after the inputs.
    EXPECT_EQ(head(vhdl.str(), "-- VHDL generation from m\n\nentity m is\n  port( reset, clk: in bit\n     );\nend m;\n"), "");
}

TEST(EquationWriters, ArduinoSketch)
{
    // A fresh tiny automaton, so no earlier writer has added nodes to its manager.
    std::unique_ptr<b_automaton> automaton = tiny_automaton();
    // The sketch sizes t_def_node from this total: 9 gives int t_def_node[9]. Asserting it first
    // means a size change fails here rather than as a text mismatch.
    ASSERT_EQ(automaton->manager_associe()->Bdd_total_size(), 9);
    std::ostringstream out;
    // Outputs named in the fourth field, here o, get a single call made only when they are true,
    // as o() under if(!t_def_node[4]). The other outputs, here q, get a q_true/q_false pair.
    put_target(*automaton, "t", target_id::ino, out, {2, false, {}, {"o"}});
    // Inputs are read once into t_a before any equation. Registers are copied from their next
    // values only after every definition, and the user hooks wrap the whole step.
    EXPECT_EQ(out.str(),
              "extern void my_setup(void);\n"
              "extern void my_before(void);\n"
              "extern void my_after(void);\n"
              "extern int a(void);\n"
              "extern void o(void);\n"
              "extern void q_true(void);\n"
              "extern void q_false(void);\n"
              "\n"
              "int t_X1\n;\n\n"
              "void setup()\n{\n  my_setup();\n  t_X1= 0;\n}\n\n"
              "void loop()\n{\n"
              "  int t_X1next\n;\n\n"
              "  int t_w,\n      t_a\n;\n\n"
              "  int t_def_node[9];\n\n"
              "  /* user before() function call */\n  my_before();\n\n"
              "  /* inputs reading */\n  t_a=a();\n\n"
              "  /* internal definitions */\n"
              "  t_def_node[4]= t_a;\n"
              "  if(!t_def_node[4])\n  {\n     o();\n  }\n"
              "  if(t_a)\n  {\n     q_true();\n  }\n  else\n  {\n     q_false();\n  }\n"
              "   t_def_node[1]= !0;\n"
              "  t_def_node[8]= t_X1 && t_def_node[4] || !t_X1 && !t_def_node[1];\n"
              "   t_w= t_def_node[8];\n"
              "   t_X1next= t_w;\n"
              "\n"
              "  /* internal transitions */\n  t_X1= t_X1next;\n\n"
              "  /* user after() function call */\n  my_after();\n}\n\n");
}

// In the expected VHDL, the active-low reset clears outputs, registers and the input cell
// t_node(4). A rising clock edge samples a into its cell. A falling edge updates outputs and
// registers. The remaining equations are concurrent assignments outside the process.
TEST(EquationWriters, VhdlDrivesTheCellsOfInputsRegistersAndLocals)
{
    std::unique_ptr<b_automaton> automaton = tiny_automaton();
    const std::string expected =
        "-- VHDL generation from t\n\n"
        "entity t is\n  port(a,  reset, clk: in bit;\n       o, q: out bit);\nend t;\n\n"
        "architecture t_a of t is\n"
        "TYPE array_t_node IS ARRAY (9 downto 0) OF bit ;\n"
        "signal X1 : bit;\nsignal X1next : bit;\nsignal w : bit;\n"
        "signal t_node : array_t_node;\n\n"
        "begin\n-- state and output computation\n"
        "process (reset,clk)\nbegin\n"
        "  if (reset = '0') then \n"
        "    o <= '0';\n    q <= '0';\n      X1 <= '0';\n      t_node(4) <= '0';\n"
        "  elsif ( clk'event and clk='1') then \n"
        "      t_node(4) <= a;\n"
        "  elsif ( clk'event and clk='0') then \n"
        "      o <= not t_node(4);\n      q <= t_node(4);\n      X1 <= X1next;\n"
        "   end if;\nend process;\n\n"
        "-- actualisation\n"
        "      t_node(2) <= X1;\n"
        "      -- final output evaluation of o in process\n"
        "      -- final output evaluation of q in process\n"
        "      t_node(1) <= '1';\n"
        "      t_node(8) <= (t_node(2) and t_node(4)) or (not t_node(2) and not t_node(1));\n"
        "      w <= t_node(8);\n"
        "      X1next <= w;\n"
        "end t_a;\n\n";
    std::ostringstream plain, altera;
    put_target(*automaton, "t", target_id::vhdl, plain, {});
    // The second option field set to true selects the Altera flavour.
    put_target(*automaton, "t", target_id::vhdl, altera, {0, true});
    EXPECT_EQ(plain.str(), expected);
    // The Altera flavour adds the library lines and changes the type only.
    const std::string with_library = replace_all(expected, "entity t is\n",
                                                 "LIBRARY ieee;\nUSE ieee.std_logic_1164.all;\nentity t is\n");
    // Replacing " bit" also rewrites ": bit", "in bit", "out bit" and the array's "OF bit", since
    // each contains " bit".
    EXPECT_EQ(altera.str(), replace_all(replace_all(with_library, " bit", " std_logic"), "OF bit", "OF std_logic"));
}

TEST(EquationWriters, CopiesAndInverseLinksInTheNetlists)
{
    std::unique_ptr<b_automaton> automaton = tiny_automaton();
    std::ostringstream blif, c_file, h_file;
    put_target(*automaton, "t", target_id::blif, blif, {});
    // Each .names block lists its inputs, then the output, then the rows that make the output 1.
    // node_8 is 1 for X1=1 with node_4=1 (row 11-), or for X1=0 with node_1=0 (row 0-0).
    EXPECT_EQ(blif.str(),
              ".model t\n.inputs a\n.outputs o q\n.latch X1next X1 0\n\n"
              ".names a node_4\n1 1\n\n"
              ".names node_4 o\n0 1\n\n"
              ".names a q\n1 1\n\n"
              ".names node_1\n1\n\n"
              ".names X1 node_4 node_1 node_8\n11- 1\n0-0 1\n\n"
              ".names node_8 w\n1 1\n\n"
              ".names w X1next\n1 1\n\n"
              "\n.end\n\n");
    // With inputs and outputs, both C functions take inputs by value and outputs through pointers.
    // The reset function carries the same parameter list.
    put_target(*automaton, "t", target_id::c, {&c_file, &h_file}, {0});
    EXPECT_EQ(c_file.str(),
              "int t_X1,\n    t_X1next;\n\n"
              "void t_reset_automaton(int t_a, int *t_o, int *t_q)\n{\n  t_X1= 0;\n}\n\n"
              "void t_automaton(int t_a, int *t_o, int *t_q)\n{\n"
              "  int t_w;\n\n"
              "  int t_def_node[9];\n"
              "  /* internal definitions */\n"
              "  t_def_node[4]= t_a;\n"
              "  *t_o= !t_def_node[4];\n"
              "  *t_q= t_a;\n"
              "   t_def_node[1]= !0;\n"
              "  t_def_node[8]= t_X1 && t_def_node[4] || !t_X1 && !t_def_node[1];\n"
              "   t_w= t_def_node[8];\n"
              "   t_X1next= t_w;\n\n"
              "  /* internal transitions */\n  t_X1= t_X1next;\n\n"
              "}\n\n");
    EXPECT_EQ(h_file.str(), "extern void t_reset_automaton(int t_a, int *t_o, int *t_q);\n\n"
                            "extern void t_automaton(int t_a, int *t_o, int *t_q);\n\n");
}

// No equation is defined and make_sortable is never called, yet every writer still lists the three
// registers.
TEST(EquationWriters, RegistersOfEveryInitialValue)
{
    // Registers starting at 1, 0 and undetermined (2).
    auto* dec = new b_autom_dec({"A", "B", "C"}, {"An", "Bn", "Cn"}, {}, {}, {});
    bddpp_manager* manager = dec->manager_associe();
    const int initial[] = {1, 0, 2};
    b_automaton automaton(dec, initial, manager->Bdd_one(), manager->Bdd_one());
    delete dec;
    struct Case {
        const char* target;
        writer write;
        std::string expected;
    } cases[] = {
        {"documentation", [](const b_automaton& b, std::ostream& out) { put_target(b, "r", target_id::doc, out, {0}); },
         "module: r\n\nAucune Entree ...\n\nAucune Sortie ...\n\nRegistre(s):\n"
         " - Avaleur initiale: true, prochaine valeur: An\n"
         " - Bvaleur initiale: false, prochaine valeur: Bn\n"
         " - Cvaleur initiale: ???, prochaine valeur: Cn\n\n"
         "fin de la documentation ...\n\n"},
        {"vemo", [](const b_automaton& b, std::ostream& out) { put_target(b, "r", target_id::vm, out, {0}); },
         "module r:\n\n\nMealy Machine\n\nRegister: \nA : 1 : An,\nB : 0 : Bn,\nC : 0 : Cn;\n\nend\n\n"},
        {"lustre", [](const b_automaton& b, std::ostream& out) { put_target(b, "r", target_id::lustre, out, {0}); },
         "node r(useless : bool)\n\n\nvar A, B, C: bool;\nlet\n"
         "  A= true-> pre(An);\n  B= false-> pre(Bn);\n  C= false-> pre(Cn);\n\ntel\n\n"},
        {"blif", [](const b_automaton& b, std::ostream& out) { put_target(b, "r", target_id::blif, out, {}); },
         ".model r\n\n.latch An A 1\n.latch Bn B 0\n.latch Cn C 0\n\n\n.end\n\n"},
        {"esterel", [](const b_automaton& b, std::ostream& out) { put_target(b, "r", target_id::esterel, out, {0}); },
         "module r:\n\nsignal A, B, C, An, Bn, Cn in\n\n"
         "  [\n    emit A;\n    run my_pre [signal An / S,   A / preS]\n  ]\n  ||\n"
         "  [\n    run my_pre [signal Bn / S,   B / preS]\n  ]\n  ||\n"
         "  [\n    run my_pre [signal Cn / S,   C / preS]\n  ]\n  ||\n\n"
         "    ]\n  each tick\n\nend signal\nend module\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(automaton, c.write), c.expected) << c.target;
    // The stream dump keeps the raw initial value 2 where the writers have already turned it into
    // 0.
    std::ostringstream dump;
    dump << automaton;
    EXPECT_EQ(dump.str(), "state A:An:1, B:Bn:0, C:Cn:2;\n\ninitial \nA' = 1\nB' = 0\nC' = 2\n\n"
                          "assertion 1;\n\ninvariant 1;\n\n");
}

namespace {

// The tiny automaton's shape over names that some target languages reserve,
// each name given through name(): register X1 loaded from w = in and X1,
// out = not case (an inverse link), signal = loop or node and X1.
std::unique_ptr<b_automaton> reserved_automaton(const std::function<String(const String&)>& name)
{
    // Inputs state and Register are declared but no expression reads them. Every name, including
    // the locals and next-state names, goes through name(), so the two automata in the test differ
    // only in their names.
    auto* dec = new b_autom_dec({name("X1")}, {name("X1next")},
                                {name("in"), name("case"), name("loop"), name("node"), name("state"), name("Register")},
                                {name("out"), name("signal")}, {name("w")});
    bddpp_manager* manager = dec->manager_associe();
    // X1 starts at 1 here, unlike the tiny automaton.
    const int initial[] = {1};
    auto automaton = std::make_unique<b_automaton>(dec, initial, manager->Bdd_one(), manager->Bdd_one());
    delete dec;
    Bddexpressionwood* wood = automaton->wood_associee();
    // Looks variables up by their mapped names, so the lookups match whatever names the
    // declaration was given.
    auto var = [&](const char* n) { return manager->Bdd_var_by_name(name(n)); };
    const bdd x1 = var("X1");
    const bdd w = var("w");
    new Bddexpression(name("X1next"), wood, var("X1next"), w);
    new Bddexpression(name("w"), wood, w, manager->Bdd_and(var("in"), x1));
    new Bddexpression(name("out"), wood, var("out"), manager->Bdd_not(var("case")));
    const bdd node_and_x1 = manager->Bdd_and(var("node"), x1);
    // signal = loop or (node and X1), which gives the writers an or over a conjunction to print.
    new Bddexpression(name("signal"), wood, var("signal"), manager->Bdd_or(var("loop"), node_and_x1));
    std::ostringstream log;
    automaton->make_sortable(0, 0, log);
    return automaton;
}

} // namespace

// A file written with the renamings of its language equals, byte for byte,
// the file of the automaton whose names are the written ones: every
// occurrence is renamed, the module name too, and nothing else changes.
TEST(EquationWriters, ReservedNamesWrittenAsIfTheyWereTheWrittenOnes)
{
    using write = std::function<void(const b_automaton&, std::ostream&, const String&, const bdd_written_names&)>;
    struct Case {
        const char* writer;
        target_language language;
        write put;
    } cases[] = {
        {"esterel", target_language::esterel,
         [](const b_automaton& b, std::ostream& o, const String& m, const bdd_written_names& r) {
             put_target(b, m, target_id::esterel, o, {1, false, r});
         }},
        {"lustre", target_language::lustre,
         [](const b_automaton& b, std::ostream& o, const String& m, const bdd_written_names& r) {
             put_target(b, m, target_id::lustre, o, {1, false, r});
         }},
        {"vemo", target_language::vemo,
         [](const b_automaton& b, std::ostream& o, const String& m, const bdd_written_names& r) {
             put_target(b, m, target_id::vm, o, {1, false, r});
         }},
        {"c", target_language::c,
         [](const b_automaton& b, std::ostream& o, const String& m, const bdd_written_names& r) {
             // The header goes to its own stream and is appended after a marker line, so the code
             // and the header are compared as one string.
             std::ostringstream header;
             put_target(b, m, target_id::c, {&o, &header}, {1, false, r});
             o << "// header\n" << header.str();
         }},
        {"arduino", target_language::arduino,
         [](const b_automaton& b, std::ostream& o, const String& m, const bdd_written_names& r) {
             // signal is listed as a single-call output, the same role o plays in the Arduino
             // sketch test.
             put_target(b, m, target_id::ino, o, {1, false, r, {"signal"}});
         }},
        {"vhdl", target_language::vhdl,
         [](const b_automaton& b, std::ostream& o, const String& m, const bdd_written_names& r) {
             // The VHDL case runs in the Altera flavour.
             put_target(b, m, target_id::vhdl, o, {1, true, r});
         }},
    };
    // Writers create nodes (covers) and print node counts: each automaton
    // is written once.
    auto same_names = [](const String& n) { return n; };
    // The module names themselves may need renaming, so the module is passed through written_name
    // for the expected file.
    for (const char* module : {"process", "module", "int"}) {
        for (const Case& c : cases) {
            // A fresh automaton for each writer and module, for the reason given in the comment
            // above.
            std::unique_ptr<b_automaton> automaton = reserved_automaton(same_names);
            // Collects the renamings the language needs for the automaton's names plus the module
            // name. The assert below makes sure each case actually renames something.
            const auto renamings = renaming_pairs(name_renamings(c.language, automaton->names_in_targets(module)));
            ASSERT_FALSE(renamings.empty()) << c.writer;
            const bdd_written_names renamed(renamings.begin(), renamings.end());
            // Names with no renaming are written unchanged.
            auto written_name = [&renamed](const String& n) {
                auto found = renamed.find(n);
                return found == renamed.end() ? n : found->second;
            };
            // The reference automaton is built directly under the written names.
            std::unique_ptr<b_automaton> expected = reserved_automaton(written_name);
            // The written names need no further renaming, so writing the reference with empty
            // renamings gives the expected text.
            ASSERT_TRUE(
                name_renamings(c.language, expected->names_in_targets(written_name(module))).empty());
            EXPECT_EQ(written(*automaton,
                              [&](const b_automaton& b, std::ostream& out) { c.put(b, out, module, renamed); }),
                      written(*expected, [&](const b_automaton& b, std::ostream& out) {
                          c.put(b, out, written_name(module), {});
                      }))
                << c.writer << " " << module;
            // The renamings hold for the writer only: the log dump keeps the names.
            std::ostringstream dump;
            // Dumping the renamed automaton must show no "_kw" text.
            dump << *automaton;
            EXPECT_EQ(dump.str().find("_kw"), std::string::npos) << c.writer;
        }
    }
}

// A signal that no equation defines is tied to 0 rather than left floating,
// an undetermined initial value loads 0 (as the BLIF latch starts), and an
// input that nothing reads goes to the sink of the lint tools.
TEST(EquationWriters, VerilogTiesUndefinedSignalsAndGathersUnreadOnes)
{
    // X2 starts undetermined, b is an input nothing reads, and q is an output that no equation
    // defines.
    auto* dec = new b_autom_dec({"X1", "X2"}, {"X1next", "X2next"}, {"a", "b"}, {"o", "q"}, {"w"});
    bddpp_manager* manager = dec->manager_associe();
    const int initial[] = {1, 2};
    b_automaton automaton(dec, initial, manager->Bdd_one(), manager->Bdd_one());
    delete dec;
    Bddexpressionwood* wood = automaton.wood_associee();
    const bdd w = manager->Bdd_var_by_name("w");
    new Bddexpression("X1next", wood, manager->Bdd_var_by_name("X1next"), w);
    new Bddexpression("w", wood, w, manager->Bdd_and(manager->Bdd_var_by_name("a"), manager->Bdd_var_by_name("X2")));
    new Bddexpression("X2next", wood, manager->Bdd_var_by_name("X2next"), manager->Bdd_var_by_name("X1"));
    new Bddexpression("o", wood, manager->Bdd_var_by_name("o"), manager->Bdd_not(manager->Bdd_var_by_name("a")));
    std::ostringstream log;
    // Unlike tiny_automaton(), this one insists that sorting succeeds before writing.
    ASSERT_EQ(automaton.make_sortable(0, 0, log), 1);
    std::ostringstream out;
    put_target(automaton, "t", target_id::verilog, out, {0});
    // Defined signals are assigned in the sorted order, X2next before w and X1next. The tie of q
    // to 1'b0 comes after them, and b alone is gathered into the reduction wire named unused.
    EXPECT_EQ(out.str(), "// Verilog generation from t\n\n"
                         "module t (\n  input wire a,\n  input wire b,\n  input wire reset,\n  input wire clk,\n"
                         "  output wire o,\n  output wire q\n);\n\n"
                         "  reg X1;\n  reg X2;\n  wire X1next;\n  wire X2next;\n  wire w;\n\n"
                         "  assign X2next = X1;\n  assign o = ~a;\n  assign w = X2 & a;\n  assign X1next = w;\n"
                         "  assign q = 1'b0;\n\n"
                         "  // The active-low reset loads the initial values.\n"
                         "  always @(posedge clk or negedge reset)\n    if (!reset) begin\n"
                         "      X1 <= 1'b1;\n      X2 <= 1'b0;\n"
                         "    end else begin\n      X1 <= X1next;\n      X2 <= X2next;\n    end\n\n"
                         "  // Signals that nothing reads, gathered for lint tools.\n  wire unused = &{b};\n\n"
                         "endmodule\n");
}
