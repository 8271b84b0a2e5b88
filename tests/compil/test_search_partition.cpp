// The search by partition of the inputs against the search by cases, from
// every situation that the exploration reaches: per outcome (final
// situation and impulse outputs), the disjunction of the cases' conditions
// must be the partition's condition, and a reaction that fails by cases
// must make the partition give up.
#include "compil_test_charts.h"
#include "search/algebra_fast.h"
#include "search/search_partition.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <sstream>
#include <unordered_set>

using namespace compil_test;

namespace {

// Outcome -> condition, outcomes told apart by their final situation and
// their impulse conditions (handles of one manager: equal functions, equal
// nodes).
using outcomes = std::map<std::pair<std::set<int>, std::vector<std::pair<const void*, int>>>, bdd>;

outcomes by_outcome(bddpp_manager* m, const std::vector<evolution_rapide>& evolutions)
{
    outcomes result;
    for (const evolution_rapide& e : evolutions) {
        std::vector<std::pair<const void*, int>> actions;
        for (const bdd& a : e.actions)
            actions.emplace_back(a.node(), a.link_type());
        auto key = std::make_pair(e.final.to_set(), actions);
        auto found = result.find(key);
        if (found == result.end())
            result.emplace(key, e.cond);
        else
            found->second = m->Bdd_or(found->second, e.cond);
    }
    return result;
}

struct verdicts {
    int situations = 0;
    int partitioned = 0;
    bool failed = false;
};

// Studies every situation reached from the initial one, in the order found:
// study(Z, none, quiet, next) puts in next the evolutions whose final
// situations are to be studied too, and returns false to end the walk.
template <class F> void each_reached(tpen_BDD_fichier& chart, const tpe_tables_pfi& tables, F study)
{
    std::set<int> initial_set;
    lis_Xtheta(chart, initial_set);
    const bit_set initial = bit_set::of(tables.nb_etapes, initial_set);
    std::deque<bit_set> worklist = {initial};
    std::unordered_set<bit_set, bit_set_hash> known = {initial};
    const bit_set none(tables.nb_variables);
    std::ostringstream quiet;
    std::vector<evolution_rapide> next;
    while (!worklist.empty()) {
        const bit_set Z = worklist.front();
        worklist.pop_front();
        next.clear();
        if (!study(Z, none, quiet, next))
            return;
        for (const evolution_rapide& e : next)
            if (known.insert(e.final).second)
                worklist.push_back(e.final);
    }
}

// Compares both searches from every situation reached; stops at the first
// failure of the search by cases.
verdicts compare_searches(const std::string& text)
{
    verdicts v;
    auto chart = bdd_form(text);
    tpe_tables_pfi tables(*chart);
    // Alternatives that can fire together stay with the search by cases.
    if (!tables.utilisables() || !chart->check_interpreted_parallelism().empty())
        return v;
    bddpp_manager* m = chart->man();
    each_reached(*chart, tables, [&](const bit_set& Z, const bit_set& none, std::ostream& quiet,
                                     std::vector<evolution_rapide>& cases) {
        ++v.situations;
        std::vector<evolution_rapide> parts;
        std::set<int> culprits;
        const int r = PFI_symbolique_rapide(tables, Z, none, none, cases, &culprits, false, quiet);
        const bool partitioned = recherche_partition(tables, Z, parts);
        if (r != PFI_STABLE) {
            EXPECT_FALSE(partitioned) << "situation " << Z.to_set().size() << " fails by cases\n" << text;
            v.failed = true;
            return false;
        }
        EXPECT_TRUE(partitioned) << text;
        if (!partitioned)
            return false;
        ++v.partitioned;
        const outcomes expected = by_outcome(m, cases);
        const outcomes found = by_outcome(m, parts);
        EXPECT_EQ(found.size(), parts.size()) << "one evolution per outcome\n" << text;
        EXPECT_EQ(expected.size(), found.size()) << text;
        for (const auto& o : expected) {
            auto f = found.find(o.first);
            if (f == found.end()) {
                ADD_FAILURE() << "an outcome of the cases is missing\n" << text;
                continue;
            }
            EXPECT_TRUE(f->second == o.second) << "conditions differ\n" << text;
        }
        return true;
    });
    return v;
}

// A random chart of 3 to 6 steps and 2 to 9 transitions between one or two
// steps each: selections, parallel branches, transient chains (receptivities
// that hold), guarded transitions, the event e, step activities.
std::string random_chart_with_selections(std::mt19937& random)
{
    const int steps = 3 + random() % 4;
    auto literal = [&random, steps]() -> std::string {
        switch (random() % 12) {
        case 0:
        case 1:
            return "a";
        case 2:
            return "not a";
        case 3:
            return "b";
        case 4:
            return "not b";
        case 5:
            return "c";
        case 6:
            return "not d";
        case 7:
            return "e";
        case 8:
            return "X" + std::to_string(1 + random() % steps);
        case 9:
            return "not X" + std::to_string(1 + random() % steps);
        default:
            return "1";
        }
    };
    auto condition = [&random, &literal]() {
        std::string text = literal();
        for (int k = random() % 3; k > 0; --k)
            text += std::string(random() % 3 ? " and " : " or ") + literal();
        return text;
    };
    auto some_steps = [&random, steps]() {
        const int first = random() % steps;
        std::string text = std::to_string(first);
        if (random() % 4 == 0) {
            const int second = random() % steps;
            if (second != first)
                text += "," + std::to_string(second);
        }
        return text;
    };
    std::string step_text;
    for (int s = 0; s < steps; ++s) {
        step_text += (s == 0 ? "IS: " : "NS: ") + std::to_string(s + 1) + " 0 " + std::to_string(100 * s) + "\n";
        const int actions = random() % 3;
        if (actions == 0)
            continue;
        step_text += "Action:\n";
        for (int k = 0; k < actions; ++k)
            step_text += std::to_string(random() % 3) + (random() % 2 ? " \"N\"" : " \"P\"") + " : \"" +
                         (random() % 2 ? std::string("1") : condition()) + "\"\n";
        step_text += "EndAction:\n";
    }
    std::string transition_text;
    const int transitions = 2 + random() % 8;
    for (int t = 0; t < transitions; ++t) {
        std::string receptivity = condition();
        if (random() % 6 == 0)
            receptivity = ":" + receptivity;
        transition_text += (t ? ",\n" : "") + std::to_string(t + 1) + " 0 " + std::to_string(50 + 100 * t) +
                           " FR: (" + some_steps() + ") TO: (" + some_steps() + ") : \"" + receptivity + "\"";
    }
    return gt("\"a\": bool\n\"b\": bool\n\"c\": bool\n\"d\": bool\n\"e\": event",
              "\"o1\": bool\n\"p1\": event\n\"p2\": event", step_text, transition_text);
}

// Branch j of a selection on input j and none before it, and back when
// input j falls: the shape that splits into 2^M cases.
std::string priority_chart(int M)
{
    std::string steps = "IS: 1 0 0\n", transitions;
    for (int j = 0; j < M; ++j) {
        steps += "NS: " + std::to_string(j + 2) + " 0 " + std::to_string(100 * (j + 1)) + "\nAction:\n" +
                 std::to_string(j % 2 ? 0 : 1) + " \"N\" : \"1\"\nEndAction:\n";
        std::string code = "i" + std::to_string(j);
        for (int k = 0; k < j; ++k)
            code += " and not i" + std::to_string(k);
        transitions += (j ? ",\n" : "") + std::to_string(j + 1) + " 0 " + std::to_string(50 + 100 * j) +
                       " FR: (0) TO: (" + std::to_string(j + 1) + ") : \"" + code + "\"";
    }
    for (int j = 0; j < M; ++j)
        transitions += ",\n" + std::to_string(M + j + 1) + " 0 " + std::to_string(50 + 100 * (M + j)) + " FR: (" +
                       std::to_string(j + 1) + ") TO: (0) : \"not i" + std::to_string(j) + "\"";
    std::string inputs;
    for (int j = 0; j < M; ++j)
        inputs += (j ? "\n\"i" : "\"i") + std::to_string(j) + "\": bool";
    return gt(inputs, "\"o1\": bool\n\"p1\": event", steps, transitions);
}

TEST(SearchPartition, SameOutcomesAsTheCasesOnRandomCharts)
{
    std::mt19937 random(20240518);
    int partitioned = 0, failed = 0;
    for (int k = 0; k < 4000; ++k) {
        const std::string text = random_chart_with_selections(random);
        const verdicts v = compare_searches(text);
        partitioned += v.partitioned;
        failed += v.failed ? 1 : 0;
        if (testing::Test::HasFailure())
            break;
    }
    // The sample must hold both kinds of reactions to mean anything.
    EXPECT_GT(partitioned, 300);
    EXPECT_GT(failed, 100);
}

TEST(SearchPartition, OneEvolutionPerOutcomeOnAPrioritySelection)
{
    for (int M : {2, 5, 8}) {
        const verdicts v = compare_searches(priority_chart(M));
        EXPECT_EQ(v.situations, M + 1);
        EXPECT_EQ(v.partitioned, M + 1);
    }
}

TEST(SearchPartition, GivesUpOnAssertions)
{
    auto chart = bdd_form(gt("\"a\": bool\n\"b\": bool", "\"o1\": bool", "IS: 1 0 0\nNS: 2 0 100\n",
                             "1 0 50 FR: (0) TO: (1) : \"a\",\n2 0 150 FR: (1) TO: (0) : \"b\"",
                             "\"not (a and b)\""));
    tpe_tables_pfi tables(*chart);
    std::vector<evolution_rapide> parts;
    EXPECT_FALSE(recherche_partition(tables, bit_set::of(tables.nb_etapes, {0}), parts));
}

} // namespace

// The search by cases keeps restrictions and readers in memories that start
// again empty past a size: emptied at every turn, they give the same cases,
// in the same order, with the same conditions and impulse outputs, and the
// same failures, from every situation reached.
TEST(SearchByCases, SameCasesWhenItsMemoriesStartAgainEmpty)
{
    std::mt19937 random(404);
    int situations = 0;
    for (int round = 0; round < 600; ++round) {
        const std::string text = random_chart_with_selections(random);
        auto chart = bdd_form(text);
        ASSERT_TRUE(chart);
        tpe_tables_pfi whole(*chart), emptied(*chart);
        if (!whole.utilisables())
            continue;
        emptied.limite_memoires(2, 0);
        each_reached(*chart, whole, [&](const bit_set& Z, const bit_set& none, std::ostream& quiet,
                                        std::vector<evolution_rapide>& expected) {
            ++situations;
            std::vector<evolution_rapide> found;
            std::set<int> expected_culprits, found_culprits;
            const int r = PFI_symbolique_rapide(whole, Z, none, none, expected, &expected_culprits, false, quiet);
            const int q = PFI_symbolique_rapide(emptied, Z, none, none, found, &found_culprits, false, quiet);
            EXPECT_EQ(q, r) << text;
            EXPECT_EQ(found_culprits, expected_culprits) << text;
            EXPECT_EQ(found.size(), expected.size()) << text;
            if (q != r || found.size() != expected.size())
                return false;
            for (size_t k = 0; k < found.size(); ++k) {
                EXPECT_TRUE(found[k].final == expected[k].final) << text;
                EXPECT_TRUE(found[k].cond == expected[k].cond) << text;
                EXPECT_TRUE(found[k].actions == expected[k].actions) << text;
            }
            return r == PFI_STABLE;
        });
    }
    EXPECT_GT(situations, 500);
}
