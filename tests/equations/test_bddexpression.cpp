// The expression wood: entry of equations, dependencies, dates, loops and
// their breaking by Shannon expansion, lookups and dumps.
#include "Bddexpression.h"
#include "fatal_error_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <regex>
#include <set>
#include <sstream>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A wood over fresh variables named as given, in that order.
struct wood_fixture {
    Bddexpressionwood* wood;
    bddpp_manager* manager;

    // Variables are created through the wood, not the manager, so the wood's arrays grow with
    // them. A variable made on the manager alone is only noticed later, as a test below shows.
    explicit wood_fixture(std::initializer_list<const char*> names)
        : wood(new Bddexpressionwood(new bddpp_manager())), manager(wood->Manager())
    {
        for (const char* name : names)
            wood->New_var_last(name);
    }
    ~wood_fixture() { delete wood; }

    bdd v(const String& name) { return manager->Bdd_var_by_name(name); }
    long index(const String& name) { return manager->Index_var_by_name(name); }
    // A parse error fails the test at the offending text, yet the result is still returned so the
    // test goes on.
    bdd parse(const String& text)
    {
        int error = 0;
        bdd f = manager->Parse_expression(text, &error);
        EXPECT_EQ(error, 0) << text;
        return f;
    }
    // The left member is the variable of the same name, and building the equation with the wood
    // enters it there, as the equation counts in later tests confirm.
    Bddexpression* equation(const String& name, const String& definition)
    {
        return new Bddexpression(name, wood, v(name), parse(definition));
    }
    // Returns null for a variable without equation, such as a free input.
    Bddexpression* of(const String& name) { return wood->exp_by_index(index(name)); }
};

// Object addresses differ from run to run, so dumps are compared with each hexadecimal address
// replaced by a marker.
std::string mask_addresses(const std::string& text)
{
    static const std::regex address("0x[0-9a-f]+");
    return std::regex_replace(text, address, "<adr>");
}

// Gives the indices in the order given, as the list type the sorts return.
std::list<long> indices(wood_fixture& w, std::initializer_list<const char*> names)
{
    std::list<long> result;
    for (const char* name : names)
        result.push_back(w.index(name));
    return result;
}

} // namespace

TEST(Bddexpressionwood, VersionIs25_3)
{
    EXPECT_EQ(Bddexpression_version(), "25.3");
}

TEST(Bddexpressionwood, ArraysAreThePowerOfTwoCoveringTheVariables)
{
    // The length is the smallest power of two at least the variable count, and at least 1: no
    // variable gives 1, 5 give 8, 17 give 32.
    struct Case {
        int vars;
        int length;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {17, 32}};
    for (const Case& c : cases) {
        bddpp_manager* manager = new bddpp_manager();
        for (int i = 0; i < c.vars; i++)
            manager->New_var_last("v" + std::to_string(i));
        Bddexpressionwood wood(manager);
        EXPECT_EQ(wood.Nb_vars(), c.vars);
        EXPECT_EQ(wood.Length(), c.length) << c.vars;
    }
    // Growth through the wood keeps the entries already there.
    wood_fixture w({"a", "b", "x"});
    // Three variables give length 4. Six more make nine, which doubles the arrays to 16 without
    // losing the equation of x or its dependencies.
    w.equation("x", "a and b");
    for (int i = 0; i < 6; i++)
        w.wood->New_var_last("n" + std::to_string(i));
    EXPECT_EQ(w.wood->Nb_vars(), 9);
    EXPECT_EQ(w.wood->Length(), 16);
    EXPECT_EQ(w.of("x")->getName(), "x");
    // 0 and 1 are the indices of a and b.
    EXPECT_EQ(w.wood->Up(w.index("x")), (std::set<long>{0, 1}));
    // A variable added by growth starts at early date 0 with no dependencies.
    EXPECT_EQ(w.wood->Early(w.index("n5")), 0);
    EXPECT_TRUE(w.wood->Up(w.index("n5")).empty());
}

TEST(Bddexpressionwood, DatesFollowTheLongestPathsBothWays)
{
    // Worked dates: early is the longest path from a free variable, so x = a and b is 1 and y = x
    // or c is 2. Late is the longest path to an equation nothing reads, so a reaches y in two
    // steps (late 2), c in one, and y itself is 0.
    wood_fixture w({"a", "b", "c", "x", "y"});
    w.equation("x", "a and b");
    w.equation("y", "x or c");
    struct Case {
        const char* name;
        int early;
        int late;
    } cases[] = {{"a", 0, 2}, {"b", 0, 2}, {"c", 0, 1}, {"x", 1, 1}, {"y", 2, 0}};
    // Dates propagated on entry, then recomputed from scratch: the same.
    for (int pass = 0; pass < 2; pass++) {
        // The first pass reads the dates propagated as the equations were entered; the second
        // reads them after update_nb_level(0) made compute_dates start over.
        for (const Case& c : cases) {
            EXPECT_EQ(w.wood->Early(w.index(c.name)), c.early) << c.name << " pass " << pass;
            EXPECT_EQ(w.wood->Late(w.index(c.name)), c.late) << c.name << " pass " << pass;
        }
        // The level count is the largest date plus one, here 3.
        EXPECT_EQ(w.wood->Nb_level(), 3);
        w.wood->update_nb_level(0);
        EXPECT_EQ(w.wood->compute_dates(), 3);
    }
    EXPECT_EQ(w.wood->Down(w.index("x")), (std::set<long>{w.index("y")}));
    EXPECT_EQ(w.wood->Up(w.index("y")), (std::set<long>{w.index("c"), w.index("x")}));
    // Sorts list only variables that have an equation, so a, b and c are absent.
    EXPECT_EQ(w.wood->earliest_sort(), indices(w, {"x", "y"}));
    EXPECT_EQ(w.wood->latest_sort(), indices(w, {"x", "y"}));
    EXPECT_TRUE(w.wood->loop_detection().empty());
    // compute_dates leaves computed dates alone until the level is reset.
    w.wood->update_nb_level(7);
    // A non-zero level counts as already computed, so compute_dates returns it untouched.
    EXPECT_EQ(w.wood->compute_dates(), 7);
}

TEST(Bddexpressionwood, SortsOrderByDateThenIndex)
{
    // Indices: z before y before x, dates the other way round.
    wood_fixture w({"a", "z", "y", "x", "w"});
    w.equation("x", "a");
    w.equation("w", "a");
    w.equation("y", "not x");
    w.equation("z", "y and w");
    w.wood->update_nb_level(0);
    w.wood->compute_dates();
    // Ties on a date are broken by increasing index. Earliest: x and w at 1 with x first, then y
    // at 2 and z at 3. Latest runs from the largest late date down: x at 2, y then w at 1, z at 0.
    EXPECT_EQ(w.wood->earliest_sort(), indices(w, {"x", "w", "y", "z"}));
    EXPECT_EQ(w.wood->latest_sort(), indices(w, {"x", "y", "w", "z"}));
}

TEST(Bddexpressionwood, ASecondEquationReplacesTheFirst)
{
    wood_fixture w({"a", "c", "x", "y"});
    w.equation("x", "a");
    w.equation("y", "x or c");
    ASSERT_EQ(w.wood->Early(w.index("y")), 2);
    // The second equation for y replaces the first: the count stays 2 and y now reads only a. x
    // and c lose y as a reader, and y's early date drops from 2 to 1.
    Bddexpression* second = w.equation("y", "a");
    EXPECT_EQ(w.of("y"), second);
    EXPECT_EQ(w.wood->exp_number(), 2);
    EXPECT_EQ(w.wood->Up(w.index("y")), (std::set<long>{w.index("a")}));
    EXPECT_TRUE(w.wood->Down(w.index("x")).empty());
    EXPECT_TRUE(w.wood->Down(w.index("c")).empty());
    EXPECT_EQ(w.wood->Down(w.index("a")), (std::set<long>{w.index("x"), w.index("y")}));
    EXPECT_EQ(w.wood->Early(w.index("y")), 1);
    // Entering the same equation again changes nothing.
    EXPECT_EQ(w.wood->learn_expression(second), w.index("y"));
}

TEST(Bddexpressionwood, SetBddExpRebuildsTheDependencies)
{
    wood_fixture w({"a", "b", "x", "y"});
    w.equation("x", "a");
    w.equation("y", "x");
    // setBddExp swaps the definition and rebuilds both dependency sets, so x loses y as a reader
    // and b gains it.
    w.of("y")->setBddExp(w.parse("b"), 0, 0);
    EXPECT_EQ(w.wood->Up(w.index("y")), (std::set<long>{w.index("b")}));
    EXPECT_TRUE(w.wood->Down(w.index("x")).empty());
    EXPECT_EQ(w.wood->Down(w.index("b")), (std::set<long>{w.index("y")}));
    w.wood->update_nb_level(0);
    w.wood->compute_dates();
    EXPECT_EQ(w.wood->Early(w.index("y")), 1);

    // Dates that differ from the requested ones are reported.
    w.wood->update_nb_level(0);
    CaptureStderr();
    // Right after a level reset the computed dates read 0, so requesting 2 and 1 gives one warning
    // for each date.
    w.of("y")->setBddExp(w.parse("x"), 2, 1);
    EXPECT_EQ(GetCapturedStderr(),
              "Warning: requested early date (2) is not corresponding with computed early date (0) !\n"
              "Warning: requested late date (1) is not corresponding with computed late date (0) !\n");
}

// A loop drives dates past the variable count. With five variables, each looping equation has an
// early or late date above 5, and the level count exceeds Nb_vars. In the input case, c only feeds
// the loop and z stands apart, so neither is listed.
TEST(Bddexpressionwood, LoopsShowAsDatesAboveTheVariableCount)
{
    struct Case {
        const char* title;
        std::vector<std::pair<const char*, const char*>> equations;
        std::vector<const char*> looping;
    } cases[] = {
        {"two equations", {{"x", "y"}, {"y", "x"}}, {"x", "y"}},
        {"self loop", {{"x", "x and a"}}, {"x"}},
        {"loop through an input", {{"x", "y and c"}, {"y", "x or c"}, {"z", "a"}}, {"x", "y"}},
        {"chain", {{"x", "a"}, {"y", "x"}, {"z", "y and x"}}, {}},
    };
    for (const Case& c : cases) {
        wood_fixture w({"a", "c", "x", "y", "z"});
        for (const auto& e : c.equations)
            w.equation(e.first, e.second);
        w.wood->update_nb_level(0);
        w.wood->compute_dates();
        std::list<long> expected;
        for (const char* name : c.looping) {
            expected.push_back(w.index(name));
            EXPECT_TRUE(w.wood->Early(w.index(name)) > 5 || w.wood->Late(w.index(name)) > 5) << c.title;
        }
        EXPECT_EQ(w.wood->loop_detection(), expected) << c.title;
        EXPECT_EQ(w.wood->Nb_level() > w.wood->Nb_vars(), !c.looping.empty()) << c.title;
    }
}

TEST(Bddexpressionwood, LoopBreakingExpandsOnAnInput)
{
    wood_fixture w({"c", "x", "y"});
    w.equation("x", "y and c");
    w.equation("y", "x or c");
    int ok = -1;
    CaptureStderr();
    // Every loop equation is expanded on c, creating copies at indices 3 to 6 in the order of the
    // stderr lines. Worked: x = y and c gives x_c = y_c and x_notc = 0, while y = x or c gives y_c
    // = 1 and y_notc = x_notc. Each copy chain ends in a constant, so the cycle is gone.
    const std::set<long> created = w.wood->loop_breaking({w.index("c")}, ok);
    EXPECT_EQ(GetCapturedStderr(), "avec x_c\navec x_notc\navec y_c\navec y_notc\n");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(created, (std::set<long>{3, 4, 5, 6}));
    const char* names[] = {"x_c", "x_notc", "y_c", "y_notc"};
    for (long i = 3; i <= 6; i++)
        EXPECT_EQ(w.manager->Name_var_by_index(i), names[i - 3]);

    struct Case {
        const char* name;
        bdd definition;
    } cases[] = {
        {"x", w.manager->Bdd_ite(w.v("c"), w.v("x_c"), w.v("x_notc"))},
        {"y", w.manager->Bdd_ite(w.v("c"), w.v("y_c"), w.v("y_notc"))},
        {"x_c", w.v("y_c")},
        {"x_notc", w.manager->Bdd_zero()},
        {"y_c", w.manager->Bdd_one()},
        {"y_notc", w.v("x_notc")},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(w.of(c.name)->getBddExp() == c.definition) << c.name;
    EXPECT_TRUE(w.wood->loop_detection().empty());
    EXPECT_LE(w.wood->Nb_level(), w.wood->Nb_vars());
    // The constant copies come first, the rewritten loop equations last.
    EXPECT_EQ(w.wood->earliest_sort(), (std::list<long>{4, 5, 3, 6, 1, 2}));
}

TEST(Bddexpressionwood, LoopBreakingFailsWithoutAUsableCut)
{
    // Each case must fail with ok 0 and create no variable: no cut, a cut the loop never reads, or
    // a cut defined inside the loop.
    struct Case {
        const char* title;
        std::set<long> cuts;
    } cases[] = {{"no cut", {}}, {"a cut the loop does not read", {0}}, {"a cut defined by a loop equation", {2}}};
    for (const Case& c : cases) {
        wood_fixture w({"a", "c", "x", "y"});
        w.equation("x", "y and c");
        w.equation("y", "x or c");
        int ok = -1;
        EXPECT_TRUE(w.wood->loop_breaking(c.cuts, ok).empty()) << c.title;
        EXPECT_EQ(ok, 0) << c.title;
        EXPECT_EQ(w.manager->Nb_vars(), 4) << c.title;
    }
}

TEST(Bddexpressionwood, LoopBreakingWithoutLoopChangesNothing)
{
    wood_fixture w({"a", "x"});
    w.equation("x", "a");
    int ok = -1;
    // With no loop nothing is expanded and ok is 1, even though x reads the cut a.
    EXPECT_TRUE(w.wood->loop_breaking({0}, ok).empty());
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(w.manager->Nb_vars(), 2);
}

TEST(Bddexpression, ShannonExpandSplitsTheDefinition)
{
    wood_fixture w({"a", "b", "x"});
    w.equation("x", "a and b or not a and not b");
    long t = 0, e = 0;
    CaptureStderr();
    // Worked split on a: with a = 1 the definition reduces to b, and with a = 0 to not b. The
    // copies take the next indices, 3 and 4, returned in t and e. x becomes ite(a, x_a, x_nota),
    // so b is no longer read directly.
    w.of("x")->Shannon_expand(w.index("a"), t, e);
    GetCapturedStderr();
    EXPECT_EQ(t, 3);
    EXPECT_EQ(e, 4);
    EXPECT_EQ(w.manager->Name_var_by_index(3), "x_a");
    EXPECT_EQ(w.manager->Name_var_by_index(4), "x_nota");
    EXPECT_TRUE(w.of("x_a")->getBddExp() == w.v("b"));
    EXPECT_TRUE(w.of("x_nota")->getBddExp() == w.manager->Bdd_not(w.v("b")));
    EXPECT_TRUE(w.of("x")->getBddExp() == w.manager->Bdd_ite(w.v("a"), w.v("x_a"), w.v("x_nota")));
    EXPECT_EQ(w.wood->Up(w.index("x")), (std::set<long>{0, 3, 4}));

    // 5 is one past the last index once the copies exist. An out-of-range cut sets both results to
    // -3 and creates nothing.
    for (long bad : {-1L, 5L, 100L}) {
        w.of("x")->Shannon_expand(bad, t, e);
        EXPECT_EQ(t, -3);
        EXPECT_EQ(e, -3);
    }
    EXPECT_EQ(w.manager->Nb_vars(), 5);
}

TEST(Bddexpressionwood, LookupsAndTheirMessages)
{
    wood_fixture w({"a", "x", "y", "last"});
    w.equation("x", "a");
    w.equation("last", "x");
    w.equation("y", "a");
    EXPECT_EQ(w.wood->exp_by_name("last"), w.of("last"));
    EXPECT_EQ(w.wood->exp_by_name("x"), w.of("x"));
    EXPECT_EQ(w.wood->exp_number(), 3);
    // exp numbers the equations by increasing variable index, not entry order: last, entered
    // second, has the highest index and is exp(2).
    EXPECT_EQ(w.wood->exp(0), w.of("x"));
    EXPECT_EQ(w.wood->exp(2), w.of("last"));
    // a is a free variable, so it has no equation.
    EXPECT_EQ(w.wood->exp_by_index(0), nullptr);

    struct Case {
        std::function<Bddexpression*()> lookup;
        const char* message;
    } cases[] = {
        {[&] { return w.wood->exp_by_name("a"); }, "ERROR in Bddexpressionwood::exp_by_name : `a' not found!\n"},
        {[&] { return w.wood->exp(3); }, "ERROR in Bddexpressionwood::exp(): 3 bad number ...\npossible: {1,2,3}\n"},
        {[&] { return w.wood->exp(-1); }, "ERROR in Bddexpressionwood::exp(): -1 bad number ...\npossible: {1,2,3}\n"},
        {[&] { return w.wood->exp_by_index(4); }, "ERROR in Bddexpressionwood::exp_by_index : id `4' not found!\n"},
        {[&] { return w.wood->exp_by_index(-2); }, "ERROR in Bddexpressionwood::exp_by_index : id `-2' not found!\n"},
    };
    // Each failing lookup returns null and writes exactly its message to stderr.
    for (const Case& c : cases) {
        CaptureStderr();
        EXPECT_EQ(c.lookup(), nullptr) << c.message;
        EXPECT_EQ(GetCapturedStderr(), c.message);
    }
}

TEST(Bddexpressionwood, RefusedEquationsLeaveTheWoodUnchanged)
{
    wood_fixture w({"a", "x"});
    CaptureStderr();
    // A null expression is refused with -1.
    EXPECT_EQ(w.wood->learn_expression(nullptr), -1);
    EXPECT_EQ(GetCapturedStderr(), "INTERNAL ERROR in Bddexpressionwood::learn_expression():\nno expression !!!\n\n");

    CaptureStderr();
    // A left member that is not a single variable is refused, so the wood stays empty; the test
    // deletes the refused equation itself.
    Bddexpression* constant = new Bddexpression("k", w.wood, w.manager->Bdd_one(), w.v("a"));
    EXPECT_EQ(GetCapturedStderr(),
              "INTERNAL ERROR in Bddexpressionwood::learn_expression():\nno left member in expression\n\n");
    EXPECT_EQ(w.wood->exp_number(), 0);
    EXPECT_TRUE(w.wood->Down(0).empty());
    delete constant;
}

TEST(Bddexpression, WithoutWood)
{
    // Without a wood the equation counts as abstract and has no dependencies, and each setter only
    // reports the missing wood.
    Bddexpression free_equation("f", nullptr, bdd(), bdd());
    EXPECT_EQ(free_equation.isAbstract(), 1);
    EXPECT_TRUE(free_equation.set_of_var_dependances().empty());
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { free_equation.setBddExp(bdd()); }, "In Bddexpression::setBddExp(): \n   no wood defined! Aborted  ...\n"},
        {[&] { free_equation.setEarlyDate(1); }, "Error in Bddexpression::setEarlyDate(): wood not defined!\n"},
        {[&] { free_equation.setLateDate(1); }, "Error in Bddexpression::setLateDate(): wood not defined!\n"},
    };
    for (const Case& c : cases) {
        CaptureStderr();
        c.call();
        EXPECT_EQ(GetCapturedStderr(), c.message);
    }
    std::ostringstream out;
    out << free_equation;
    EXPECT_EQ(mask_addresses(out.str()), "(<adr>) <f> [type:0]- = ()");
}

TEST(Bddexpression, ForeignManagerEndsTheRun)
{
    // Mixing a variable from another manager into an equation is fatal.
    kelm_test::expect_fatal([&] {
            wood_fixture w({"a", "x"});
            bddpp_manager other;
            bdd foreign = other.New_var_last("a");
            new Bddexpression(w.wood, w.v("x"), foreign);
        }, "ERROR in Bddexpression constructor 8 : managers are not corresponding!");
}

TEST(Bddexpressionwood, VariableAddedBehindTheWoodsBackIsAFreeVariable)
{
    // A translation by name appends a missing variable straight to the
    // manager; an equation that then reads it must keep the run going.
    wood_fixture w({"a", "x"});
    w.equation("x", "a");
    // Added straight to the manager, so the wood still counts 2 variables.
    bdd extra = w.manager->New_var_last("a_pre_");
    ASSERT_EQ(w.wood->Nb_vars(), 2);
    const bdd definition = w.manager->Bdd_and(w.v("a"), extra);
    // Reading the new variable makes the wood catch up to 3 and treat it as a free variable read
    // by x.
    w.of("x")->setBddExp(definition, 0, 0);
    EXPECT_EQ(w.wood->Nb_vars(), 3);
    EXPECT_EQ(w.wood->Up(w.index("x")), (std::set<long>{0, 2}));
    EXPECT_EQ(w.wood->Down(2), (std::set<long>{w.index("x")}));
    w.wood->update_nb_level(0);
    w.wood->compute_dates();
    EXPECT_EQ(w.wood->Early(w.index("x")), 1);
    EXPECT_TRUE(w.wood->loop_detection().empty());
}

TEST(Bddexpressionwood, DumpsListEveryIndex)
{
    wood_fixture w({"a", "b", "x"});
    w.equation("x", "a and b");
    std::ostringstream out;
    out << *w.wood;
    // Three variables give arrays of length 4. The free a and b show '-' as definition, and x
    // shows early 1 and late 0.
    EXPECT_EQ(mask_addresses(out.str()),
              "wood Bddexpression statistics:\n"
              "  - adress: <adr>\n"
              "  - bbd variables number of the bdd manager: 3\n"
              "  - variables number used : 3\n"
              "  - arrays's length  : 4\n"
              "  - expression ids set {2}\n"
              "  - nb levels 2\n"
              "      level: 0\n"
              "        early date: \n"
              "        late date: 2 \n"
              "      level: 1\n"
              "        early date: 2 \n"
              "        late date: \n"
              "      level: 2\n"
              "        early date: \n"
              "        late date: \n"
              "\n"
              "   earliest date sorting:\n"
              "2 \n"
              "\n"
              "   latest date sorting:\n"
              "2 \n"
              "\n"
              "Equations list:\n"
              "0: a = -  dates (0,1) from vars {}  to vars {2}\n"
              "1: b = -  dates (0,1) from vars {}  to vars {2}\n"
              "2: (<adr>) <x> [type:0]x = a * b  weight: 1 usertype: 0 dates (1,0) from vars {0,1}  to vars {}\n"
              "\n"
              "with level= 2 and 3 BDD variables\n");

    // A variable created behind the wood's back shows until the wood catches up.
    w.manager->New_var_last("extra");
    std::ostringstream stat;
    // stat compares the manager's count with the wood's and prints an internal error line when
    // they differ.
    w.wood->stat(stat);
    EXPECT_NE(stat.str().find("  - bbd variables number of the bdd manager: 4\n"
                              "  - variables number used : 3\n"
                              "INTERNAL ERROR: bdd variables number doesn't corresponding !!!\n"),
              std::string::npos);
}
