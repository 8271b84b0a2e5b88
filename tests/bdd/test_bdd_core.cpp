/*
 * Tests the BDD manager's core: the global ids that nodes get in order of creation, complement
 * links and constants, ite and cofactors, fatal and reported misuse, variable insertion and
 * lookup, renaming, garbage collection, copying, the unique table, walks and marks, reference
 * counts, printing and statistics. Each test builds its own manager, so numbering starts fresh:
 * the constant is node 1 and the variables take 2, 3, ... in order of creation, and the expected
 * numbers below are traced from that start. Messages on standard error are captured by stderr_of
 * and compared character for character.
 */
#include "bdd_test_util.h"
#include "fatal_error_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>
#include <sstream>

using bdd_test::add_vars;
using bdd_test::stderr_of;
using bdd_test::truth;

namespace {

// The fields of a node that identify it: its own global id, its variable's id, its children's
// global ids and the sign of its else link.
struct node_shape {
    long global_id;
    long var_id;
    long then_id;
    long else_id;
    int else_link;
};

// The handle's own link is not part of the shape; the tests check it apart.
node_shape shape_of(const bdd& f)
{
    const bdd_node* n = f.node();
    return {n->get_global_id(), n->get_var_id(), n->get_then_node()->get_global_id(),
            n->get_else_node()->get_global_id(), n->get_else_link()};
}

} // namespace

// Node creation order decides the ids printed in generated files.
TEST(BddCore, GlobalIdsOfASmallSequence)
{
    // Node 1 is the constant, so a, b and c get 2, 3 and 4. Bdd_total_size reads as the next id to
    // hand out: 5 here. The later tests rely on this too: F below gets exactly the id that the
    // total size showed.
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    const bdd b = m.New_var_last("b");
    const bdd c = m.New_var_last("c");
    EXPECT_EQ(a.global_id(), 2);
    EXPECT_EQ(b.global_id(), 3);
    EXPECT_EQ(c.global_id(), 4);
    EXPECT_EQ(m.Bdd_total_size(), 5);

    // Node 5: variable id 0 (a), then node 3 (b), else the constant under link -1, which is zero.
    const bdd ab = m.Bdd_and(a, b);  // a ? b : 0
    const bdd abc = m.Bdd_or(ab, c); // a ? (b ? 1 : c) : c
    // The handle has link -1 over node 10, whose then child is b and whose else child is b under
    // -1: the complement of a ? b : not b, which is a xor b.
    const bdd x = m.Bdd_xor(a, b);   // a and not b, not a and b, then their or

    struct Case {
        const char* what;
        const bdd& f;
        int link;
        node_shape shape;
    } cases[] = {
        {"a and b", ab, 1, {5, 0, 3, 1, -1}},
        {"(a and b) or c", abc, 1, {7, 0, 6, 4, 1}},
        {"a xor b", x, -1, {10, 0, 3, 3, -1}},
    };
    // SCOPED_TRACE labels each failure with the case's text.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.f.link_type(), k.link);
        const node_shape s = shape_of(k.f);
        EXPECT_EQ(s.global_id, k.shape.global_id);
        EXPECT_EQ(s.var_id, k.shape.var_id);
        EXPECT_EQ(s.then_id, k.shape.then_id);
        EXPECT_EQ(s.else_id, k.shape.else_id);
        EXPECT_EQ(s.else_link, k.shape.else_link);
    }
    // b ? 1 : c, created inside the or.
    const bdd inner = m.Bdd_then(abc);
    EXPECT_EQ(inner.link_type(), 1);
    const node_shape s = shape_of(inner);
    EXPECT_EQ(s.global_id, 6);
    EXPECT_EQ(s.then_id, 1);
    EXPECT_EQ(s.else_id, 4);
    EXPECT_EQ(s.else_link, 1);
    // xor made 8 (a and not b, stored as a ? b : 1 under -1) and 9.
    EXPECT_EQ(m.Bdd_total_size(), 11);
    // Nothing new for functions already built.
    m.Bdd_and(b, a);
    m.Bdd_xor(a, b);
    EXPECT_EQ(m.Bdd_total_size(), 11);
}

// Zero and one share the constant node and differ only in the handle's link; negation flips the
// link and keeps the node.
TEST(BddCore, ComplementsAndConstants)
{
    bddpp_manager m;
    const bdd x = m.New_var_last("x");
    const bdd nx = m.Bdd_not(x);
    const bdd zero = m.Bdd_and(x, nx);
    const bdd one = m.Bdd_or(x, nx);
    EXPECT_EQ(zero.node(), m.Bdd_node_one());
    EXPECT_EQ(zero.link_type(), -1);
    EXPECT_EQ(one.node(), m.Bdd_node_one());
    EXPECT_EQ(one.link_type(), 1);
    EXPECT_EQ(zero, m.Bdd_zero());
    EXPECT_EQ(one, m.Bdd_one());
    EXPECT_EQ(m.Bdd_not(nx), x);
    EXPECT_EQ(nx.node(), x.node());
    EXPECT_EQ(m.Bdd_one().global_id(), 1);

    // With a second argument, Bdd_is_tautology holds for one when it is 5 and for zero when it is
    // 0, and for nothing else in this table.
    struct Case {
        bdd f;
        int is_var, is_negvar, taut, taut_one, taut_zero, taut5, taut0;
    } cases[] = {
        {x, 1, 0, 0, 0, 0, 0, 0},
        {nx, 0, 1, 0, 0, 0, 0, 0},
        {m.Bdd_one(), 0, 0, 1, 1, 0, 1, 0},
        {m.Bdd_zero(), 0, 0, 1, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.Bdd_is_var(c.f), c.is_var);
        EXPECT_EQ(m.Bdd_is_negvar(c.f), c.is_negvar);
        EXPECT_EQ(m.Bdd_is_tautology(c.f), c.taut);
        EXPECT_EQ(m.Bdd_is_one_tautologic(c.f), c.taut_one);
        EXPECT_EQ(m.Bdd_is_zero_tautologic(c.f), c.taut_zero);
        EXPECT_EQ(m.Bdd_is_tautology(c.f, 5), c.taut5);
        EXPECT_EQ(m.Bdd_is_tautology(c.f, 0), c.taut0);
    }
    const bdd y = m.New_var_last("y");
    // A product of two variables is not a variable.
    EXPECT_EQ(m.Bdd_is_var(m.Bdd_and(x, y)), 0);
}

// In the truth tables bit 0 is a, bit 1 is b, bit 2 is c.
TEST(BddCore, IteAndCofactors)
{
    bddpp_manager m;
    add_vars(m, 3);
    const bdd a = m.Bdd_var_by_name("a");
    const bdd b = m.Bdd_var_by_name("b");
    const bdd c = m.Bdd_var_by_name("c");
    const bdd f = m.Bdd_ite(a, b, c);
    EXPECT_EQ(truth(m, f, 3), bdd_test::truth_of(3, [](uint64_t v) { return (v & 1) ? (v & 2) : (v & 4); }));
    EXPECT_EQ(m.Bdd_then(f), b);
    EXPECT_EQ(m.Bdd_else(f), c);
    // In the integer form the first argument is a sign and the second an index: -1, 0 is not a,
    // and index -1 is the constant, one under 1 and zero under -1.
    EXPECT_EQ(m.Bdd_ite(-1, 0, b, c), m.Bdd_ite(m.Bdd_not(a), b, c));
    EXPECT_EQ(m.Bdd_ite(1, -1, b, c), b);
    EXPECT_EQ(m.Bdd_ite(-1, -1, b, c), c);
    // The cofactors of a complement are the complements of the cofactors.
    const bdd nf = m.Bdd_not(f);
    EXPECT_EQ(m.Bdd_then(nf), m.Bdd_not(b));
    EXPECT_EQ(m.Bdd_else(nf), m.Bdd_not(c));
}

TEST(BddCoreFatal, FatalMisuse)
{
    bddpp_manager m;
    add_vars(m, 2);
    // The patterns are regular expressions, so parentheses are escaped.
    kelm_test::expect_fatal([&] { m.Bdd_then(m.Bdd_one()); },
                "ERROR in Bdd_then\\(\\): calling with a tautologic function!");
    kelm_test::expect_fatal([&] { m.Bdd_else(m.Bdd_zero()); },
                "ERROR in Bdd_else\\(\\): calling with a tautologic function!");
    kelm_test::expect_fatal([&] { m.Bdd_and(m.Bdd_one(), bdd()); },
                "ERROR: call bddpp_manager::Bdd_and\\(\\) with null reference\nBdd_and\\(");
    kelm_test::expect_fatal([&] { m.Bdd_or(bdd(), m.Bdd_one()); },
                "ERROR: call bddpp_manager::Bdd_or\\(\\) with null reference");
    // Index 7 is past the two variables: Bdd_ite reports it on the captured standard error, then
    // fails inside Bdd_and on a null handle.
    testing::internal::CaptureStderr();
    kelm_test::expect_fatal([&] { m.Bdd_ite(1, 7, m.Bdd_one(), m.Bdd_zero()); },
                            "^ERROR: call bddpp_manager::Bdd_and\\(\\) with null reference\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: abnormal index in bddpp_manager::Bdd_ite()\n");
    kelm_test::expect_fatal([&] { m.Name_var_by_bdd(bdd()); },
                "error in bddpp_manager::Name_var_by_bdd\\(\\)\nbdd defined by: .*, is not correct ...\n"
                "\\(typebdd = -3\\)");
}

// A name that exists returns its variable, whatever position is asked for, and creates no node.
TEST(BddCore, ExistingNameReturnsTheExistingVariable)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    m.New_var_last("b");
    const int size = m.Bdd_total_size();
    EXPECT_EQ(m.New_var_last("a"), a);
    EXPECT_EQ(m.New_var_before(1, "a"), a);
    EXPECT_EQ(m.New_var_after(0, "a"), a);
    EXPECT_EQ(m.Nb_vars(), 2);
    EXPECT_EQ(m.Bdd_total_size(), size);
}

// The variable arrays start at 16 slots and double once they are full: 32 at the 17th variable, 64
// by the 40th.
TEST(BddCore, ArraysDoubleWhenFull)
{
    bddpp_manager m;
    EXPECT_EQ(m.Capacity(), 16);
    std::vector<bdd> vars;
    for (int i = 0; i < 16; i++)
        vars.push_back(m.New_var_last("v" + std::to_string(i)));
    EXPECT_EQ(m.Capacity(), 16);
    const bdd f = m.Bdd_and(vars[3], vars[15]);
    vars.push_back(m.New_var_last("v16"));
    EXPECT_EQ(m.Capacity(), 32);
    EXPECT_EQ(m.Nb_vars(), 17);
    for (int i = 0; i < 17; i++) {
        EXPECT_EQ(m.Name_var_by_index(i), "v" + std::to_string(i));
        EXPECT_EQ(m.Bdd_var_by_index(i), vars[i]);
        EXPECT_EQ(m.Index_var_by_name("v" + std::to_string(i)), i);
        // v0 to v15 get ids 2 to 17, f takes 18, so v16 gets 19.
        EXPECT_EQ(vars[i].global_id(), i < 16 ? i + 2 : 19); // 18 went to f
    }
    // f is still found after the arrays grow.
    EXPECT_EQ(m.Bdd_and(vars[15], vars[3]), f);
    for (int i = 17; i < 40; i++)
        m.New_var_last("v" + std::to_string(i));
    EXPECT_EQ(m.Capacity(), 64);
    EXPECT_EQ(m.Name_var_by_id(39), "v39");
}

TEST(BddCore, InsertingBeforeAndAfterKeepsTheOrder)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    const bdd b = m.New_var_last("b");
    const bdd ab = m.Bdd_and(a, m.Bdd_not(b));
    const std::vector<bool> before = truth(m, ab, 2);

    // Inserting z at index 0 shifts a and b to indices 1 and 2, while ids keep the order of
    // creation: z gets id 2, a keeps id 0.
    const bdd z = m.New_var_before(0, "z");
    EXPECT_EQ(m.Index_var_by_name("z"), 0);
    EXPECT_EQ(m.Index_var_by_name("a"), 1);
    EXPECT_EQ(m.Index_var_by_name("b"), 2);
    EXPECT_EQ(m.Id_var_by_name("z"), 2);
    EXPECT_EQ(m.Bdd_if_index(ab), 1);
    EXPECT_EQ(m.Bdd_if_id(ab), 0);
    EXPECT_EQ(m.Bdd_is_correct(ab), 1);
    // Same function of a and b, now read at indices 1 and 2.
    for (uint64_t v = 0; v < 4; v++)
        EXPECT_EQ(bdd_test::eval(m, ab, v << 1), before[v]);

    // Arguments are positions in the current order z, a, b: after index 1 puts y after a; then,
    // with z, a, y, b, after index 3 puts w after b.
    const bdd y = m.New_var_after(1, "y"); // between a and b
    const bdd w = m.New_var_after(3, "w"); // at the end
    const bdd v = m.New_var_before(b, "v"); // just before b
    const char* order[] = {"z", "a", "y", "v", "b", "w"};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(m.Name_var_by_index(i), order[i]);
    EXPECT_EQ(m.Bdd_if_index(y), 2);
    EXPECT_EQ(m.Bdd_if_id(w), 4);
    EXPECT_EQ(m.Bdd_if_index(v), 3);
    const bdd f = m.Bdd_and(z, m.Bdd_and(y, m.Bdd_and(b, w)));
    EXPECT_EQ(m.Bdd_is_correct(f), 1);
    EXPECT_EQ(m.Bdd_if(f), z);

    struct Case {
        std::function<bdd()> call;
        const char* message;
    } refused[] = {
        {[&] { return m.New_var_before(6, "q"); }, "Error in new_node_var_before(): abnormal index ...\n"},
        {[&] { return m.New_var_before(-1, "q"); }, "Error in new_node_var_before(): abnormal index ...\n"},
        {[&] { return m.New_var_after(6, "q"); }, "Error in new_node_var_after(): abnormal id ...\n"},
    };
    // Out-of-range positions print a message, return a null handle and add no variable: the count
    // stays at 6.
    for (const Case& c : refused) {
        bdd r;
        EXPECT_EQ(stderr_of([&] { r = c.call(); }), c.message);
        EXPECT_EQ(r.node(), nullptr);
    }
    EXPECT_EQ(m.Nb_vars(), 6);
}

TEST(BddCore, LookupsAndTheirMessages)
{
    bddpp_manager m;
    add_vars(m, 2);
    bddpp_manager other;
    const bdd foreign = other.New_var_last("a");
    const bdd a = m.Bdd_var_by_name("a");

    // Out-of-range ids and indices print a message. An unknown name returns zero without a
    // message, index -1 returns one, and Bdd_if of a negated variable returns the variable itself.
    struct Case {
        std::function<bdd()> call;
        bdd expected;
        const char* message;
    } cases[] = {
        {[&] { return m.Bdd_var_by_id(1); }, m.Bdd_var_by_name("b"), ""},
        {[&] { return m.Bdd_var_by_id(2); }, m.Bdd_zero(),
         "calling bddpp_manager::Bdd_var_by_id() with id= 2 :out of range!\n"},
        {[&] { return m.Bdd_var_by_index(-1); }, m.Bdd_one(), ""},
        {[&] { return m.Bdd_var_by_index(2); }, bdd(),
         "calling bddpp_manager::Bdd_var_by_index() with index= 2 :out of range!\n"},
        {[&] { return m.Bdd_var_by_name("nope"); }, m.Bdd_zero(), ""},
        {[&] { return m.Bdd_if(m.Bdd_not(a)); }, a, ""},
        {[&] { return m.Bdd_if(m.Bdd_one()); }, m.Bdd_zero(),
         "\ncalling bddpp_manager::Bdd_if() with bdd index= -1 :out of range!\n"},
    };
    for (const Case& c : cases) {
        bdd r;
        EXPECT_EQ(stderr_of([&] { r = c.call(); }), c.message);
        EXPECT_EQ(r, c.expected) << c.message;
    }
    EXPECT_EQ(m.Id_var_by_name("nope"), -1);
    EXPECT_EQ(m.Index_var_by_name("nope"), -1);
    EXPECT_EQ(m.Bdd_if_id(m.Bdd_zero()), -1);
    EXPECT_EQ(m.Bdd_if_index(m.Bdd_one()), -1);
    long r = 0;
    // A handle from another manager or a null handle gives -3 with a message.
    EXPECT_EQ(stderr_of([&] { r = m.Bdd_if_id(foreign); }),
              "Error in bddpp_manager::Bdd_if_id(): bad Bdd manager or bdd not initialized!\n");
    EXPECT_EQ(r, -3);
    EXPECT_EQ(stderr_of([&] { r = m.Bdd_if_index(bdd()); }),
              "Error in bddpp_manager::Bdd_if_index(): bad Bdd manager or bdd not initialized!\n");
    EXPECT_EQ(r, -3);
    EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_not(a)), "a");
    EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_one()), "1");
    EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_zero()), "0");
    EXPECT_EQ(m.Name_var_by_id(1), "b");
    EXPECT_EQ(m.Name_var_by_index(0), "a");
}

TEST(BddCore, Renaming)
{
    bddpp_manager m;
    m.New_var_last("_x.1");
    m.New_var_last("y.2");
    m.New_var_last("z");
    // The first argument is the new name, the second the old: "z" exists already, "nope" does not,
    // and each refusal leaves the names unchanged.
    EXPECT_EQ(stderr_of([&] { m.Rename_var("z", "y.2"); }),
              "in bdd_manager::Rename_var(): WARNING z ALREADY DEFINED !\nrenaming process aborted ...\n");
    EXPECT_EQ(stderr_of([&] { m.Rename_var("w", "nope"); }),
              "in bdd_manager::Rename_var(): WARNING nope NOT FOUND !\nrenaming process aborted ...\n");
    m.Rename_var("w", "z");
    m.Replace_char_in_all_names('.', '_');
    // A leading underscore gets a "v" in front: "_x_1" becomes "v_x_1".
    m.No_begin_underscore_name();
    EXPECT_EQ(m.Name_var_by_index(0), "v_x_1");
    EXPECT_EQ(m.Name_var_by_index(1), "y_2");
    EXPECT_EQ(m.Name_var_by_index(2), "w");
    // Names can be changed by id or by index; here both change what Name_var_by_id prints.
    m.Change_name_by_id(1, "p");
    m.Change_name_by_index(2, "q");
    EXPECT_EQ(m.Name_var_by_id(1), "p");
    EXPECT_EQ(m.Name_var_by_id(2), "q");
    // Only the printed names change; lookups by name keep the names of creation.
    EXPECT_EQ(m.Id_var_by_name("z"), 2);
}

TEST(BddCore, GarbageCollection)
{
    bddpp_manager m;
    add_vars(m, 4);
    const bdd a = m.Bdd_var_by_index(0);
    const bdd b = m.Bdd_var_by_index(1);
    const bdd c = m.Bdd_var_by_index(2);
    const bdd d = m.Bdd_var_by_index(3);
    const bdd kept = m.Bdd_or(a, b);
    // Four variable nodes and the one node of a or b.
    const long vars_and_kept = m.Map_size();
    {
        // A chain a.b.c.d: four nodes, each referenced only by its parent.
        bdd chain = m.Bdd_and(a, m.Bdd_and(b, m.Bdd_and(c, d)));
        // Three nodes are added; d's node is the variable's own.
        EXPECT_EQ(m.Map_size(), vars_and_kept + 3);
    }
    const int size = m.Bdd_total_size();
    // The chain's handle is gone, so collection frees its nodes while kept and its node survive.
    // The total size does not go down: ids are never handed out again.
    m.Bdd_gc();
    EXPECT_EQ(m.Map_size(), vars_and_kept);
    EXPECT_EQ(m.Bdd_total_size(), size);
    EXPECT_EQ(m.Gc_calls(), 1);
    EXPECT_EQ(truth(m, kept, 2), bdd_test::truth_of(2, [](uint64_t v) { return v != 0; }));

    // Variable nodes stay even without any handle; new nodes get new ids.
    {
        bddpp_manager n;
        n.New_var_last("x");
        n.New_var_last("y");
        n.Bdd_gc();
        EXPECT_EQ(n.Map_size(), 2);
        const long id = n.Bdd_and(n.Bdd_var_by_name("x"), n.Bdd_var_by_name("y")).global_id();
        // x and y are nodes 2 and 3, so the first new node is 4; after it is freed, the next one
        // gets 5, not 4.
        EXPECT_EQ(id, 4);
        n.Bdd_gc();
        EXPECT_EQ(n.Map_size(), 2);
        EXPECT_EQ(n.Bdd_and(n.Bdd_var_by_name("x"), n.Bdd_var_by_name("y")).global_id(), 5);
        EXPECT_EQ(n.Bdd_var_by_name("x").global_id(), 2);
    }
}

TEST(BddCore, CollectionNeedsSeveralPassesForAChain)
{
    bddpp_manager m;
    add_vars(m, 5);
    bdd f = m.Bdd_one();
    // The and with one is v4 itself, so only the four later steps create nodes.
    for (int i = 4; i >= 0; i--)
        f = m.Bdd_and(m.Bdd_var_by_index(i), f); // built bottom-up: one new node a step
    EXPECT_EQ(m.Map_size(), 5 + 4);
    const bdd_node* root = f.node();
    // The root is held by f alone and each child only by its parent.
    EXPECT_EQ(root->get_refs(), 1);
    EXPECT_EQ(root->get_then_node()->get_refs(), 1);
    f = m.Bdd_zero();
    // A single Bdd_gc call, counted once by Gc_calls, frees all four chain nodes, although each
    // child is freed only after its parent is gone.
    m.Bdd_gc();
    EXPECT_EQ(m.Map_size(), 5);
    EXPECT_EQ(m.Gc_calls(), 1);
}

TEST(BddCore, CopyConstructorCopiesTheVariablesOnly)
{
    bddpp_manager m;
    add_vars(m, 3);
    m.New_var_before(0, "z");
    m.Bdd_and(m.Bdd_var_by_name("a"), m.Bdd_var_by_name("b"));
    // The copy gets the four variables with the same names, indices and ids, and the same
    // capacity. The and of a and b is not copied: four nodes are in the table and 6 is the next
    // id.
    bddpp_manager copy(&m);
    EXPECT_EQ(copy.Nb_vars(), 4);
    EXPECT_EQ(copy.Capacity(), 16);
    EXPECT_EQ(copy.Map_size(), 4);
    EXPECT_EQ(copy.Bdd_total_size(), 6);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(copy.Name_var_by_index(i), m.Name_var_by_index(i));
    for (long id = 0; id < 4; id++)
        EXPECT_EQ(copy.Bdd_var_by_id(id).global_id(), id + 2);
    EXPECT_EQ(copy.Index_var_by_name("z"), 0);
    EXPECT_EQ(copy.Id_var_by_name("z"), 3);
}

TEST(BddCore, FindOrCreateRefusesABrokenOrder)
{
    bddpp_manager m;
    add_vars(m, 3);
    const bdd b = m.Bdd_var_by_index(1);
    const bdd c = m.Bdd_var_by_index(2);
    int link = 1;
    bdd_node* r = nullptr;
    // A node's index must be less than its children's: b and c are at indices 1 and 2, so index 1
    // over then b, and index 2 over else c, are refused and return null.
    EXPECT_EQ(stderr_of([&] { r = m.Find_or_create_bdd_node(1, 1, 1, b.node(), c.node(), link); }),
              "FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node():\n"
              "  index 1 is not less than  its then node index (1)\n");
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(stderr_of([&] { r = m.Find_or_create_bdd_node(2, 1, 1, m.Bdd_node_one(), c.node(), link); }),
              "FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node():\n"
              "  index 2 is not less than  its else node index (2)\n");
    EXPECT_EQ(r, nullptr);

    // The terminal cases and the link handed back.
    struct Case {
        long index;
        int a, b;
        bdd_node* expected;
        int link;
    } cases[] = {
        {-1, -1, 1, m.Bdd_node_one(), -1},
        {-2, 1, 1, nullptr, 1},
        {0, 1, 1, m.Bdd_node_one(), 1},
        {0, 1, -1, m.Bdd_var_by_index(0).node(), 1},
        {0, -1, 1, m.Bdd_var_by_index(0).node(), -1},
    };
    for (const Case& k : cases) {
        int l = 1;
        EXPECT_EQ(m.Find_or_create_bdd_node(k.index, k.a, k.b, m.Bdd_node_one(), m.Bdd_node_one(), l), k.expected);
        EXPECT_EQ(l, k.link);
    }
    // Found again rather than created twice.
    int l1 = 1, l2 = 1;
    // The link goes back as -1 and the stored node keeps -1 on its else branch; the second call
    // finds that node and creates nothing.
    bdd_node* n1 = m.Find_or_create_bdd_node(0, -1, 1, c.node(), b.node(), l1);
    const int size = m.Bdd_total_size();
    bdd_node* n2 = m.Find_or_create_bdd_node(0, -1, 1, c.node(), b.node(), l2);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(l1, -1);
    EXPECT_EQ(n1->get_else_link(), -1);
    EXPECT_EQ(m.Bdd_total_size(), size);
}

TEST(BddCore, WalksSizesAndCorrectness)
{
    bddpp_manager m;
    add_vars(m, 3);
    const bdd a = m.Bdd_var_by_index(0);
    const bdd b = m.Bdd_var_by_index(1);
    const bdd c = m.Bdd_var_by_index(2);
    const bdd f = m.Bdd_ite(a, m.Bdd_xor(b, c), c);
    // Nodes: root, b-node of the xor, c (shared), the constant.
    EXPECT_EQ(m.Bdd_size(f), 4);
    EXPECT_EQ(m.Bdd_size(m.Bdd_one()), 1);
    EXPECT_EQ(m.Bdd_size(a), 2);
    EXPECT_EQ(f.node()->get_local_id(), 0);
    EXPECT_EQ(f.node()->get_then_node()->get_local_id(), 1);
    EXPECT_EQ(m.Bdd_is_correct(f), 1);
    EXPECT_EQ(f.node()->is_correct(), 1);
    // Bdd_is_correct numbers the nodes it visits, starting at 1 at the root.
    EXPECT_EQ(f.node()->get_local_id(), 1); // numbered from 1 by the check
    EXPECT_GE(f.node()->get_signature(), 0);
    EXPECT_EQ(m.Bdd_node_one()->is_correct(), 1);
    EXPECT_EQ(bdd_node().is_correct(), 0);
    int r = 1;
    EXPECT_EQ(stderr_of([&] { r = m.Bdd_is_correct(bdd()); }),
              "Warning: call  bddpp_manager::Bdd_is_correct() with a null reference!\n");
    EXPECT_EQ(r, 0);
    long n = 5;
    EXPECT_EQ(stderr_of([&] { n = m.Bdd_incremental_id(nullptr, 5); }),
              "Warning: call bddpp_manager::Bdd_incremental_id() with null reference!\n");
    EXPECT_EQ(n, 5);
    // Numbering needs the marks cleared first. From 10 it numbers the 4 nodes and returns the next
    // free number, 14; once the nodes are marked, a second walk numbers nothing and returns its
    // start.
    m.Bdd_global_clear_marks();
    EXPECT_EQ(f.node()->get_mark(), 0);
    EXPECT_EQ(m.Bdd_incremental_id(f.node(), 10), 14);
    EXPECT_EQ(m.Bdd_incremental_id(f.node(), 20), 20); // already marked
    m.Bdd_clear_marks(f);
    EXPECT_EQ(f.node()->get_else_node()->get_mark(), 0);
}

TEST(BddCore, HandlesCountReferences)
{
    bddpp_manager m;
    add_vars(m, 2);
    // Only handles count: a variable's node has no reference when no handle holds it.
    const bdd_node* a = m.Bdd_var_by_index(0).node();
    EXPECT_EQ(a->get_refs(), 0);
    {
        bdd h1 = m.Bdd_var_by_index(0);
        bdd h2 = h1;
        EXPECT_EQ(a->get_refs(), 2);
        // Negation keeps the node, so the count does not change; moving h2 to another node drops
        // one, and self-assignment leaves it as it is.
        h2 = m.Bdd_not(h1); // same node: no change
        EXPECT_EQ(a->get_refs(), 2);
        h2 = m.Bdd_var_by_index(1);
        EXPECT_EQ(a->get_refs(), 1);
        h1 = h1;
        EXPECT_EQ(a->get_refs(), 1);
    }
    EXPECT_EQ(a->get_refs(), 0);
    // A default handle has no manager, link 0 and id -1; a handle with only a manager differs from
    // it.
    const bdd empty;
    EXPECT_EQ(empty.manager_ref(), nullptr);
    EXPECT_EQ(empty.link_type(), 0);
    EXPECT_EQ(empty.global_id(), -1);
    EXPECT_EQ(bdd(&m).manager_ref(), &m);
    EXPECT_NE(bdd(&m), empty);
}

TEST(BddCore, StreamOutputAndObsoleteCalls)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    std::ostringstream out;
    out << a;
    // Addresses change from run to run, so they are matched by pattern; a null pointer prints as
    // 0, 0x0 or (nil) depending on the platform.
    EXPECT_TRUE(std::regex_match(out.str(), std::regex("adr manager= 0x[0-9a-f]+, link type =1, adr node= "
                                                       "0x[0-9a-f]+, node signature: 2097154")))
        << out.str();
    std::ostringstream empty;
    empty << bdd();
    EXPECT_TRUE(std::regex_match(empty.str(), std::regex("adr manager= (0|0x0|\\(nil\\)), link type =0, adr node= "
                                                         "(0|0x0|\\(nil\\)), ")))
        << empty.str();
    // Reordering only prints a message.
    EXPECT_EQ(stderr_of([&] { m.Bdd_var_reorder(); }), "bddpp_manager::Bdd_var_reorder(void) A FAIRE\n");
    EXPECT_EQ(m.Bdd_version(), "4.8");
    EXPECT_EQ(Bdd_version(), "4.8");
}

TEST(BddCore, StatisticsDump)
{
    bddpp_manager m;
    const bdd a = m.New_var_last("a");
    const bdd b = m.New_var_last("b");
    const bdd f = m.Bdd_and(a, b);
    m.Bdd_and(a, m.Bdd_not(b)); // unreferenced: counted as useless
    std::ostringstream out;
    m.Bdd_stats(out);
    // The manager's address is replaced by "@" so the text can be compared whole.
    const std::string text = std::regex_replace(out.str(), std::regex("adress: 0x[0-9a-f]+"), "adress: @");
    const std::string dashes43(43, '-');
    // Node 5, a and not b, has no reference and counts as useless. The references add up to 5: one
    // each on nodes 2 and 4, and three on node 3.
    const std::string expected = "BDD MANAGER statistics:\n"
                                 "memory adress: @ Version: 4.8\n"
                                 "bdd constant number: 1\n"
                                 "-: 1 --> -1\n"
                                 "bdd variables number: 2\n"
                                 "Index (Id): name --> signature\n"
                                 "0(0): a --> 2097154\n"
                                 "1(1): b --> 2199025352706\n"
                                 "\n"
                                 "Map:\n"
                                 "global id: sign = var_index then_node else_node else_link_type (refs number)\n"
                                 "2: 2097154 = 0 1 1 inverse (1)\n"
                                 "a (node: 2,index: 0)\n" +
                                 dashes43 +
                                 "\n"
                                 "4: 6291458 = 0 3 1 inverse (1)\n"
                                 "if a (node: 4,index: 0)\n"
                                 "  b (node: 3,index: 1)\n"
                                 "else (not a)\n"
                                 "  not(\n"
                                 "      1 (node: 1,index: -1)\n"
                                 "     )\n" +
                                 dashes43 +
                                 "\n"
                                 "5: 6291459 = 0 3 1 normal (0)\n"
                                 "if a (node: 5,index: 0)\n"
                                 "  b (node: 3,index: 1)\n"
                                 "else (not a)\n"
                                 "  1 (node: 1,index: -1)\n" +
                                 dashes43 +
                                 "\n"
                                 "3: 2199025352706 = 1 1 1 inverse (3)\n"
                                 "b (node: 3,index: 1)\n" +
                                 dashes43 +
                                 "\n"
                                 "Finaly:\n"
                                 "Map Nodes number: 4 --> useless: 1\n"
                                 "Global references number: 5\n"
                                 "number of garbage collector calls: 0\n" +
                                 std::string(46, '-') + "\n";
    EXPECT_EQ(text, expected);
}

// Signatures pack global ids into 20 bits: past 2^20 two different nodes
// share a signature, and the unique table must still tell them apart.
TEST(BddCore, NoCollisionPastTwoToTheTwentyNodes)
{
    const int n = 24;
    bddpp_manager m;
    add_vars(m, n);
    std::vector<bdd> v;
    for (int i = 0; i < n; i++)
        v.push_back(m.Bdd_var_by_index(i));
    // A few functions built early, with small ids, checked again at the end.
    std::vector<bdd> early;
    std::vector<std::vector<bool>> early_truth;
    for (int i = 0; i + 2 < 8; i++) {
        early.push_back(m.Bdd_ite(v[i], v[i + 1], m.Bdd_not(v[i + 2])));
        early_truth.push_back(truth(m, early.back(), 8));
    }

    // Filler: batches of fresh nodes over the variables 7 and below, freed after each batch.
    const long target = (1L << 20) + 6;
    auto batch = [&](long limit) {
        std::vector<bdd> held;
        // Each and of two variables creates exactly one node and the limit is checked before each
        // call, so a batch stops exactly at the limit. The pairs use variables 7 and up, so the
        // early functions stay untouched.
        for (int i = 7; i < n && m.Bdd_total_size() < limit; i++)
            for (int j = i + 1; j < n && m.Bdd_total_size() < limit; j++) {
                held.push_back(m.Bdd_and(v[i], v[j]));
                if (m.Bdd_total_size() < limit)
                    held.push_back(m.Bdd_and(v[i], m.Bdd_not(v[j])));
            }
    };
    // Each batch's handles die when the lambda returns and collection frees their nodes, but ids
    // are not reused, so the next id keeps rising until it reaches the target.
    while (m.Bdd_total_size() < target) {
        batch(target);
        m.Bdd_gc();
    }
    ASSERT_EQ(m.Bdd_total_size(), target);

    // F gets global id 2^20 + 6, whose shifted bits overlap the then field.
    const bdd F = m.Bdd_and(v[5], v[6]);
    ASSERT_EQ(F.global_id(), target);
    // x0 ? x2 : F and x0 ? x3 : x4, children (4, 2^20+6) and (5, 6).
    const bdd A = m.Bdd_ite(v[0], v[2], F);
    const bdd B = m.Bdd_ite(v[0], v[3], v[4]);
    EXPECT_EQ(A.node()->get_then_node(), v[2].node());
    EXPECT_EQ(B.node()->get_then_node(), v[3].node());
    // The signatures collide, but the handles stay different and each function keeps its own truth
    // table.
    EXPECT_EQ(A.node()->get_signature(), B.node()->get_signature());
    EXPECT_NE(A, B);
    EXPECT_EQ(truth(m, B, 5), bdd_test::truth_of(5, [](uint64_t x) { return (x & 1) ? (x & 8) : (x & 16); }));
    EXPECT_EQ(truth(m, A, 7),
              bdd_test::truth_of(7, [](uint64_t x) { return (x & 1) ? (x & 4) != 0 : ((x & 32) && (x & 64)); }));

    // Keep going past 2^20 + 1000 with functions whose nodes mix old and new ids.
    std::mt19937 rng(7);
    // Random functions of the first 8 variables, built from minterms, mix new nodes with old ones.
    while (m.Bdd_total_size() < (1L << 20) + 3000) {
        std::vector<bool> table(256);
        for (size_t k = 0; k < table.size(); k++)
            table[k] = rng() & 1;
        const bdd f = bdd_test::from_truth(m, table, 8);
        ASSERT_EQ(truth(m, f, 8), table);
        const bdd g = m.Bdd_or(f, early[rng() % early.size()]);
        ASSERT_EQ(m.Bdd_is_correct(g), 1);
    }
    // The early functions, built long before the ids passed 2^20, keep their truth tables.
    for (size_t i = 0; i < early.size(); i++)
        EXPECT_EQ(truth(m, early[i], 8), early_truth[i]);
}
