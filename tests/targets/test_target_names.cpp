// Reserved names of the target languages: which names each language renames
// and how, and the FBA writers writing them: a file written with the
// renamings equals, byte for byte, the file of the automaton whose names are
// the written ones, so every occurrence is renamed and nothing else changes.
#include "targets/target_writing.h"
#include "fba/fba_fixtures.h"
#include "target_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

using namespace fba_test;

namespace {

using renamings = std::vector<std::pair<String, String>>;

} // namespace

// Failures show the renamings in words.
void PrintTo(const name_renaming& r, std::ostream* out)
{
    *out << "{\"" << r.name << "\" -> \"" << r.written << "\", reason " << static_cast<int>(r.reason) << ", \""
         << r.clashes_with << "\"}";
}

// A reserved word gains _kw. Only VHDL matches reserved words without regard to case. A name
// listed twice is renamed once. When the _kw form is already a name in any case, a number follows
// it, so Esterel's tick becomes tick_kw3 once tick_kw and tick_kw2 are taken.
TEST(TargetNames, ReservedNamesAndTheirWrittenNames)
{
    const target_language c = target_language::c, arduino = target_language::arduino,
                          vhdl = target_language::vhdl, lustre = target_language::lustre,
                          esterel = target_language::esterel, vemo = target_language::vemo,
                          tev = target_language::tev, verilog = target_language::verilog;
    struct Case {
        const char* what;
        target_language language;
        std::vector<String> names;
        renamings expected;
    } cases[] = {
        {"door in VHDL", vhdl, {"door", "X0", "X1", "X0next", "X1next", "open", "tick", "motor"},
         {{"open", "open_kw"}}},
        {"door in Esterel", esterel, {"door", "X0", "open", "tick", "motor"}, {{"tick", "tick_kw"}}},
        {"door elsewhere", c, {"door", "X0", "open", "tick", "motor"}, {}},
        {"VHDL ignores case", vhdl, {"m", "Open", "SIGNAL", "Clk", "x"},
         {{"Open", "Open_kw"}, {"SIGNAL", "SIGNAL_kw"}, {"Clk", "Clk_kw"}}},
        {"the others do not", c, {"m", "Case", "INT", "Def_node"}, {}},
        {"a reserved module name", vhdl, {"entity", "a"}, {{"entity", "entity_kw"}}},
        {"a name used twice is renamed once", lustre, {"node", "X0", "node"}, {{"node", "node_kw"}}},
        {"the written name taken", vhdl, {"m", "open", "open_kw"}, {{"open", "open_kw2"}}},
        {"taken whatever its case", vhdl, {"m", "OPEN_KW", "open"}, {{"open", "open_kw2"}}},
        {"two spellings taken", esterel, {"m", "tick_kw", "tick", "tick_kw2"}, {{"tick", "tick_kw3"}}},
        {"C: keywords and the node array", c, {"m", "case", "_Bool", "def_node", "open", "main"},
         {{"case", "case_kw"}, {"_Bool", "_Bool_kw"}, {"def_node", "def_node_kw"}}},
        {"Arduino: C++, the core and the user functions", arduino,
         {"m", "class", "loop", "setup", "HIGH", "digitalRead", "millis", "my_before", "def_node", "open", "High"},
         {{"class", "class_kw"},
          {"loop", "loop_kw"},
          {"setup", "setup_kw"},
          {"HIGH", "HIGH_kw"},
          {"digitalRead", "digitalRead_kw"},
          {"millis", "millis_kw"},
          {"my_before", "my_before_kw"},
          {"def_node", "def_node_kw"}}},
        {"VHDL: keywords, types and ports", vhdl, {"m", "in", "xnor", "vunit", "bit", "std_logic", "reset", "clk", "a"},
         {{"in", "in_kw"},
          {"xnor", "xnor_kw"},
          {"vunit", "vunit_kw"},
          {"bit", "bit_kw"},
          {"std_logic", "std_logic_kw"},
          {"reset", "reset_kw"},
          {"clk", "clk_kw"}}},
        {"Lustre: keywords and the parameter of a node without inputs", lustre,
         {"m", "node", "tel", "pre", "useless", "loop"},
         {{"node", "node_kw"}, {"tel", "tel_kw"}, {"pre", "pre_kw"}, {"useless", "useless_kw"}}},
        {"Esterel: keywords, tick and the register module", esterel, {"my_pre", "signal", "present", "tick", "node"},
         {{"my_pre", "my_pre_kw"}, {"signal", "signal_kw"}, {"present", "present_kw"}, {"tick", "tick_kw"}}},
        {"Vemo: the words of its files", vemo, {"m", "Register", "end", "or", "register"},
         {{"Register", "Register_kw"}, {"end", "end_kw"}, {"or", "or_kw"}}},
        {"TEV: sections and operators", tev, {"m", "state", "inputs", "and", "not", "State"},
         {{"state", "state_kw"}, {"inputs", "inputs_kw"}, {"and", "and_kw"}, {"not", "not_kw"}}},
        {"Verilog: its keywords, SystemVerilog's, the ports and the sink; case counts", verilog,
         {"m", "wire", "always", "uwire", "logic", "bit", "clk", "reset", "unused", "Wire", "open", "signal"},
         {{"wire", "wire_kw"},
          {"always", "always_kw"},
          {"uwire", "uwire_kw"},
          {"logic", "logic_kw"},
          {"bit", "bit_kw"},
          {"clk", "clk_kw"},
          {"reset", "reset_kw"},
          {"unused", "unused_kw"}}},
    };
    // renaming_pairs reduces the result to name and written-name pairs, so this test does not
    // compare the reason or the clashing name.
    for (const Case& k : cases)
        EXPECT_EQ(renaming_pairs(name_renamings(k.language, k.names)), k.expected) << k.what;
}

// When a name is not an identifier of the language, each refused character becomes _. A leading
// digit, or a leading _ in letter-first languages, gets an n prefix. The empty name becomes n.
// When the legal form is already a name, or an earlier written one, a number from _2 upward is
// added, skipping taken ones: with a_b and a_b_2 present, a.b gets a_b_3 and a,b gets a_b_4.
TEST(TargetNames, NamesThatAreNoIdentifierAndCaseClashes)
{
    using L = target_language;
    // clashes_with is filled only for a case clash; it holds the earliest of the names that differ
    // only by case, and that name keeps its bytes.
    const renaming_reason no = renaming_reason::not_a_name, kw = renaming_reason::reserved,
                          cased = renaming_reason::case_clash;
    struct Case {
        const char* what;
        L language;
        std::vector<String> names;
        std::vector<name_renaming> expected;
    } cases[] = {
        {"legal names keep their bytes", L::vhdl, {"door", "X0", "X0next", "open_valve", "a_1"}, {}},
        {"each refused character becomes _", L::c, {"m", "valve.open", "a,b", "sp ace", "o#k", "x;y"},
         {{"valve.open", "valve_open", no, ""},
          {"a,b", "a_b", no, ""},
          {"sp ace", "sp_ace", no, ""},
          {"o#k", "o_k", no, ""},
          {"x;y", "x_y", no, ""}}},
        {"a leading digit takes n_, in every language but BLIF", L::verilog, {"m", "1st_sensor", "2"},
         {{"1st_sensor", "n_1st_sensor", no, ""}, {"2", "n_2", no, ""}}},
        {"C-like languages accept a leading _", L::arduino, {"m", "_lead", "a__b_"}, {}},
        {"letter-first languages put n before a leading _", L::esterel, {"m", "_lead", "__x"},
         {{"_lead", "n_lead", no, ""}, {"__x", "n__x", no, ""}}},
        {"Lustre and SC want a letter first too", L::lustre, {"m", "_lead"}, {{"_lead", "n_lead", no, ""}}},
        {"SC", L::sc, {"m", "9", "a.b"}, {{"9", "n_9", no, ""}, {"a.b", "a_b", no, ""}}},
        {"VHDL merges runs of _ and drops a trailing one", L::vhdl, {"m", "a__b_", "a..b", "_x", "x_", "__", "1_"},
         {{"a__b_", "a_b", no, ""},
          {"a..b", "a_b_2", no, ""},
          {"_x", "n_x", no, ""},
          {"x_", "x", no, ""},
          {"__", "n", no, ""},
          {"1_", "n_1", no, ""}}},
        {"the empty name", L::c, {"m", ""}, {{"", "n", no, ""}}},
        {"BLIF refuses blanks, # and the continuation only", L::blif,
         {"m", "valve.open", "1st", "a,b", "sp ace", "o#k", "back\\", "_x", ""},
         {{"sp ace", "sp_ace", no, ""}, {"o#k", "o_k", no, ""}, {"back\\", "back_", no, ""}, {"", "n", no, ""}}},
        {"a legal form that the file has takes _2", L::c, {"m", "a_b", "a.b", "a,b", "a_b_2"},
         {{"a.b", "a_b_3", no, ""}, {"a,b", "a_b_4", no, ""}}},
        {"the earlier written form is taken too", L::verilog, {"m", "a.b", "a,b"},
         {{"a.b", "a_b", no, ""}, {"a,b", "a_b_2", no, ""}}},
        {"a legal form that is reserved takes _kw", L::vhdl, {"m", "in.", "signal_kw", ".signal"},
         {{"in.", "in_kw", no, ""}, {".signal", "n_signal", no, ""}}},
        {"a reserved legal form whose _kw is taken", L::vhdl, {"m", "in.", "IN_KW"}, {{"in.", "in_kw2", no, ""}}},
        {"VHDL: names that differ only by case", L::vhdl, {"m", "Start", "start", "START", "start"},
         {{"start", "start_2", cased, "Start"}, {"START", "START_3", cased, "Start"}}},
        {"VHDL: a case clash meets a name of the file", L::vhdl, {"m", "Start", "start", "start_2"},
         {{"start", "start_3", cased, "Start"}}},
        {"VHDL: a step variable is an earlier name", L::vhdl, {"m", "X1", "x1"}, {{"x1", "x1_2", cased, "X1"}}},
        {"VHDL: a legal form meets another name by case", L::vhdl, {"m", "Valve_open", "valve.open"},
         {{"valve.open", "valve_open_2", no, ""}}},
        {"VHDL: a reserved word in another case is reserved, not a clash", L::vhdl, {"m", "Open", "open"},
         {{"Open", "Open_kw", kw, ""}, {"open", "open_kw2", kw, ""}}},
        {"other languages tell case apart", L::c, {"m", "Start", "start"}, {}},
    };
    // Whole name_renaming values are compared here, reason and clash included, so a failure is
    // printed through PrintTo.
    for (const Case& k : cases)
        EXPECT_EQ(name_renamings(k.language, k.names), k.expected) << k.what;
}

TEST(TargetNames, LanguageNamesOfTheMessages)
{
    const std::pair<target_language, const char*> cases[] = {
        {target_language::c, "C"},           {target_language::arduino, "Arduino"},
        {target_language::vhdl, "VHDL"},     {target_language::lustre, "Lustre"},
        {target_language::esterel, "Esterel"}, {target_language::vemo, "Vemo"},
        {target_language::tev, "TEV"},       {target_language::verilog, "Verilog"},
        {target_language::blif, "BLIF"},     {target_language::sc, "SC"},
    };
    // target_language_name returns a C string, so EXPECT_STREQ compares the contents and not the
    // pointers.
    for (const auto& k : cases)
        EXPECT_STREQ(target_language_name(k.first), k.second);
}

namespace {

// Gives the written name that the first pair with this name holds, or the name itself when no pair
// does.
String renamed(const renamings& r, const String& name)
{
    for (const auto& pair : r) {
        if (pair.first == name)
            return pair.second;
    }
    return name;
}

// The chart with every name given its written name, in the conditions too.
chart with_written_names(chart c, const renamings& r)
{
    // Conditions are free text, so a name is replaced only where it stands as a whole word: \b on
    // both sides keeps a renaming of tick from touching ticks. The pairs are applied one after the
    // other, in order.
    auto in_text = [&r](std::string text) {
        for (const auto& pair : r)
            text = std::regex_replace(text, std::regex("\\b" + pair.first + "\\b"), pair.second);
        return text;
    };
    // The module, input, action and emitted names are stored whole, so they are looked up exactly;
    // only conditions go through the regex.
    c.name = renamed(r, c.name);
    for (FSM_input& x : c.inputs)
        x = FSM_input(x.my_type(), renamed(r, x.my_name()));
    for (std::string& o : c.actions)
        o = renamed(r, o);
    for (continuous_action& a : c.continuous) {
        a.action = renamed(r, a.action);
        a.cond = in_text(a.cond);
    }
    for (evolution& e : c.evolutions) {
        e.cond = in_text(e.cond);
        for (std::string& o : e.emitted)
            o = renamed(r, o);
    }
    return c;
}

// The writers take their renamings as a bdd_written_names built from the pair range.
bdd_written_names as_map(const renamings& r)
{
    return bdd_written_names(r.begin(), r.end());
}

} // namespace

// Each case wraps one writer in a common signature so that the loop can call it on two automata.
// The level passed is 2 for VHDL and Verilog, 0 for C and 1 for the others.
TEST(TargetNames, FbaWritersWriteTheReservedNamesAsIfTheyWereTheWrittenOnes)
{
    using write = std::function<void(const FBA&, std::ostream&, const bdd_written_names&)>;
    struct Case {
        const char* writer;
        target_language language;
        write put;
    } cases[] = {
        {"tev", target_language::tev,
         [](const FBA& f, std::ostream& o, const bdd_written_names& r) { put_target(f, target_id::tev, o, {1, false, r}); }},
        {"esterel", target_language::esterel,
         [](const FBA& f, std::ostream& o, const bdd_written_names& r) { put_target(f, target_id::esterel, o, {1, false, r}); }},
        {"lustre", target_language::lustre,
         [](const FBA& f, std::ostream& o, const bdd_written_names& r) { put_target(f, target_id::lustre, o, {1, false, r}); }},
        {"vemo", target_language::vemo,
         [](const FBA& f, std::ostream& o, const bdd_written_names& r) { put_target(f, target_id::vm, o, {1, false, r}); }},
        {"vhdl", target_language::vhdl,
         [](const FBA& f, std::ostream& o, const bdd_written_names& r) {
             put_target(f, target_id::vhdl, o, {2, false, r});
         }},
        {"c", target_language::c,
         [](const FBA& f, std::ostream& o, const bdd_written_names& r) {
             // The C target writes one stream per extension, so the header is appended after a
             // fixed separator and a single comparison covers both files.
             std::ostringstream header;
             put_target(f, target_id::c, {&o, &header}, {0, false, r});
             o << "// header\n" << header.str();
         }},
        {"arduino", target_language::arduino,
         [](const FBA& f, std::ostream& o, const bdd_written_names& r) {
             // Besides the renamings, the Arduino writer receives one impulse, signal, through the
             // impulses field of target_put.
             put_target(f, target_id::ino, o, {1, false, r, {"signal"}});
         }},
        {"verilog", target_language::verilog,
         [](const FBA& f, std::ostream& o, const bdd_written_names& r) { put_target(f, target_id::verilog, o, {2, false, r}); }},
    };
    // Module names reserved in some languages, so that the module is renamed
    // too; two more inputs for the languages that reserve none of the chart's.
    for (const char* module : {"process", "module", "int"}) {
        // Each module name gives a fresh copy of the fixture chart; state and Register are the
        // names that TEV and Vemo reserve.
        chart names = reserved_chart();
        names.name = module;
        names.inputs.push_back(FSM_input(boolean, "state"));
        names.inputs.push_back(FSM_input(pure, "Register"));
        auto fba = build(names);
        for (const Case& k : cases) {
            // The renamings come from the names that the built automaton gives its targets; an
            // empty set would make the comparison prove nothing, hence the ASSERT.
            const renamings r = renaming_pairs(name_renamings(k.language, fba->names_in_targets()));
            ASSERT_FALSE(r.empty()) << k.writer;
            chart written_names = with_written_names(names, r);
            auto expected_fba = build(written_names);
            // If the written names still needed renaming, the second file would not be the one the
            // renamings aim at, so the rebuilt automaton must need none.
            ASSERT_TRUE(name_renamings(k.language, expected_fba->names_in_targets()).empty()) << k.writer;
            std::ostringstream with_renamings, with_written;
            k.put(*fba, with_renamings, as_map(r));
            // With an empty map, the writer writes every name as it stands.
            k.put(*expected_fba, with_written, {});
            EXPECT_EQ(with_renamings.str(), with_written.str()) << k.writer << " " << module;
            // The renamings hold for the writer only: the log dump keeps the names.
            std::ostringstream dump;
            // The log dump written by operator<< must still show the input under its own name, as
            // (bool,case).
            dump << *fba;
            EXPECT_NE(dump.str().find("(bool,case)"), std::string::npos);
        }
    }
}
