// Charts that would compile into something else than they say: refused before
// any target is written, or compiled as today with a warning that says how
// the text was read.
#include "kelm_test_util.h"

#include <gtest/gtest.h>

using namespace kelm_test;

namespace {

// Every target option at once. Because a refused chart must leave no file but its log, the checks
// are shown to come before each target.
const std::vector<std::string> every_target = {"-sc", "-tev", "-lustre", "-esterel", "-blif", "-vm",
                                               "-intern", "-c", "-ino", "-vhdl", "-doc"};
// The shared end of every refusal message in these cases.
const std::string stop = " !!!\n    --> break compilation processing ...\n";

// Reads a chart from tests/driver/charts in the source tree.
std::string fixture(const std::string& name)
{
    return read_file(source_path("tests/driver/charts/" + name));
}

// Inputs a, b (bool) and e (event), the given outputs, steps 0 (initial) and
// 1 with the given actions, and the given transitions and assertions.
std::string chart(const std::string& outputs, const std::string& actions0, const std::string& transitions,
                  const std::string& assertions = "", const std::string& inputs = "")
{
    // Only step 0 gets actions, and extra inputs follow a, b and e. Each section is always closed,
    // so outputs "" gives a chart with no output.
    return "Name: m\nInput:\n\"a\": bool\n\"b\": bool\n\"e\": event\n" + inputs + "EndInput:\nOutput:\n" + outputs +
           "EndOutput:\nStep:\nIS: 0 0 0\nAction:\n" + actions0 + "EndAction:\nNS: 1 0 100\nEndStep:\nTransition:\n" +
           transitions + "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\n" + assertions + "\nEndAssertion:\n";
}

// o_bool declares the output o, and on_o is an N action on output 0 with condition 1.
const std::string o_bool = "\"o\": bool\n";
const std::string on_o = "0 \"N\" : \"1\"\n";
// Step 0 goes to 1 on a and returns to 0 on the guarded "b : 1", so every step is connected.
const std::string loop = "0 0 50 FR: (0) TO: (1) : \"a\",\n1 50 50 FR: (1) TO: (0) : \"b : 1\"";

} // namespace

TEST(ChartRefusals, FaultyChartsStopBeforeAnyTarget)
{
    // The refused names clash whole with variables derived from steps or bool inputs, such as X1,
    // RE0, X0_Reset, X1next and b_pre_. For the qualifiers S, R, L and "", the older notice is
    // printed before the error.
    struct Case {
        std::string label;
        std::string chart;
        std::string err;
    } cases[] = {
        {"missing_step.gt", fixture("missing_step.gt"),
         "ERROR: transition: \"t7\" lists step 9, but the steps are numbered 0 to 5 (their position in the Step: "
         "section)" + stop},
        {"upstream step out of range, first of two", chart(o_bool, on_o, "4 0 50 FR: (0,3,2) TO: (1) : \"a\""),
         "ERROR: transition: \"t4\" lists step 3, but the steps are numbered 0 to 1 (their position in the Step: "
         "section)" + stop},
        {"missing_output.gt", fixture("missing_output.gt"),
         "ERROR: step: \"4\" has an action on output 7, but the outputs are numbered 0 to 3 (their position in the "
         "Output: section)" + stop},
        {"action without any output", chart("", on_o, loop),
         "ERROR: step: \"0\" has an action on output 0, but the chart has no output" + stop},
        {"duplicate_input.gt", fixture("duplicate_input.gt"),
         "ERROR: input \"remote\" is declared twice" + stop},
        {"output declared twice", chart(o_bool + "\"p\": event\n\"o\": event\n", on_o, loop),
         "ERROR: output \"o\" is declared twice" + stop},
        {"output_named_like_input.gt", fixture("output_named_like_input.gt"),
         "ERROR: output \"obstacle\" has the name of an input" + stop},
        {"input named like a step activity", chart(o_bool, on_o, loop, "", "\"X1\": bool\n"),
         "ERROR: input \"X1\" has the name of a variable that the compiler creates for step \"1\"" + stop},
        {"input named like a previous value", chart(o_bool, on_o, loop, "", "\"b_pre_\": bool\n"),
         "ERROR: input \"b_pre_\" has the name of a variable that the compiler creates for input \"b\"" + stop},
        {"output named like a step event", chart("\"RE0\": event\n", on_o, loop),
         "ERROR: output \"RE0\" has the name of a variable that the compiler creates for step \"0\"" + stop},
        {"output named like a step register", chart("\"X0_Reset\": bool\n", on_o, loop),
         "ERROR: output \"X0_Reset\" has the name of a variable that the compiler creates for step \"0\"" + stop},
        {"output named like a next state", chart("\"X1next\": bool\n", on_o, loop),
         "ERROR: output \"X1next\" has the name of a variable that the compiler creates for step \"1\"" + stop},
        {"stored_actions.gt", fixture("stored_actions.gt"),
         "type : S non encore implemente !\n remplace par : N\ntype : R non encore implemente !\n remplace par : N\n"
         "ERROR: step: \"1\" has an action with qualifier \"S\" on output \"pump\": stored, delayed and limited "
         "actions are not supported, only N and P actions are" + stop},
        {"limited action", chart(o_bool, "0 \"L\" : \"a\"\n", loop),
         "type : L non encore implemente !\n remplace par : N\n"
         "ERROR: step: \"0\" has an action with qualifier \"L\" on output \"o\": stored, delayed and limited "
         "actions are not supported, only N and P actions are" + stop},
        {"empty qualifier", chart(o_bool, "0 \"\" : \"1\"\n", loop),
         "type :  non encore implemente !\n remplace par : N\n"
         "ERROR: step: \"0\" has an action with qualifier \"\" on output \"o\": stored, delayed and limited "
         "actions are not supported, only N and P actions are" + stop},
        // The checks that existed before keep their precedence.
        {"not connected before missing steps", chart(o_bool, on_o, "4 0 50 FR: (5) TO: (6) : \"a\""),
         "ERROR: transition: \"t4\" is not connected" + stop},
    };
    // The checks come before either compilation.
    for (const Case& c : cases) {
        // Each case runs once per mode, each time in a fresh directory.
        for (const char* mode : {"-O2", "-equational"}) {
            scratch_dir dir;
            write_file(dir.file("c.gt"), c.chart);
            std::vector<std::string> args = {"c", mode};
            args.insert(args.end(), every_target.begin(), every_target.end());
            run_result r = run_kelm(dir.path(), args);
            EXPECT_EQ(r.status, 1) << c.label << " " << mode;
            EXPECT_EQ(r.err, c.err) << c.label << " " << mode;
            EXPECT_EQ(list_files(dir.path()), (std::vector<std::string>{"c.gt", "c.log"})) << c.label << " " << mode;
            // The log stays empty, and the refusal appears only on standard error.
            EXPECT_EQ(read_file(dir.file("c.log")), "") << c.label << " " << mode;
        }
    }
}

TEST(ChartRefusals, NamesThatShareNoVariableAreAccepted)
{
    // An event input has no previous value; names only clash whole.
    struct Case {
        std::string label;
        std::string chart;
    } cases[] = {
        {"output named like an event input's previous value", chart("\"e_pre_\": bool\n", on_o, loop)},
        {"names that only begin like compiler variables", chart("\"X0x\": bool\n\"RE\": event\n", on_o, loop, "",
                                                                "\"X\": bool\n\"X2\": bool\n")},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"-O0", "-equational"}) {
            scratch_dir dir;
            write_file(dir.file("c.gt"), c.chart);
            // The C file must be written in both -O0 and -equational mode.
            run_result r = run_kelm(dir.path(), {"c", "-c", mode});
            EXPECT_EQ(r.status, 0) << c.label << " " << mode << "\n" << r.err;
            EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << c.label;
            EXPECT_TRUE(file_exists(dir.file("c.c"))) << c.label;
        }
    }
}

TEST(ChartRefusals, PartlyReadTextsAreWarnedAndCompiledAsBefore)
{
    // Replaces only the first match of from. from must be present, since a find that returns npos
    // makes replace throw.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // t1 is the return transition of loop, "1 50 50 FR: (1) TO: (0) : \"b : 1\"". Cases pair it
    // with a first transition of their own.
    const std::string t1 = loop.substr(loop.find("1 50"));
    // For example, "a=10" contains "=1" and is read as the receptivity 1 with a warning, while "
    // =1 " alone is read as 1 with no warning. Unknown-name warnings come before ignored-text
    // ones, and the plain chart keeps its own unknown-name warning in remaining.
    struct Case {
        std::string label;
        std::string chart;
        std::string warnings;
        // The chart written as it is read: the same targets, byte for byte,
        // with only the warnings that remain.
        std::string as_read;
        std::string remaining;
    } cases[] = {
        {"ignored_text.gt", fixture("ignored_text.gt"),
         "WARNING: ignored text \"* b\" in expression \"a * b\", read as \"a\"\n",
         replaced(fixture("ignored_text.gt"), "\"a * b\"", "\"a\""), ""},
        {"equals_one.gt", fixture("equals_one.gt"), "WARNING: receptivity \"a=1\" contains \"=1\", read as 1\n",
         replaced(fixture("equals_one.gt"), "\"a=1\"", "\"1\""), ""},
        {"=1 within a number", chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \"a=10\",\n" + t1),
         "WARNING: receptivity \"a=10\" contains \"=1\", read as 1\n",
         chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \"1\",\n" + t1), ""},
        {"=1 alone", chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \" =1 \",\n" + t1), "",
         chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \"1\",\n" + t1), ""},
        {"=1 in a guarded part is parsed",
         chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \"a : b=1\",\n1 50 50 FR: (1) TO: (0) : \"not b\""),
         "WARNING: ignored text \"=1\" in expression \" b=1\", read as \"b\"\n",
         chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \"a : b\",\n1 50 50 FR: (1) TO: (0) : \"not b\""), ""},
        {"a guard is quoted alone", chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \"a c: b\",\n" + t1),
         "WARNING: ignored text \"c\" in expression \"a c\", read as \"a\"\n",
         chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \"a: b\",\n" + t1), ""},
        {"each text once, receptivities before assertions",
         chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \"a ] or b\",\n1 50 50 FR: (1) TO: (0) : \"not a ] or b\"",
               "\"a ] or b\""),
         "WARNING: ignored text \"] or b\" in expression \"a ] or b\", read as \"a\"\n"
         "WARNING: ignored text \"] or b\" in expression \"not a ] or b\", read as \"not a\"\n",
         chart(o_bool, on_o, "0 0 50 FR: (0) TO: (1) : \"a\",\n1 50 50 FR: (1) TO: (0) : \"not a\"", "\"a\""), ""},
        {"action conditions, in both modes",
         chart(o_bool + "\"p\": event\n", "0 \"N\" : \"a b\"\n1 \"P\" : \"(b) and a e\"\n", loop),
         "WARNING: ignored text \"b\" in expression \"a b\", read as \"a\"\n"
         "WARNING: ignored text \"e\" in expression \"(b) and a e\", read as \"(b) and a\"\n",
         chart(o_bool + "\"p\": event\n", "0 \"N\" : \"a\"\n1 \"P\" : \"(b) and a\"\n", loop), ""},
        {"unknown names first", chart(o_bool, on_o, loop, "\"not (a and b) zz\",\n\"zz yy\""),
         "WARNING: unknown variable \"zz\" in expression \"zz yy\", read as 0\n"
         "WARNING: ignored text \"zz\" in expression \"not (a and b) zz\", read as \"not (a and b)\"\n"
         "WARNING: ignored text \"yy\" in expression \"zz yy\", read as \"zz\"\n",
         chart(o_bool, on_o, loop, "\"not (a and b)\",\n\"zz\""),
         "WARNING: unknown variable \"zz\" in expression \"zz\", read as 0\n"},
    };
    const std::vector<std::string> targets = {"-c", "-blif", "-lustre", "-vhdl", "-doc"};
    for (const Case& c : cases) {
        // A copy rather than a reference: each element of the braced list is a const char* that is
        // turned into a string.
        for (const std::string mode : {"-O1", "-equational"}) {
            const std::string mode_line =
                mode == "-equational" ? "EQU_MODE demande\n" : "RECHERCHE PAR ETAT ACCESSIBLES demande\n";
            const std::string label = c.label + " " + mode;
            // written holds the chart as given and read holds it as it is read, so the two runs
            // write their targets into separate directories.
            scratch_dir written, read;
            write_file(written.file("c.gt"), c.chart);
            write_file(read.file("c.gt"), c.as_read);
            std::vector<std::string> args = {"c", mode};
            args.insert(args.end(), targets.begin(), targets.end());
            run_result r = run_kelm(written.path(), args);
            EXPECT_EQ(r.status, 0) << label;
            // Standard error must begin with the warnings and then the mode line. The plain run
            // must begin with only the remaining warnings.
            EXPECT_EQ(r.err.rfind(c.warnings + mode_line, 0), 0u) << label << "\n" << r.err;
            run_result plain = run_kelm(read.path(), args);
            EXPECT_EQ(plain.status, 0) << label;
            EXPECT_EQ(plain.err.rfind(c.remaining + mode_line, 0), 0u) << label << "\n" << plain.err;
            // The compilations' own lines follow, alike.
            EXPECT_EQ(r.err.substr(std::min(r.err.size(), c.warnings.size())),
                      plain.err.substr(std::min(plain.err.size(), c.remaining.size())))
                << label;
            for (const char* file : {"c.c", "c.h", "c.blif", "c.lus", "c.vhd"})
                EXPECT_EQ(read_file(written.file(file)), read_file(read.file(file))) << label << " " << file;
        }
    }
}
