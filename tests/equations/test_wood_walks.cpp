// The walks of the expression wood that date and undate its equations. They
// keep their own stack; the dates they set order the equations in every
// generated file, so they must fall exactly where a plain recursive walk
// puts them, the cut-off around loops included. The recursive walks are kept
// here as the reference, on a copy of the wood's state.
#include "Bddexpression.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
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

    explicit wood_state(const Bddexpressionwood& wood) : nb_vars(wood.Nb_vars()), nb_level(wood.Nb_level())
    {
        for (long i = 0; i < nb_vars; i++) {
            up.push_back(wood.Up(i));
            down.push_back(wood.Down(i));
            early.push_back(wood.Early(i));
            late.push_back(wood.Late(i));
            const Bddexpression* e = wood.Exp_table()[i];
            weight.push_back(e ? e->getWeight() : 1);
        }
    }
    bool operator==(const wood_state& o) const
    {
        return nb_vars == o.nb_vars && nb_level == o.nb_level && up == o.up && down == o.down && early == o.early &&
               late == o.late && weight == o.weight;
    }
};

std::ostream& operator<<(std::ostream& out, const wood_state& s)
{
    out << "nb_vars " << s.nb_vars << " nb_level " << s.nb_level << "\n";
    for (int i = 0; i < s.nb_vars; i++) {
        out << i << ": (" << s.early[i] << "," << s.late[i] << ") up {";
        for (long j : s.up[i])
            out << j << " ";
        out << "} down {";
        for (long j : s.down[i])
            out << j << " ";
        out << "}\n";
    }
    return out;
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
                    early_propagation(c, has_equation[i] ? s.early[i] + 1 : 1);
            } else if (s.early[i] >= s.nb_level) {
                s.nb_level = s.early[i] + s.weight[i];
            }
            for (long c : s.up[i])
                late_propagation(c, s.late[i] + 1);
        }
        return s.nb_level;
    }
    std::vector<bool> has_equation;
};

// A wood over n variables v0 .. v(n-1), where a random part of them have an
// equation reading a few random variables (itself and other equations
// included, so loops are frequent).
struct random_wood {
    Bddexpressionwood wood{new bddpp_manager()};
    std::vector<bool> has_equation;

    random_wood(std::mt19937& random, int n)
    {
        bddpp_manager* m = wood.Manager();
        for (int i = 0; i < n; i++)
            wood.New_var_last("v" + std::to_string(i));
        std::vector<int> order(n);
        for (int i = 0; i < n; i++)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        has_equation.assign(n, false);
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
            has_equation[i] = true;
        }
    }
};

// Runs job on a thread whose stack holds only a few thousand frames, so a
// walk whose depth grew with the wood would end the test program.
void on_small_stack(const std::function<void()>& job)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t(256) << 10);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&job)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace

// Random operations on random woods, each applied to the wood and to the
// recursive reference on a copy of its state: the two states stay equal.
// Lowering the level between operations lets the dates climb around the
// loops again, so the cut-off stops walks at every depth.
TEST(WoodWalks, SameDatesAsTheRecursiveWalks)
{
    std::mt19937 random(1604);
    int cut_off_reached = 0;
    for (int trial = 0; trial < 300; trial++) {
        const int n = std::uniform_int_distribution<int>(1, 24)(random);
        random_wood w(random, n);
        Bddexpressionwood& wood = w.wood;
        std::ostringstream history;
        for (int step = 0; step < 40; step++) {
            wood_state expected(wood);
            recursive_walks reference{expected, w.has_equation};
            const long i = std::uniform_int_distribution<long>(-1, n)(random);
            const int d = std::uniform_int_distribution<int>(0, 3 * n)(random);
            const int op = std::uniform_int_distribution<int>(0, 7)(random);
            history << "op " << op << " i " << i << " d " << d << "\n";
            switch (op) {
            case 0:
                wood.early_propagation(i, d);
                reference.early_propagation(i, d);
                break;
            case 1:
                wood.late_propagation(i, d);
                reference.late_propagation(i, d);
                break;
            case 2:
                wood.clear_effect_early_propagation(i);
                reference.clear_effect_early_propagation(i);
                break;
            case 3:
                wood.clear_effect_late_propagation(i);
                reference.clear_effect_late_propagation(i);
                break;
            case 4:
                wood.clear_privious_dependances_and_dates(i);
                reference.clear_privious_dependances_and_dates(i);
                break;
            case 5:
            case 6:
                wood.update_nb_level(0);
                expected.nb_level = 0;
                EXPECT_EQ(wood.compute_dates(), reference.compute_dates());
                break;
            default:
                wood.update_nb_level(d % (n + 1));
                expected.nb_level = d % (n + 1);
                break;
            }
            if (expected.nb_level > 2 * n)
                cut_off_reached++;
            const wood_state found(wood);
            ASSERT_EQ(found, expected) << "trial " << trial << "\n" << history.str();
        }
    }
    // The comparison covered walks stopped by the cut-off.
    EXPECT_GT(cut_off_reached, 1000);
}

// A loop of two equations in a wood of many variables: the dates climb
// around it up to twice the number of variables, hundreds of thousands of
// steps deep, on a stack of a few thousand frames.
TEST(WoodWalks, DepthDoesNotDependOnTheStack)
{
    const int n = 100000;
    Bddexpressionwood wood(new bddpp_manager());
    bddpp_manager* m = wood.Manager();
    for (int i = 0; i < n; i++)
        wood.New_var_last("v" + std::to_string(i));
    const long x = 7, y = n - 3;
    on_small_stack([&] {
        new Bddexpression("x", &wood, m->Bdd_var_by_index(x), m->Bdd_var_by_index(y));
        new Bddexpression("y", &wood, m->Bdd_var_by_index(y), m->Bdd_not(m->Bdd_var_by_index(x)));
        wood.update_nb_level(0);
        wood.compute_dates();
        EXPECT_EQ(wood.loop_detection(), (std::list<long>{x, y}));
        EXPECT_EQ(wood.Nb_level(), 2 * n + 1);
        // Setting the equation again clears every date the loop reached.
        wood.exp_by_index(x)->setBddExp(m->Bdd_var_by_index(y));
        EXPECT_EQ(wood.Early(x), 0);
        EXPECT_EQ(wood.Early(y), 0);
        EXPECT_EQ(wood.Late(x), 0);
    });
}
