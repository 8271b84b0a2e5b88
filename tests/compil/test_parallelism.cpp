// The check that two transitions following one step cannot fire together.
#include "compil_test_charts.h"

#include <gtest/gtest.h>

using namespace compil_test;

// Each pair of transitions that leave a common step and whose receptivities can hold together,
// under the conjunction of the assertions, gives one report line: steps in index order (step 0's
// pair t6, t7 comes before step 2's pair t4, t5), pairs in the order the transitions are listed,
// not by number (t3, t2, t1). A receptivity of 0 pairs with nothing, and a pair sharing two steps
// is reported twice.
TEST(InterpretedParallelism, PairsThatCanFireTogetherAreListedInPairOrder)
{
    // Input c serves the assertions of two cases and one receptivity each in two others.
    const std::string inputs = "\"a\": bool\n\"b\": bool\n\"c\": bool";
    // The FR and TO lists below name these three steps by index 0, 1 and 2.
    const std::string three_steps = "IS: 1 0 0\nNS: 2 0 100\nNS: 3 0 200";
    struct Case {
        const char* name;
        std::string transitions;
        std::string assertions;
        // The exact text of the report, empty when no pair can fire together.
        std::string expected;
    } cases[] = {
        {"one transition per step", "4 0 50 FR: (0) TO: (1) : \"a\",\n5 0 150 FR: (1) TO: (2) : \"a\"", "", ""},
        {"a against not a", "4 0 50 FR: (0) TO: (1) : \"a\",\n5 0 50 FR: (0) TO: (2) : \"not a\"", "", ""},
        {"a against b", "14 0 50 FR: (0) TO: (1) : \"a\",\n15 0 50 FR: (0) TO: (2) : \"b\"", "",
         "interpreted parallelism between t14 (a) and t15 (b) !\n"},
        {"a against b under an assertion", "14 0 50 FR: (0) TO: (1) : \"a\",\n15 0 50 FR: (0) TO: (2) : \"b\"",
         "\"not (a and b)\"", ""},
        {"a against b under two assertions", "14 0 50 FR: (0) TO: (1) : \"a\",\n15 0 50 FR: (0) TO: (2) : \"b\"",
         "\"a or c\",\n\"not c and not a or not b\"", ""},
        {"constant 1 against anything but 0",
         "9 0 50 FR: (0) TO: (1) : \"x=1\",\n8 0 50 FR: (0) TO: (2) : \"0\",\n7 0 50 FR: (0) TO: (2) : \"b and c\"",
         "", "interpreted parallelism between t9 (x=1) and t7 (b and c) !\n"},
        {"three compatible transitions",
         "3 0 50 FR: (0) TO: (1) : \"a\",\n2 0 50 FR: (0) TO: (2) : \"b\",\n1 0 50 FR: (0) TO: (2) : \"c\"", "",
         "interpreted parallelism between t3 (a) and t2 (b) !\n"
         "interpreted parallelism between t3 (a) and t1 (c) !\n"
         "interpreted parallelism between t2 (b) and t1 (c) !\n"},
        {"a guarded text keeps its colon",
         "4 0 50 FR: (0) TO: (1) : \"c:a\",\n5 0 50 FR: (0) TO: (2) : \":b\"", "",
         "interpreted parallelism between t4 (c:a) and t5 (:b) !\n"},
        {"a synchronising pair is reported once per step",
         "4 0 50 FR: (0,1) TO: (2) : \"a\",\n5 0 50 FR: (1,0) TO: (2) : \"b\"", "",
         "interpreted parallelism between t4 (a) and t5 (b) !\n"
         "interpreted parallelism between t4 (a) and t5 (b) !\n"},
        {"steps in index order",
         "4 0 50 FR: (2) TO: (0) : \"a\",\n5 0 50 FR: (2) TO: (1) : \"b\",\n"
         "6 0 50 FR: (0) TO: (1) : \"c\",\n7 0 50 FR: (0) TO: (2) : \"1\"",
         "", "interpreted parallelism between t6 (c) and t7 (1) !\n"
             "interpreted parallelism between t4 (a) and t5 (b) !\n"},
    };
    for (const Case& c : cases) {
        // The assertions go in as the fifth argument; an empty string adds none.
        auto chart = bdd_form(gt(inputs, "", three_steps, c.transitions, c.assertions));
        ASSERT_TRUE(chart) << c.name;
        EXPECT_EQ(chart->check_interpreted_parallelism(), c.expected) << c.name;
        // Guards play no part in the check.
        chart->force_garde_transitions();
        // The same chart after forcing guards must give the very same text, lines and order
        // included.
        EXPECT_EQ(chart->check_interpreted_parallelism(), c.expected) << c.name;
    }
}
