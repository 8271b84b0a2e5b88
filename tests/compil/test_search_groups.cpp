// The groups of active steps whose reactions cannot meet: which charts allow
// them, and which steps a reaction ties together.
#include "compil_test_charts.h"
#include "search/search_groups.h"

#include <gtest/gtest.h>

using namespace compil_test;

namespace {

const char* const inputs = "\"a\": bool\n\"b\": bool\n\"c\": bool";

// Steps 0 to 6: 0 forks into 1, 3 and 5; 1 -> 2, 3 -> 4, 5 -> 6 on the
// receptivities given; {2, 4, 6} join back to 0 on "c" (with 5 -> 6 on
// "not c", the join cannot follow in the same reaction).
std::string three_branches(const std::string& r1, const std::string& r3, const std::string& r5,
                           const std::string& extra = "")
{
    std::string steps = "IS: 1 0 0\n";
    for (int s = 1; s <= 6; ++s)
        steps += "NS: " + std::to_string(s + 1) + " 0 " + std::to_string(100 * s) + "\n";
    return gt(inputs, "\"o\": bool", steps,
              "1 0 50 FR: (0) TO: (1,3,5) : \"a\",\n"
              "2 0 150 FR: (1) TO: (2) : \"" + r1 + "\",\n"
              "3 0 250 FR: (3) TO: (4) : \"" + r3 + "\",\n"
              "4 0 350 FR: (5) TO: (6) : \"" + r5 + "\",\n"
              "5 0 450 FR: (2,4,6) TO: (0) : \"c\"" + extra);
}

std::vector<std::set<int>> groups_of(const std::string& text, const std::set<int>& situation, bool* applicable)
{
    auto chart = bdd_form(text);
    tpe_tables_pfi tables(*chart);
    groupes_independants groups(tables);
    *applicable = groups.applicable();
    std::vector<std::set<int>> result;
    for (const bit_set& g : groups.groupes(bit_set::of(tables.nb_etapes, situation)))
        result.push_back(g.to_set());
    return result;
}

TEST(SearchGroups, StepsThatAReactionTiesStayTogether)
{
    struct Case {
        const char* what;
        std::string chart;
        std::set<int> situation;
        std::vector<std::set<int>> groups;
    };
    const std::vector<Case> cases = {
        {"three branches, one step each", three_branches("a", "b", "not c"), {1, 3, 5}, {{1}, {3}, {5}}},
        // Under a, b and c the three branches reach the join, which fires
        // and forks again: one reaction ties them all.
        {"a join reached in the reaction", three_branches("a", "b", "c"), {1, 3, 5}, {{1, 3, 5}}},
        // 1 and 3 reach 2 and 4 under a and b, 6 is active: the join may fire.
        {"a join that may fire", three_branches("a", "b", "not c"), {1, 3, 6}, {{1, 3, 6}}},
        // 1 reaches 2 only under "a and not a": the join never fires.
        {"a join that cannot fire", three_branches("a and not a", "b", "not c"), {1, 3, 6}, {{1}, {3}, {6}}},
        // A transition from branch 1 into branch 3 that may fire ties them.
        {"a tie between two branches",
         three_branches("a", "b", "not c", ",\n6 0 550 FR: (2) TO: (4) : \"b\""), {1, 3, 5}, {{1, 3}, {5}}},
        {"one active step", three_branches("a", "b", "not c"), {0}, {{0}}},
    };
    for (const Case& c : cases) {
        bool applicable = false;
        EXPECT_EQ(groups_of(c.chart, c.situation, &applicable), c.groups) << c.what;
        EXPECT_TRUE(applicable) << c.what;
    }
}

TEST(SearchGroups, ChartsWhoseReceptivitiesReadMoreThanInputsKeepOneGroup)
{
    for (const char* r : {"X2", "a and X4", "not b:a"}) {
        bool applicable = true;
        EXPECT_EQ(groups_of(three_branches(r, "b", "not c"), {1, 3, 5}, &applicable),
                  (std::vector<std::set<int>>{{1, 3, 5}}))
            << r;
        EXPECT_FALSE(applicable) << r;
    }
}

} // namespace
