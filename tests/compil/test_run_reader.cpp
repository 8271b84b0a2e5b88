// The reader of -run files on the lift example (inputs call: event, up and
// down: bool; outputs motor_up, motor_down: bool, arrived: event): what each
// line gives, the outputs expected after "=>", and the first faulty line.
#include "compil_test_charts.h"
#include "kelm_run.h"
#include "kelm_test_util.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Each reaction as "<line>: <inputs as a row>", followed by " =>" and the
// expected outputs when it has some; one per line.
std::string reactions_text(const std::vector<run_reaction>& reactions)
{
    std::string text;
    for (const run_reaction& r : reactions) {
        text += std::to_string(r.line) + ": ";
        for (int v : r.inputs)
            text += std::to_string(v);
        if (!r.expected.empty())
            text += " =>";
        for (const std::pair<String, int>& e : r.expected)
            text += " " + e.first + "=" + std::to_string(e.second);
        text += "\n";
    }
    return text;
}

} // namespace

TEST(RunReader, LinesExpectedOutputsAndFaults)
{
    struct Case {
        const char* title;
        std::string file;
        std::string error;     // what lis_reactions returns
        std::string reactions; // what it read, up to the faulty line
    };
    const Case cases[] = {
        {"empty file", "", "", ""},
        {"comments and blank lines only", "# nothing yet\n\n   \n\t# still nothing\n", "", ""},
        {"byte-order mark alone", "\xEF\xBB\xBF", "", ""},
        {"byte-order mark before the first line", "\xEF\xBB\xBF" "up=1\n010\n", "", "1: 010\n2: 010\n"},
        {"byte-order mark before a comment", "\xEF\xBB\xBF# c\ndown=1\n", "", "2: 001\n"},
        // Only the start of the file may carry one.
        {"byte-order mark on a later line", "up=1\n\xEF\xBB\xBF" "down=1\n", "line 2: unknown input \"\xEF\xBB\xBF" "down\"",
         "1: 010\n"},
        {"input named twice", "up=1\ncall=1 down=0 call=1\n", "line 2: input \"call\" named twice", "1: 010\n"},
        {"input named twice with other values", "up=1 up=0\n", "line 1: input \"up\" named twice", ""},
        // A bool input keeps its value, an event input is absent unless named.
        {"expected outputs after pairs, rows and dashes",
         "call=1 up=1 => motor_up=0 arrived=1\n- => motor_down=0\n101=>motor_up=1\n0 1 0 => arrived=0 # comment\n",
         "",
         "1: 110 => motor_up=0 arrived=1\n2: 010 => motor_down=0\n3: 101 => motor_up=1\n4: 010 => arrived=0\n"},
        {"an arrow in a comment expects nothing", "up=1 # => motor_up=1\n", "", "1: 010\n"},
        {"no output after the arrow", "up=1\ndown=1 =>  # none\n", "line 2: no output after \"=>\"", "1: 010\n"},
        {"no inputs before the arrow", "=> motor_up=1\n", "line 1: no inputs before \"=>\" (\"-\" keeps them)", ""},
        {"expected value not 0 or 1", "up=1 => motor_up=2\n", "line 1: \"motor_up=2\" after \"=>\" is not name=0 or name=1",
         ""},
        {"expected output without a value", "100 => motor_up\n",
         "line 1: \"motor_up\" after \"=>\" is not name=0 or name=1", ""},
        {"unknown output", "up=1\nup=0 => motor=1\n", "line 2: unknown output \"motor\"", "1: 010\n"},
        {"an input is not an output", "up=1 => up=1\n", "line 1: unknown output \"up\"", ""},
        {"output named twice", "up=1 => arrived=0 motor_up=1 arrived=0\n", "line 1: output \"arrived\" named twice",
         ""},
        {"arrow given twice", "up=1 => motor_up=1 => arrived=0\n", "line 1: \"=>\" given twice", ""},
        // The inputs are read first: their fault is the one reported.
        {"faulty inputs before the arrow", "up=3 => motor=1\n", "line 1: \"up=3\" is not name=0 or name=1", ""},
        {"row too short before the arrow", "10 => motor_up=1\n", "line 1: 2 values for 3 inputs", ""},
    };
    const std::unique_ptr<tpen_fichier> chart =
        compil_test::read_chart(kelm_test::read_file(kelm_test::source_path("examples/lift.gt")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::istringstream in(c.file);
        std::vector<run_reaction> reactions;
        EXPECT_EQ(lis_reactions(*chart, in, reactions), c.error);
        EXPECT_EQ(reactions_text(reactions), c.reactions);
    }
}
