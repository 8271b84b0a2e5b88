// Properties shared by the writers that the golden files do not show on
// their own: the level only reaches the sums of products, the Altera flavour
// only changes the library and the type, parameter lists without inputs.
#include "targets/target_writing.h"
#include "fba/fba_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace fba_test;

TEST(FbaWriters, LevelReachesEveryExpression)
{
    auto fba = build(press_chart());
    bddpp_manager* m = fba->get_manager();
    // Both functions belong to the variable of index 0, which the expected strings name X1; doc
    // and esterel must show the forcing to 1, the other writers the next-state function.
    const bdd next = fba->next_state_function(0);
    const bdd up = fba->get_forcing_to_1(0);
    struct Case {
        const char* writer;
        std::function<void(std::ostream&, int)> write;
        std::function<String(int)> expression;
    } cases[] = {
        {"sc", [&](std::ostream& o, int l) { put_target(*fba, target_id::sc, o, {l}); },
         [&](int l) { return "-- " + m->Print_sop_to_String(" or ", " and ", "not ", "", next, l) + "\n"; }},
        {"lustre", [&](std::ostream& o, int l) { put_target(*fba, target_id::lustre, o, {l}); },
         [&](int l) { return "X1next= " + m->Print_sop_to_String(" or ", " and ", "not ", "", next, l) + ";"; }},
        {"vemo", [&](std::ostream& o, int l) { put_target(*fba, target_id::vm, o, {l}); },
         [&](int l) { return "X1next= " + m->Print_sop_to_String(" or ", " and ", "not ", "", next, l) + ";"; }},
        {"tev", [&](std::ostream& o, int l) { put_target(*fba, target_id::tev, o, {l}); },
         [&](int l) { return "X1next= " + m->Print_sop_to_String(" or ", " and ", "not ", "", next, l) + ";"; }},
        {"doc", [&](std::ostream& o, int l) { put_target(*fba, target_id::doc, o, {l}); },
         [&](int l) { return "X1next1= " + m->Print_sop_to_String(" or ", " and ", "not ", "", up, l) + "\n"; }},
        {"esterel", [&](std::ostream& o, int l) { put_target(*fba, target_id::esterel, o, {l}); },
         [&](int l) { return "[ " + m->Print_sop_to_String(" or ", " and ", "not ", "", up, l) + " ]"; }},
        {"c", [&](std::ostream& o, int l) {
             // The C writer needs a header stream as well; only the source stream is searched, and
             // the header is dropped.
             std::ostringstream header;
             put_target(*fba, target_id::c, {&o, &header}, {l});
         },
         [&](int l) {
             // C and Arduino print every variable with the press_ prefix and use C operators, so
             // they share this expected form.
             return "press_X1next= " +
                    m->Print_sop_to_String_pref_suff(" || ", " && ", "! ", "", next, "press_", "", l) + ";";
         }},
        {"arduino", [&](std::ostream& o, int l) { put_target(*fba, target_id::ino, o, {l}); },
         [&](int l) {
             return "press_X1next= " +
                    m->Print_sop_to_String_pref_suff(" || ", " && ", "! ", "", next, "press_", "", l) + ";";
         }},
        {"vhdl", [&](std::ostream& o, int l) { put_target(*fba, target_id::vhdl, o, {l}); },
         [&](int l) { return "X1next <= (" + m->Print_sop_to_String(") or (", " and ", "not ", "", next, l) + ");"; }},
    };
    // The cover of the rising condition differs between levels 0 and 1.
    ASSERT_NE(m->Print_sop_to_String("+", ".", "!", "", up, 0), m->Print_sop_to_String("+", ".", "!", "", up, 1));
    // Without these differences, a writer that ignored the level would still pass every check
    // below.
    ASSERT_NE(m->Print_sop_to_String("+", ".", "!", "", next, 0), m->Print_sop_to_String("+", ".", "!", "", next, 1));
    for (const Case& c : cases) {
        for (int level = 0; level <= 2; level++) {
            std::ostringstream out;
            c.write(out, level);
            // On failure, the writer, the level, the expected expression and the whole output are
            // printed.
            EXPECT_NE(out.str().find(c.expression(level)), std::string::npos)
                << c.writer << " -O" << level << ": " << c.expression(level) << "\n"
                << out.str();
        }
    }
}

// The Altera VHDL may differ from the plain VHDL only by the IEEE library lines and by std_logic
// where plain VHDL has bit.
TEST(FbaWriters, AlteraFlavourChangesOnlyTheLibraryAndTheType)
{
    for (chart (*make)() : {door_chart, press_chart, mixer_chart, bare_chart}) {
        auto fba = build(make());
        std::ostringstream plain, altera;
        put_target(*fba, target_id::vhdl, plain, {1});
        put_target(*fba, target_id::vhdl, altera, {1, true});
        std::string text = altera.str();
        const std::string library = "LIBRARY ieee;\nUSE ieee.std_logic_1164.all;\n";
        const size_t at = text.find(library);
        ASSERT_NE(at, std::string::npos);
        // The library lines must come right before the entity declaration, with nothing between
        // them.
        EXPECT_EQ(text.find("entity "), at + library.size());
        // The library is erased before the replacement; otherwise its std_logic_1164 would become
        // bit_1164 and the texts could never match.
        text.erase(at, library.size());
        // Searching again from p after replacing the 9 characters of std_logic with bit cannot
        // loop, because bit holds no std_logic.
        for (size_t p = text.find("std_logic"); p != std::string::npos; p = text.find("std_logic", p))
            text.replace(p, 9, "bit");
        EXPECT_EQ(text, plain.str()) << fba->get_name();
    }
}

// With no inputs, the C parameter lists hold only the action pointers, in the chart's action
// order, starting directly with the first pointer.
TEST(FbaWriters, CParametersWithoutInputsStartWithTheActions)
{
    chart c;
    c.name = "blinker";
    c.initial = {0};
    c.actions = {"led", "tick"};
    c.steps = {"0", "1"};
    c.continuous = {{1, "led", "1"}};
    c.evolutions = {{{0}, {1}, "1", {"tick"}}, {{1}, {0}, "1", {}}};
    auto fba = build(c);
    std::ostringstream source, header;
    put_target(*fba, target_id::c, {&source, &header}, {0});
    EXPECT_EQ(header.str(), "extern void blinker_reset_automaton(int *blinker_led, int *blinker_tick);\n\n"
                            "extern void blinker_automaton(int *blinker_led, int *blinker_tick);\n");
    EXPECT_NE(source.str().find("void blinker_automaton(int *blinker_led, int *blinker_tick)\n{\n"),
              std::string::npos);
    // led is written from X1's next value and tick from X0 && ! X1, both through the action
    // pointers.
    EXPECT_NE(source.str().find("  *blinker_led= blinker_X1next;\n  *blinker_tick= blinker_X0 && ! blinker_X1;\n"),
              std::string::npos)
        << source.str();
}

// An automaton without steps cannot come from a chart (a chart needs an
// initial step), but its writers must still produce whole files.
TEST(FbaWriters, EmptyAutomatonStillGivesWholeFiles)
{
    // Every list given to the automaton is empty, yet each writer must still write its framing,
    // which three fragments below check.
    FBA fba("empty", {}, {}, {}, {});
    std::ostringstream out, header;
    out << fba;
    // Whatever the writers print on standard output is captured and discarded.
    testing::internal::CaptureStdout();
    for (int level = 0; level <= 2; level++) {
        fba.FBA_put(out, level);
        put_target(fba, target_id::sc, out, {level});
        put_target(fba, target_id::tev, out, {level});
        put_target(fba, target_id::lustre, out, {level});
        put_target(fba, target_id::esterel, out, {level});
        put_target(fba, target_id::vm, out, {level});
        put_target(fba, target_id::blif, out, {level});
        put_target(fba, target_id::vhdl, out, {level, true});
        put_target(fba, target_id::c, {&out, &header}, {level});
        put_target(fba, target_id::ino, out, {level});
        put_target(fba, target_id::doc, out, {level});
    }
    // Ending the capture is required; otherwise standard output stays redirected for the tests
    // that follow.
    testing::internal::GetCapturedStdout();
    EXPECT_NE(out.str().find("initial 1;\n"), std::string::npos);
    // For the C writer, an empty automaton gives a step function with an empty parameter list.
    EXPECT_NE(out.str().find("void empty_automaton()\n"), std::string::npos);
    // Blif output: a model whose falling and rising sections are empty, closed by .end.
    EXPECT_NE(out.str().find(".model empty\n\n\n.begin_falling\n.end_falling\n\n.begin_rising\n.end_rising\n\n\n.end\n\n"),
              std::string::npos);
}
