// The walks of the expression wood that date and undate its equations. They
// keep their own stack; the dates they set order the equations in every
// generated file, so they must fall exactly where a plain recursive walk
// puts them, the cut-off around loops included. The recursive walks are kept
// here as the reference, on a copy of the wood's state.
#include "Bddexpression.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

// The state the walks read and write, taken from a wood.
struct wood_state {
    int nb_vars = 0;
    int nb_level = 0;
    std::vector<std::set<long>> up, down;
    std::vector<int> early, late, weight;
    std::vector<bool> has_equation;

    explicit wood_state(const Bddexpressionwood& wood) : nb_vars(wood.Nb_vars()), nb_level(wood.Nb_level())
    {
        for (long i = 0; i < nb_vars; i++) {
            up.push_back(wood.Up(i));
            down.push_back(wood.Down(i));
            early.push_back(wood.Early(i));
            late.push_back(wood.Late(i));
            const Bddexpression* e = wood.Exp_table()[i];
            weight.push_back(e ? e->getWeight() : 1);
            has_equation.push_back(e != nullptr);
        }
    }
};

// Where two states differ, "" when they are the same.
std::string difference(const wood_state& found, const wood_state& expected)
{
    std::ostringstream text;
    if (found.nb_vars != expected.nb_vars || found.nb_level != expected.nb_level)
        text << "nb_vars " << found.nb_vars << " nb_level " << found.nb_level << ", expected " << expected.nb_vars
             << " and " << expected.nb_level;
    for (int i = 0; text.str().empty() && i < found.nb_vars; i++)
        if (found.early[i] != expected.early[i] || found.late[i] != expected.late[i] || found.up[i] != expected.up[i] ||
            found.down[i] != expected.down[i])
            text << "index " << i << ": dates (" << found.early[i] << "," << found.late[i] << "), expected ("
                 << expected.early[i] << "," << expected.late[i] << ")";
    return text.str();
}

// The walks as plain recursions, as the wood defined them before they took
// their own stack.
struct recursive_walks {
    wood_state& s;

    void early_propagation(long i, int d)
    {
        if (i < 0 || i >= s.nb_vars)
            return;
        if (s.early[i] != 0 && s.early[i] >= d)
            return;
        s.early[i] = d;
        s.nb_level = std::max(s.nb_level, d + 1);
        const int w = s.weight[i];
        for (long c : s.down[i]) {
            if (s.nb_level > 2 * s.nb_vars)
                break;
            if (c >= 0 && c < s.nb_vars)
                early_propagation(c, d + w);
        }
    }
    void late_propagation(long i, int d)
    {
        if (i < 0 || i >= s.nb_vars)
            return;
        if (s.late[i] != 0 && s.late[i] >= d)
            return;
        s.late[i] = d;
        s.nb_level = std::max(s.nb_level, d + 1);
        const int w = s.weight[i];
        for (long c : s.up[i]) {
            if (s.nb_level > 2 * s.nb_vars)
                break;
            if (c >= 0 && c < s.nb_vars)
                late_propagation(c, d + w);
        }
    }
    void clear_effect_early_propagation(long i)
    {
        if (i < 0 || i >= s.nb_vars || s.early[i] == 0)
            return;
        s.early[i] = 0;
        for (long c : s.down[i])
            clear_effect_early_propagation(c);
    }
    void clear_effect_late_propagation(long i)
    {
        if (i < 0 || i >= s.nb_vars || s.late[i] == 0)
            return;
        s.late[i] = 0;
        for (long c : s.up[i])
            clear_effect_late_propagation(c);
    }
    void clear_privious_dependances_and_dates(long i)
    {
        if (i < 0 || i >= s.nb_vars)
            return;
        clear_effect_early_propagation(i);
        clear_effect_late_propagation(i);
        for (long j : s.up[i]) {
            if (j >= s.nb_vars)
                continue;
            s.down[j].erase(i);
            late_propagation(j, 0);
        }
        s.up[i].clear();
    }
    int compute_dates()
    {
        if (s.nb_level != 0 || s.nb_vars == 0)
            return s.nb_level;
        std::fill(s.early.begin(), s.early.end(), 0);
        std::fill(s.late.begin(), s.late.end(), 0);
        for (long i = 0; i < s.nb_vars; i++) {
            if (!s.down[i].empty()) {
                for (long c : s.down[i])
                    early_propagation(c, s.has_equation[i] ? s.early[i] + 1 : 1);
            } else if (s.early[i] >= s.nb_level) {
                s.nb_level = s.early[i] + s.weight[i];
            }
            for (long c : s.up[i])
                late_propagation(c, s.late[i] + 1);
        }
        return s.nb_level;
    }
    void update_nb_level(int n) { s.nb_level = n; }
};

// One operation, on the wood or on the reference.
template <class Walks>
void apply(Walks& walks, int op, long i, int d, int n)
{
    switch (op) {
    case 0:
        walks.early_propagation(i, d);
        break;
    case 1:
        walks.late_propagation(i, d);
        break;
    case 2:
        walks.clear_effect_early_propagation(i);
        break;
    case 3:
        walks.clear_effect_late_propagation(i);
        break;
    case 4:
        walks.clear_privious_dependances_and_dates(i);
        break;
    case 5:
        walks.update_nb_level(0);
        walks.compute_dates();
        break;
    default:
        // A lower level lets the dates climb around the loops again.
        walks.update_nb_level(d % (n + 1));
        break;
    }
}

// A wood over n variables v0 .. v(n-1), where a random part of them have an
// equation reading a few random variables (itself and other equations
// included, so loops are frequent), or none of them.
struct random_wood {
    Bddexpressionwood wood{new bddpp_manager()};

    random_wood(std::mt19937& random, int n, bool with_equations = true)
    {
        bddpp_manager* m = wood.Manager();
        for (int i = 0; i < n; i++)
            wood.New_var_last("v" + std::to_string(i));
        if (!with_equations)
            return;
        std::vector<int> order(n);
        for (int i = 0; i < n; i++)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        const int defined = std::uniform_int_distribution<int>(1, n)(random);
        for (int k = 0; k < defined; k++) {
            const int i = order[k];
            bdd f = m->Bdd_zero();
            const int reads = std::uniform_int_distribution<int>(0, 4)(random);
            for (int r = 0; r < reads; r++) {
                const bdd v = m->Bdd_var_by_index(std::uniform_int_distribution<int>(0, n - 1)(random));
                f = random() % 2 ? m->Bdd_or(f, v) : m->Bdd_and(m->Bdd_not(f), v);
            }
            new Bddexpression("v" + std::to_string(i), &wood, m->Bdd_var_by_index(i), f);
        }
    }
};

// Runs job on a thread with a stack of the given size.
void on_stack(size_t bytes, const std::function<void()>& job)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&job)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Random operations on indices below n, each applied to the wood and to the
// recursive reference on a copy of its state: the two states must stay
// equal. Counts the operations after which the reference stood past the
// cut-off.
void random_operations(std::mt19937& random, Bddexpressionwood& wood, int n, int steps, const std::string& label,
                       int& cut_off_reached)
{
    std::ostringstream history;
    for (int step = 0; step < steps; step++) {
        wood_state expected(wood);
        recursive_walks reference{expected};
        const long i = std::uniform_int_distribution<long>(-1, n)(random);
        const int d = std::uniform_int_distribution<int>(0, 3 * n)(random);
        const int op = std::uniform_int_distribution<int>(0, 7)(random);
        history << "op " << op << " i " << i << " d " << d << "\n";
        apply(wood, op, i, d, n);
        apply(reference, op, i, d, n);
        if (expected.nb_level > 2 * n)
            cut_off_reached++;
        ASSERT_EQ(difference(wood_state(wood), expected), "") << label << "\n" << history.str();
    }
}

} // namespace

// Random operations on random woods. The operations lower the level now and
// then, so the cut-off stops walks at every depth.
TEST(WoodWalks, SameDatesAsTheRecursiveWalks)
{
    std::mt19937 random(1604);
    int cut_off_reached = 0;
    for (int trial = 0; trial < 300; trial++) {
        const int n = std::uniform_int_distribution<int>(1, 24)(random);
        random_wood w(random, n);
        random_operations(random, w.wood, n, 40, "trial " + std::to_string(trial), cut_off_reached);
        if (HasFatalFailure())
            return;
    }
    // The comparison covered walks stopped by the cut-off.
    EXPECT_GT(cut_off_reached, 1000);
}

// Loop breaking leaves its expansions undated and dates the expanded wood
// once: it must end with the dependencies of the equations it holds and the
// dates a full dating of them gives, and the walks after it must date and
// undate as on any wood.
TEST(WoodWalks, LoopBreakingEndsWithTheDatesOfAFullDating)
{
    std::mt19937 random(2207);
    int expanded = 0;
    int cut_off_reached = 0;
    for (int trial = 0; trial < 200; trial++) {
        const int n = std::uniform_int_distribution<int>(2, 8)(random);
        random_wood w(random, n);
        std::set<long> cuts;
        for (long i = 0; i < n; i++)
            if (!w.wood.Exp_table()[i])
                cuts.insert(i);
        int ok = -1;
        testing::internal::CaptureStderr();
        const std::set<long> created = w.wood.loop_breaking(cuts, ok);
        testing::internal::GetCapturedStderr();
        const std::string label = "trial " + std::to_string(trial);
        if (!created.empty())
            expanded++;

        const int vars = w.wood.Nb_vars();
        for (long i = 0; i < vars; i++) {
            const Bddexpression* e = w.wood.Exp_table()[i];
            ASSERT_EQ(w.wood.Up(i), e ? e->set_of_var_dependances() : std::set<long>()) << label << " index " << i;
            for (long j = 0; j < vars; j++)
                ASSERT_EQ(w.wood.Up(i).count(j), w.wood.Down(j).count(i)) << label << " " << i << " reads " << j;
        }
        wood_state expected(w.wood);
        recursive_walks reference{expected};
        reference.update_nb_level(0);
        reference.compute_dates();
        ASSERT_EQ(difference(wood_state(w.wood), expected), "") << label;

        random_operations(random, w.wood, vars, 10, label, cut_off_reached);
        if (HasFatalFailure())
            return;
    }
    // Loops were broken, not only found missing.
    EXPECT_GT(expanded, 20);
}

// Large woods whose dates climb around loops up to twice their number of
// variables: dated on a stack of 256 KB, they get the dates the recursive
// walks give on a stack large enough for them.
TEST(WoodWalks, LargeWoodsOnASmallStack)
{
    struct Case {
        const char* label;
        int vars;
        // Equations (defined index, read indices); none: a random wood.
        std::vector<std::pair<long, std::vector<long>>> equations;
        std::vector<std::array<long, 3>> operations;
    } cases[] = {
        {"a loop of two equations",
         100000,
         {{7, {99997}}, {99997, {7}}},
         {{5, 0, 0}, {0, 7, 1}, {6, 0, 4}, {1, 99997, 3}, {4, 7, 0}, {5, 0, 0}}},
        {"a random wood", 3000, {}, {{5, 0, 0}, {6, 0, 1}, {0, 17, 2}, {6, 0, 0}, {1, 2900, 1}, {4, 1000, 0}}},
    };
    std::mt19937 random(16);
    for (const Case& c : cases) {
        random_wood w(random, c.vars, c.equations.empty());
        bddpp_manager* m = w.wood.Manager();
        for (const auto& e : c.equations) {
            bdd f = m->Bdd_one();
            for (long j : e.second)
                f = m->Bdd_and(f, m->Bdd_var_by_index(j));
            new Bddexpression("e", &w.wood, m->Bdd_var_by_index(e.first), f);
        }
        int highest_level = 0;
        for (const auto& o : c.operations) {
            wood_state expected(w.wood);
            recursive_walks reference{expected};
            const int op = static_cast<int>(o[0]);
            const int d = static_cast<int>(o[2]);
            on_stack(size_t(256) << 10, [&] { apply(w.wood, op, o[1], d, c.vars); });
            on_stack(size_t(256) << 20, [&] { apply(reference, op, o[1], d, c.vars); });
            ASSERT_EQ(difference(wood_state(w.wood), expected), "") << c.label << ", operation " << op << " " << o[1];
            highest_level = std::max(highest_level, w.wood.Nb_level());
        }
        // The walks did climb to the cut-off.
        EXPECT_GT(highest_level, 2 * c.vars) << c.label;
    }
}
