// The automaton itself: its variables, queries, the folding of evolutions
// into the forcing and emission functions, and its transitions.
#include "fba/fba_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

using namespace fba_test;

namespace {

// Renders the automaton through its stream operator, the same text the golden dumps hold.
std::string dump(const FBA& fba)
{
    std::ostringstream out;
    out << fba;
    return out.str();
}

// Two steps "0" (initial) and "1", one input x, actions o and p, no evolution yet.
std::unique_ptr<FBA> blank()
{
    chart c;
    c.name = "blank";
    c.initial = {0};
    c.inputs = {FSM_input(boolean, "x")};
    c.actions = {"o", "p"};
    c.steps = {"0", "1"};
    return build(c);
}

} // namespace

TEST(FbaModel, VariablesFollowStatesNextStatesThenInputs)
{
    // press has two state variables X1 and X5, inputs a (boolean) and e (pure), and three actions.
    auto fba = build(press_chart());
    bddpp_manager* m = fba->get_manager();
    const char* names[] = {"X1", "X5", "X1next", "X5next", "a", "e"};
    // Variables are ordered states, next states, inputs: 2 + 2 + 2 = 6.
    ASSERT_EQ(fba->get_bdd_termes_number(), 6);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(m->Name_var_by_index(i), names[i]);
        EXPECT_EQ(fba->termetobdd(names[i]), m->Bdd_var_by_index(i)) << names[i];
    }
    // An unknown name maps to the constant 0.
    EXPECT_EQ(fba->termetobdd("X9"), m->Bdd_zero());
    EXPECT_EQ(fba->get_state_variables_number(), 2);
    EXPECT_EQ(fba->get_inputs_number(), 2);
    EXPECT_EQ(fba->get_actions_number(), 3);
    EXPECT_EQ(fba->get_variable(1), "X5");
    // get_variable gives the variable name "X5", get_state_variable the step name "5".
    EXPECT_EQ(fba->get_state_variable(1), "5");
    EXPECT_EQ(fba->get_input(1), "e");
    EXPECT_EQ(fba->get_input_type(0), boolean);
    EXPECT_EQ(fba->get_input_type(1), pure);
    EXPECT_EQ(fba->get_action(2), "alarm");
    EXPECT_EQ(fba->get_name(), "press");
}

TEST(FbaModel, QueriesOutOfRangeAnswerQuestionMarkAndComplain)
{
    auto fba = build(press_chart());
    struct Case {
        std::function<String()> query;
        const char* message;
    } cases[] = {
        {[&] { return fba->get_variable(-1); }, "ERREUR d'acces dans FBA::get_variable()\n"},
        {[&] { return fba->get_variable(2); }, "ERREUR d'acces dans FBA::get_variable()\n"},
        {[&] { return fba->get_input(2); }, "ERREUR d'acces dans FBA::get_input()\n"},
        {[&] { return fba->get_input(-1); }, "ERREUR d'acces dans FBA::get_input()\n"},
        {[&] { return fba->get_action(3); }, "ERREUR d'acces dans FBA::get_action()\n"},
        {[&] { return fba->get_state_variable(2); }, "ERREUR d'acces dans FBA::get_state_variable()\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.query(), "?");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    testing::internal::CaptureStderr();
    // Out-of-range function queries return the constant 0 with an internal error message.
    EXPECT_EQ(fba->get_forcing_to_1(5), fba->get_manager()->Bdd_zero());
    EXPECT_EQ(fba->get_action_emission(-1), fba->get_manager()->Bdd_zero());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERREUR INTERNE 2 D'ACCES DANS FBA::get_forcing_to_1()\n"
              "ERREUR INTERNE 2 D'ACCES DANS FBA::get_action_emission()\n");
}

TEST(FbaModel, InitialSituationWithSeveralInitialSteps)
{
    auto fba = build(bare_chart());
    // bare has three steps, of which steps 0 and 2 are initial.
    EXPECT_EQ(fba->get_initial_state(), parse(*fba, "X0 & !X1 & X2"));
    const struct {
        int i;
        bool on;
        bool off;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, false}, {-1, false, false}, {3, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(fba->variable_initialy_true(c.i), c.on) << c.i;
        EXPECT_EQ(fba->variable_initialy_false(c.i), c.off) << c.i;
    }
}

// The initial state of a long chain: the same function either way; built
// from the last step when the node count is not observed, it costs one node
// per step instead of a number quadratic in the steps.
TEST(FbaModel, InitialStateOfManyStepsInLinearNodesWhenUnobserved)
{
    const int n = 2000;
    std::list<String> steps;
    // The expected conjunction is positive on multiples of 3 and negated elsewhere, e.g. "X0 & !X1
    // & !X2 & X3 & ...".
    std::string expected = "X0";
    for (int i = 0; i < n; ++i) {
        steps.push_back(std::to_string(i));
        if (i > 0)
            expected += (i % 3 ? " & !X" : " & X") + std::to_string(i);
    }
    std::set<int> initial;
    for (int i = 0; i < n; i += 3)
        initial.insert(i);
    const std::list<FSM_input> inputs{FSM_input(boolean, "x")};
    // The same chain is built with node counting on and off; the size is read right after
    // construction, before the initial state is compared.
    for (bool observed : {true, false}) {
        FBA fba("chain", initial, inputs, {}, steps, bdd_policy{bdd_engine::fast, observed});
        const long before = fba.get_manager()->Bdd_total_size();
        EXPECT_EQ(fba.get_initial_state(), parse(fba, expected)) << observed;
        // With n = 2000 the observed build exceeds n*n/2 = 2,000,000 nodes, the unobserved one
        // stays under 4n+10 = 8010.
        if (observed)
            EXPECT_GT(before, long(n) * n / 2);
        else
            EXPECT_LT(before, 4L * n + 10);
        // 1998 = 3 * 666 is an initial step; 1999 is not.
        EXPECT_TRUE(fba.variable_initialy_true(1998));
        EXPECT_TRUE(fba.variable_initialy_false(1999));
    }
}

TEST(FbaModel, EvolutionsFoldIntoForcingAndEmissions)
{
    struct Case {
        const char* what;
        std::vector<evolution> evolutions;
        const char* up[2];
        const char* down[2];
        const char* emitted[2];
    } cases[] = {
        {"a loop on a step still forces every other step to 0",
         {{{0}, {0}, "x", {"o"}}},
         {"X0 & !X1 & x", "0"},
         {"0", "X0 & !X1 & x"},
         {"X0 & !X1 & x", "0"}},
        {"a divergence forces both steps to 1",
         {{{0}, {0, 1}, "!x", {"p"}}},
         {"X0 & !X1 & !x", "X0 & !X1 & !x"},
         {"0", "0"},
         {"0", "X0 & !X1 & !x"}},
        {"the situation before is exact: unlisted steps are inactive",
         {{{1}, {}, "1", {"o", "p"}}},
         {"0", "0"},
         {"!X0 & X1", "!X0 & X1"},
         {"!X0 & X1", "!X0 & X1"}},
        {"evolutions accumulate",
         {{{0}, {1}, "x", {"o"}}, {{1}, {1}, "1", {}}, {{0}, {0}, "!x", {"o"}}},
         {"X0 & !X1 & !x", "X0 & !X1 & x | !X0 & X1"},
         {"X0 & !X1 & x | !X0 & X1", "X0 & !X1 & !x"},
         {"X0 & !X1", "0"}},
    };
    for (const Case& c : cases) {
        auto fba = blank();
        bddpp_manager* m = fba->get_manager();
        for (const evolution& e : c.evolutions) {
            // Index 0 is o and 1 is p; each listed action gets the constant 1, the others stay 0.
            bdd actions[2] = {m->Bdd_zero(), m->Bdd_zero()};
            for (const std::string& name : e.emitted)
                actions[name == "o" ? 0 : 1] = m->Bdd_one();
            fba->add_evolution(FBA_transition(fba.get(), e.initial, e.final_steps, actions, parse(*fba, e.cond)));
        }
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(fba->get_forcing_to_1(i), parse(*fba, c.up[i])) << c.what << ", step " << i;
            EXPECT_EQ(fba->get_forcing_to_0(i), parse(*fba, c.down[i])) << c.what << ", step " << i;
            EXPECT_EQ(fba->get_action_emission(i), parse(*fba, c.emitted[i])) << c.what << ", action " << i;
        }
    }
}

TEST(FbaModel, PostEvolutionEmitsOnTheNextSituation)
{
    auto fba = blank();
    // A post evolution emits the action when the given step is active in the next situation and
    // the condition holds, hence X1next & x.
    fba->add_post_evolution(1, 0, parse(*fba, "x"));
    fba->add_post_evolution(0, 0, parse(*fba, "!x"));
    EXPECT_EQ(fba->get_action_emission(0), parse(*fba, "X1next & x | X0next & !x"));

    testing::internal::CaptureStderr();
    // Out-of-range steps 2 and -1 are ignored silently: nothing printed, emission unchanged.
    fba->add_post_evolution(2, 1, parse(*fba, "1"));
    fba->add_post_evolution(-1, 1, parse(*fba, "1"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fba->get_action_emission(1), fba->get_manager()->Bdd_zero());

    testing::internal::CaptureStderr();
    // An out-of-range action index complains and leaves the emissions unchanged.
    fba->add_post_evolution(0, 2, parse(*fba, "1"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("PROBLEME DANS L'UTILISATION DE FBA::add_post_evolution()"),
              std::string::npos);
    EXPECT_EQ(fba->get_action_emission(1), fba->get_manager()->Bdd_zero());
}

// The emissions of one action by many steps: joined by halves they are the
// function that adding them one by one gives, and on a long chain they create
// a number of nodes close to linear in the steps, not quadratic.
TEST(FbaModel, EmissionsOfManyStepsJoinedByHalves)
{
    const int n = 2000;
    std::list<String> steps;
    for (int i = 0; i < n; ++i)
        steps.push_back(std::to_string(i));
    const std::list<FSM_input> inputs{FSM_input(boolean, "x")};
    FBA fba("chain", {0}, inputs, {"o", "p", "q"}, steps, bdd_policy{bdd_engine::fast, false});
    bddpp_manager* m = fba.get_manager();
    const bdd x = parse(fba, "x");
    const bdd not_x = parse(fba, "!x");
    std::vector<std::pair<int, bdd>> emitting;
    // Every third step below 200 emits, alternately on x and on !x, plus two out-of-range steps.
    for (int i = 0; i < 200; i += 3)
        emitting.emplace_back(i, i % 2 ? x : not_x);
    // Out of range steps are left out, as one by one.
    emitting.emplace_back(n, x);
    emitting.emplace_back(-1, x);
    // Action 0 gets the list joined by halves, action 1 the same pairs one at a time; the two
    // functions must be equal and not 0.
    fba.add_post_evolutions(0, emitting);
    for (const std::pair<int, bdd>& e : emitting)
        fba.add_post_evolution(e.first, 1, e.second);
    EXPECT_TRUE(fba.get_action_emission(0) == fba.get_action_emission(1));
    EXPECT_FALSE(fba.get_action_emission(0) == m->Bdd_zero());

    emitting.clear();
    for (int i = 0; i < n; i += 2)
        emitting.emplace_back(i, x);
    // One by one, each step's emission rebuilds the chain of those before:
    // n * n / 8 nodes here; by halves, each level joins chains of n / 2 nodes.
    const long before = m->Bdd_total_size();
    fba.add_post_evolutions(2, emitting);
    // Growth must stay under 20n = 40,000 nodes.
    EXPECT_LT(m->Bdd_total_size() - before, 20L * n);

    testing::internal::CaptureStderr();
    // Action 3 is out of range and complains; an empty list for action 1 is accepted.
    fba.add_post_evolutions(3, {{0, x}});
    fba.add_post_evolutions(1, {});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("PROBLEME DANS L'UTILISATION DE FBA::add_post_evolution()"),
              std::string::npos);
}

TEST(FbaModel, OrderOfEvolutionsDoesNotMatter)
{
    chart forward = mixer_chart();
    chart backward = forward;
    // Reversing both the evolutions and the continuous actions must give the same dump.
    std::reverse(backward.evolutions.begin(), backward.evolutions.end());
    std::reverse(backward.continuous.begin(), backward.continuous.end());
    EXPECT_EQ(dump(*build(forward)), dump(*build(backward)));
}

TEST(FbaModel, TransitionsCopyTheirContents)
{
    auto fba = blank();
    bddpp_manager* m = fba->get_manager();
    const bdd x = fba->termetobdd("x");
    // Only as many actions as the owner has are kept.
    bdd actions[3] = {x, m->Bdd_one(), m->Bdd_one()};
    // Three actions are given but the owner has two, so only two are kept.
    FBA_transition t(fba.get(), {0}, {0, 1}, actions, m->Bdd_not(x));
    EXPECT_EQ(t.get_actions_number(), 2);

    FBA_transition copy(t);
    // A default transition has no owner, no actions and a condition with no node.
    FBA_transition assigned;
    EXPECT_EQ(assigned.get_owner(), nullptr);
    EXPECT_EQ(assigned.get_actions_number(), 0);
    EXPECT_EQ(assigned.get_cond().node(), nullptr);
    assigned = t;
    // Changing the source array after copying affects neither copy, so the actions were copied,
    // not referenced.
    actions[0] = m->Bdd_zero();
    for (const FBA_transition* c : {&copy, &assigned}) {
        EXPECT_EQ(c->get_owner(), fba.get());
        EXPECT_EQ(c->get_initial(), std::set<int>{0});
        EXPECT_EQ(c->get_final(), (std::set<int>{0, 1}));
        EXPECT_EQ(c->get_action(0), x);
        EXPECT_EQ(c->get_action(1), m->Bdd_one());
        // An index past the kept actions yields a function with no node.
        EXPECT_EQ(c->get_action(2).node(), nullptr);
        EXPECT_EQ(c->get_cond(), m->Bdd_not(x));
    }
}

TEST(FbaModel, GarbageCollectionAndReorderingKeepTheFunctions)
{
    auto fba = build(mixer_chart());
    const std::string before = dump(*fba);
    const int nodes = fba->get_bdd_nodes_number();
    // The node count after garbage collection is unchanged here, and the dump after both calls is
    // the same as before.
    fba->bdd_garbage_collector();
    EXPECT_EQ(fba->get_bdd_nodes_number(), nodes);
    testing::internal::CaptureStderr();
    fba->bdd_var_reorder();
    // Reordering prints this message on stderr and leaves the functions as they were.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bddpp_manager::Bdd_var_reorder(void) A FAIRE\n");
    EXPECT_EQ(dump(*fba), before);
}

TEST(FbaModel, InputsCompareAndPrint)
{
    const FSM_input e(pure, "e");
    // Equality needs both the type and the name to match.
    EXPECT_TRUE(e == FSM_input(pure, "e"));
    EXPECT_TRUE(e != FSM_input(boolean, "e"));
    EXPECT_TRUE(e != FSM_input(pure, "f"));
    FSM_input copy = FSM_input(integer, "z");
    copy = e;
    EXPECT_EQ(copy, e);
    const struct {
        FSM_input input;
        const char* text;
    } cases[] = {
        {FSM_input(undefined, "u"), "(undefined,u)"},
        {FSM_input(pure, "e"), "(pure,e)"},
        {FSM_input(boolean, "b"), "(bool,b)"},
        {FSM_input(integer, "n"), "(integer,n)"},
        {FSM_input(static_cast<FSM_type_input>(7), "q"), "(??,q)"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        out << c.input;
        EXPECT_EQ(out.str(), c.text);
    }
}

// Random automata: the folded functions agree, point by point, with a direct
// reading of the evolutions, and the next-state functions of the writers are
// 1 wherever a variable is forced to 1 and 0 wherever it is only forced to 0.
TEST(FbaModel, FoldingAgreesWithTheEvolutionsOnEveryPoint)
{
    // Three steps, two inputs, two actions: 2^(2*3+2) = 256 points per seed, 25 seeds.
    const int n = 3, m = 2, a = 2;
    for (unsigned seed = 1; seed <= 25; seed++) {
        std::mt19937 random(seed);
        auto subset = [&] {
            std::set<int> s;
            for (int i = 0; i < n; i++)
                if (random() & 1)
                    s.insert(i);
            return s;
        };
        chart c;
        c.name = "random";
        c.initial = subset();
        c.inputs = {FSM_input(boolean, "u"), FSM_input(pure, "v")};
        c.actions = {"o", "p"};
        c.steps = {"0", "1", "2"};
        std::list<FSM_input> inputs(c.inputs.begin(), c.inputs.end());
        FBA fba(c.name, c.initial, inputs, {"o", "p"}, {"0", "1", "2"});
        bddpp_manager* mgr = fba.get_manager();
        // A function of the inputs given by its truth table (bit x of table).
        auto function = [&](unsigned table) {
            bdd f = mgr->Bdd_zero();
            for (int x = 0; x < (1 << m); x++) {
                if (!((table >> x) & 1))
                    continue;
                bdd cube = mgr->Bdd_one();
                for (int k = 0; k < m; k++) {
                    bdd literal = mgr->Bdd_var_by_index(2 * n + k);
                    if (!((x >> k) & 1))
                        literal = mgr->Bdd_not(literal);
                    cube = mgr->Bdd_and(cube, literal);
                }
                f = mgr->Bdd_or(f, cube);
            }
            return f;
        };
        struct drawn {
            std::set<int> initial, final_steps;
            unsigned cond, actions[a];
        };
        std::vector<drawn> evolutions;
        for (int e = 0; e < 6; e++) {
            // Each evolution draws two step subsets plus 4-bit truth tables for its condition and
            // each action.
            drawn d{subset(), subset(), static_cast<unsigned>(random() & 15), {static_cast<unsigned>(random() & 15),
                                                                                   static_cast<unsigned>(random() & 15)}};
            bdd actions[a] = {function(d.actions[0]), function(d.actions[1])};
            fba.add_evolution(FBA_transition(&fba, d.initial, d.final_steps, actions, function(d.cond)));
            evolutions.push_back(d);
        }
        // One post evolution emits action 1 from a random step under a random condition.
        const int post_step = random() % n;
        const unsigned post_cond = random() & 15;
        fba.add_post_evolution(post_step, 1, function(post_cond));

        std::vector<bdd> next, blif_next;
        for (int i = 0; i < n; i++) {
            next.push_back(fba.next_state_function(i));
            // The forcing-to-1 function simplified against forcing-to-0, checked alongside
            // next_state_function.
            blif_next.push_back(mgr->Bdd_simplify(fba.get_forcing_to_1(i), fba.get_forcing_to_0(i)));
        }
        std::vector<int> values(2 * n + m);
        auto at = [&](const bdd& f) { return mgr->Bdd_is_one_tautologic(mgr->Bdd_eval(f, values.data())) ? 1 : 0; };
        // Bit v of point is the value of variable v: bits 0-2 the situation, 3-5 the next
        // situation, 6-7 the inputs.
        for (int point = 0; point < (1 << (2 * n + m)); point++) {
            std::set<int> situation, next_situation;
            for (int v = 0; v < 2 * n + m; v++)
                values[v] = (point >> v) & 1;
            for (int i = 0; i < n; i++) {
                if (values[i])
                    situation.insert(i);
                if (values[n + i])
                    next_situation.insert(i);
            }
            // Input index x uses u as bit 0 and v as bit 1, the same encoding as function's
            // tables.
            const int x = values[2 * n] | (values[2 * n + 1] << 1);
            int up[n] = {0}, down[n] = {0}, emitted[a] = {0};
            for (const drawn& d : evolutions) {
                // An evolution applies only when its initial set equals the situation exactly and
                // its condition's bit x is set; it then forces its final steps to 1 and every
                // other step to 0.
                if (d.initial != situation || !((d.cond >> x) & 1))
                    continue;
                for (int i = 0; i < n; i++)
                    (d.final_steps.count(i) ? up[i] : down[i]) = 1;
                for (int j = 0; j < a; j++)
                    emitted[j] |= (d.actions[j] >> x) & 1;
            }
            // The post emission reads the next situation, not the current one.
            emitted[1] |= next_situation.count(post_step) && ((post_cond >> x) & 1);
            for (int i = 0; i < n; i++) {
                ASSERT_EQ(at(fba.get_forcing_to_1(i)), up[i]) << "seed " << seed << " point " << point;
                ASSERT_EQ(at(fba.get_forcing_to_0(i)), down[i]) << "seed " << seed << " point " << point;
                for (const bdd& f : {next[i], blif_next[i]}) {
                    // The next-state functions are checked only where the variable is forced; when
                    // both forcings hold, the expected value is 1.
                    if (up[i] || down[i]) {
                        ASSERT_EQ(at(f), up[i]) << "seed " << seed << " point " << point;
                    }
                }
            }
            for (int j = 0; j < a; j++)
                ASSERT_EQ(at(fba.get_action_emission(j)), emitted[j]) << "seed " << seed << " point " << point;
        }
        // Each initially-true variable is exactly a step of the drawn initial set.
        for (int i = 0; i < n; i++)
            ASSERT_EQ(fba.variable_initialy_true(i), c.initial.count(i) == 1);
    }
}

// A set kept by its nonzero words tests inclusion and adds itself as the
// whole set does, at widths around the word boundaries and far beyond them.
TEST(FbaBitSet, SparseSetsTestAndAddAsTheWholeSets)
{
    std::mt19937 random(7);
    // Widths straddle the 64-bit word boundaries, plus one small and one far larger width.
    for (int width : {1, 63, 64, 65, 130, 300, 5000}) {
        for (int round = 0; round < 40; ++round) {
            bit_set a(width), b(width);
            // a gets 0 to 3 bits, so some rounds test an empty set; b gets about a third of the
            // width.
            const int in_a = round % 4;
            for (int k = 0; k < in_a; ++k)
                a.set(random() % width);
            for (int k = 0; k < width / 3 + 1; ++k)
                b.set(random() % width);
            // Every fifth round b includes a, so inclusion is also tested where it holds.
            if (round % 5 == 0)
                b |= a;
            const sparse_bit_set sparse(a);
            // The sparse copy of a must answer inclusion and union into b exactly as a itself
            // does.
            EXPECT_EQ(sparse.inclus_dans(b), a.inclus_dans(b)) << width << " " << round;
            bit_set whole = b, by_words = b;
            whole |= a;
            by_words |= sparse;
            EXPECT_TRUE(whole == by_words) << width << " " << round;
        }
    }
}
