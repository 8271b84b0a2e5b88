/*
 * Tests the parser that turns an expression text into a BDD over a manager's named variables. The
 * checks cover accepted and refused texts with their result, priority, error code and exact stderr
 * text, the nesting limit, unknown names, the scanner's token codes, the parser object with its
 * global current-parser pointer, and the unread tail of a text. Most tests go through parse(),
 * which presets priority and error to 99 and collects through stderr_of what the call prints.
 */
#include "bdd_test_util.h"
#include "parse_exp_bdd.h"

#include <gtest/gtest.h>

using bdd_test::stderr_of;

namespace {

// Declares three variables, a, b and c, in that order, with shorthands for and, or and not so that
// the expected BDDs read like the texts.
struct expressions {
    bddpp_manager m;
    bdd a, b, c;
    expressions()
    {
        a = m.New_var_last("a");
        b = m.New_var_last("b");
        c = m.New_var_last("c");
    }
    bdd And(const bdd& f, const bdd& g) { return m.Bdd_and(f, g); }
    bdd Or(const bdd& f, const bdd& g) { return m.Bdd_or(f, g); }
    bdd Not(const bdd& f) { return m.Bdd_not(f); }
};

struct outcome {
    bdd f;
    int prio;
    int error;
    std::string messages;
};

// The 99 presets let a test tell a written value from an untouched one. RefusedTexts expects
// priority 0 and a definite error code, so Parse_expression writes both even when it fails.
outcome parse(bddpp_manager& m, const std::string& text)
{
    outcome o;
    o.prio = 99;
    o.error = 99;
    o.messages = stderr_of([&] { o.f = m.Parse_expression(text, &o.prio, &o.error); });
    return o;
}

} // namespace

TEST(ParseExpBdd, AcceptedTexts)
{
    expressions e;
    auto& m = e.m;
    const bdd a_or_b = e.Or(e.a, e.b);
    // Every accepted case also expects error 0, no message and no unknown name. The xor cases show
    // that xor and or group from the left at one level ("a or b xor c" is (a or b) xor c), while
    // and binds tighter than both.
    struct Case {
        const char* text;
        bdd expected;
        int prio;
    } cases[] = {
        {"a", e.a, 0},
        {"a and b", e.And(e.a, e.b), 0},
        {"a AND NOT b", e.And(e.a, e.Not(e.b)), 0},
        {"a & ~b", e.And(e.a, e.Not(e.b)), 0},
        {"a . ! b", e.And(e.a, e.Not(e.b)), 0},
        {"[a or b] and c", e.And(a_or_b, e.c), 0},
        {"(a|b)&!c", e.And(a_or_b, e.Not(e.c)), 0},
        {"a + b", a_or_b, 0},
        {"a OR b", a_or_b, 0},
        {"a xor b", m.Bdd_xor(e.a, e.b), 0},
        {"a XNOR b", m.Bdd_xnor(e.a, e.b), 0},
        {"a or b and c", e.Or(e.a, e.And(e.b, e.c)), 0},
        {"a xor b or c", e.Or(m.Bdd_xor(e.a, e.b), e.c), 0},
        {"a or b xor c", m.Bdd_xor(a_or_b, e.c), 0},
        {"not a and b", e.And(e.Not(e.a), e.b), 0},
        {"not not a", e.a, 0},
        {"a and not (b or c)", e.And(e.a, e.Not(e.Or(e.b, e.c))), 0},
        {"1 + 0", m.Bdd_one(), 0},
        {"0", m.Bdd_zero(), 0},
        {"a and 1", e.a, 0},
        {"  a   and b ", e.And(e.a, e.b), 0},
        // The parse stops after a whole expression.
        {"a b", e.a, 0},
        {"a or b c", a_or_b, 0},
        {"a ] or b", e.a, 0},
        // Priorities.
        {"< 3 > a and b", e.And(e.a, e.b), 3},
        {"<12>a", e.a, 12},
        {"< other > a", e.a, -1},
        {"< default > a", e.a, -1},
        {"< 1 > a", e.a, 1},
    };
    // The manager is shared by all the cases, so each expected BDD is built in the same manager as
    // the parse result and can be compared with ==.
    for (const Case& k : cases) {
        const outcome o = parse(m, k.text);
        EXPECT_EQ(o.f, k.expected) << k.text;
        EXPECT_EQ(o.prio, k.prio) << k.text;
        EXPECT_EQ(o.error, 0) << k.text;
        EXPECT_EQ(o.messages, "") << k.text;
        EXPECT_TRUE(m.Parse_unknown_names().empty()) << k.text;
    }
}

// Every refused text yields the zero BDD and priority 0. The empty text is the one case that still
// reports error 0 and prints nothing. '/' and mismatched brackets get a one-line message with a
// reason. Other failures print "syntax error" before the PARSING ERROR line, and a bad priority
// (0, a word other than other/default, a negative number) prints its own line first.
TEST(ParseExpBdd, RefusedTexts)
{
    expressions e;
    struct Case {
        const char* text;
        int error;
        const char* messages;
    } cases[] = {
        {"", 0, ""},
        {"a/b", 1, "PARSING ERROR about expression: \"a/b\": / char detection!\n"},
        {"(a", 1, "PARSING ERROR about expression: \"(a\": bad parenthesing!\n"},
        {"(a or b] and c", 1, "PARSING ERROR about expression: \"(a or b] and c\": bad parenthesing!\n"},
        {"[a", 1, "syntax error\nPARSING ERROR about expression: \"[a\"\n"},
        {"   ", 1, "syntax error\nPARSING ERROR about expression: \"   \"\n"},
        {"a and ", 1, "syntax error\nPARSING ERROR about expression: \"a and \"\n"},
        {"or a", 1, "syntax error\nPARSING ERROR about expression: \"or a\"\n"},
        {"a and and b", 1, "syntax error\nPARSING ERROR about expression: \"a and and b\"\n"},
        {"< 3 >", 1, "syntax error\nPARSING ERROR about expression: \"< 3 >\"\n"},
        {"< 0 > a", 1,
         "parsing error in expression: \"0\" is not a correct priority value ...\n"
         "PARSING ERROR about expression: \"< 0 > a\"\n"},
        {"< x > a", 1,
         "parsing error in expression: name \"x\" is not a correct priority value ...\n"
         "PARSING ERROR about expression: \"< x > a\"\n"},
        {"< -2 > a", 1,
         "parsing error in expression: name \"-2\" is not a correct priority value ...\n"
         "PARSING ERROR about expression: \"< -2 > a\"\n"},
    };
    for (const Case& k : cases) {
        const outcome o = parse(e.m, k.text);
        EXPECT_EQ(o.f, e.m.Bdd_zero()) << k.text;
        EXPECT_EQ(o.prio, 0) << k.text;
        EXPECT_EQ(o.error, k.error) << k.text;
        EXPECT_EQ(o.messages, k.messages) << k.text;
    }
}

// The nesting depth of brackets is bounded somewhere between 4000 and 10001 levels. Going past it
// gives error 2, the zero BDD and a "memory exhausted" message.
TEST(ParseExpBdd, ParserStackLimit)
{
    expressions e;
    const int deep = 4000;
    const outcome ok = parse(e.m, std::string(deep, '(') + "a" + std::string(deep, ')'));
    EXPECT_EQ(ok.f, e.a);
    EXPECT_EQ(ok.error, 0);
    const int too_deep = 10001;
    const std::string text = std::string(too_deep, '(') + "a" + std::string(too_deep, ')');
    const outcome o = parse(e.m, text);
    EXPECT_EQ(o.error, 2);
    EXPECT_EQ(o.f, e.m.Bdd_zero());
    EXPECT_EQ(o.messages, "memory exhausted\nPARSING ERROR about expression: \"" + text + "\"\n");
    // Left recursion keeps long flat expressions shallow.
    std::string flat = "a";
    // 5000 alternating operators make a 10001-token flat text that must still parse with error 0.
    for (int i = 0; i < 5000; i++)
        flat += i % 2 ? " or b" : " and c";
    EXPECT_EQ(parse(e.m, flat).error, 0);
}

// Names the manager does not know read as the zero BDD without any error. So "a and q or not r
// ..." reduces to (a and 0) or not 0 ..., which is one.
TEST(ParseExpBdd, UnknownNamesReadAsZeroAndAreListed)
{
    expressions e;
    auto& m = e.m;
    outcome o = parse(m, "a and q or not r or q or a.b");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.messages, "");
    EXPECT_EQ(o.f, m.Bdd_one()); // a and 0 or not 0 ...
    // The list keeps first appearances only, so the repeated q is listed once. "a.b" is a single
    // name, since the scanner keeps dots inside words.
    EXPECT_EQ(m.Parse_unknown_names(), (std::vector<String>{"q", "r", "a.b"}));
    o = parse(m, "a or b");
    // Each parse starts a fresh list, so a text with only known names leaves it empty.
    EXPECT_TRUE(m.Parse_unknown_names().empty());
    // Priority words are no variable names.
    o = parse(m, "< other > zz");
    EXPECT_EQ(o.prio, -1);
    EXPECT_EQ(m.Parse_unknown_names(), (std::vector<String>{"zz"}));
}

// This overload has no priority output, so a "<...>" prefix is refused with its own message, error
// 1 and the zero BDD.
TEST(ParseExpBdd, WithoutPriority)
{
    expressions e;
    auto& m = e.m;
    int error = 99;
    bdd f;
    EXPECT_EQ(stderr_of([&] { f = m.Parse_expression("a and b", &error); }), "");
    EXPECT_EQ(f, e.And(e.a, e.b));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(stderr_of([&] { f = m.Parse_expression("< 2 > a", &error); }),
              "PARSING ERROR about expression: \"< 2 > a\": unknown symbols '<' and '>' \n");
    EXPECT_EQ(f, m.Bdd_zero());
    EXPECT_EQ(error, 1);
    EXPECT_EQ(stderr_of([&] { f = m.Parse_expression("a/", &error); }),
              "PARSING ERROR about expression: \"a/\": / char detection!\n");
    EXPECT_EQ(error, 1);
}

// Each single text is pinned to the code exp_bddlex returns and to the token it leaves in p.token.
// Keywords match only in all-lower or all-upper case: "Or" gets the same code as names like x_1.y.
// Digits other than a lone 0 or 1, a dash and a tab also come back as that code, while empty or
// blank input gives 0 with an empty token.
TEST(ParseExpBdd, ScannerTokens)
{
    bddpp_manager m;
    class_exp_bdd_parser p(&m);
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"or", 258},   {"OR", 258},  {"+", 258},   {"|", 258},   {"and", 259},  {"AND", 259},   {".", 259},
        {"&", 259},    {"xor", 260}, {"XOR", 260}, {"xnor", 261}, {"XNOR", 261}, {"not", 264},  {"NOT", 264},
        {"!", 264},    {"~", 264},   {"(", 265},   {"[", 265},   {")", 266},    {"]", 266},     {"<", 267},
        {">", 268},    {"0", 270},   {"1", 271},   {"Or", 269},  {"x_1.y", 269}, {"-", 269},    {"-1.5", 269},
        {"10", 269},   {"\t", 269},  {"", 0},      {"   ", 0},
    };
    for (const Case& k : cases) {
        // exp_bddlex reads from the input of exp_bdd_current_parser, which constructing p made
        // point at p.
        p.input = k.text;
        int value = -1;
        EXPECT_EQ(exp_bddlex(&value), k.code) << k.text;
        EXPECT_EQ(p.token, std::string(k.code == 0 ? "" : k.text)) << k.text;
    }
    // Words need spaces between them, symbols do not.
    p.input = "  (a|b)&!c_d.e  ";
    std::vector<int> codes;
    std::vector<std::string> tokens;
    int value = 0;
    // The scanner is called until it returns 0, the end of the input. The expected codes show that
    // symbols split words with no spaces around them, while '.' and '_' stay inside the word
    // c_d.e.
    for (int code = exp_bddlex(&value); code != 0; code = exp_bddlex(&value)) {
        codes.push_back(code);
        tokens.push_back(p.token);
    }
    EXPECT_EQ(codes, (std::vector<int>{265, 269, 258, 269, 266, 259, 264, 269}));
    EXPECT_EQ(tokens, (std::vector<std::string>{"(", "a", "|", "b", ")", "&", "!", "c_d.e"}));
}

// Constructing a parser makes it current. Its result is bdd() until a parse succeeds, and a failed
// parse resets the result to bdd(). A failed parse prints only "syntax error", without the PARSING
// ERROR line that Parse_expression adds.
TEST(ParseExpBdd, ParserObject)
{
    expressions e;
    class_exp_bdd_parser p(&e.m);
    EXPECT_EQ(exp_bdd_current_parser, &p);
    EXPECT_EQ(p.bddexpression(), bdd());
    EXPECT_EQ(p.parse("<7> a or c"), 0);
    EXPECT_EQ(p.prio(), 7);
    EXPECT_EQ(p.bddexpression(), e.Or(e.a, e.c));
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(p.parse("a or"), 1); }), "syntax error\n");
    EXPECT_EQ(p.bddexpression(), bdd());
    {
        class_exp_bdd_parser q(&e.m);
        EXPECT_EQ(exp_bdd_current_parser, &q);
    }
    // Destroying q leaves no current parser at all; the pointer does not go back to p.
    EXPECT_EQ(exp_bdd_current_parser, nullptr);
}

// Parse_ignored_text returns the text from the token where the parse stopped, trailing spaces
// included ("a b  " gives "b  "). It prints nothing, and a text that fails to parse gives "".
TEST(ParseExpBdd, IgnoredEndOfTheText)
{
    struct Case {
        const char* text;
        const char* ignored;
    } cases[] = {
        {"a", ""},
        {"  a   and b ", ""},
        {"a b", "b"},
        {"a * b", "* b"},
        {"a or b c", "c"},
        {"a ] or b", "] or b"},
        {"(a) (b)", "(b)"},
        {"a b  ", "b  "},
        {"< 3 > a b", "b"},
        {"a=1", "=1"},
        {"not a -1", "-1"},
        // Texts that do not parse ignore nothing and say nothing.
        {"", ""},
        {"a and", ""},
        {"a/b c", ""},
        {"(a b", ""},
        {"< 0 > a b", ""},
        {"< x > a b", ""},
    };
    for (const Case& k : cases) {
        String ignored = "?";
        EXPECT_EQ(stderr_of([&] { ignored = Parse_ignored_text(k.text); }), "") << k.text;
        EXPECT_EQ(ignored, k.ignored) << k.text;
    }
    EXPECT_EQ(exp_bdd_current_parser, nullptr);
    // The silence belongs to that one parse.
    expressions e;
    // The same failing text still prints through Parse_expression, so Parse_ignored_text's silence
    // does not carry over to later parses.
    EXPECT_EQ(parse(e.m, "a and").messages, "syntax error\nPARSING ERROR about expression: \"a and\"\n");
    class_exp_bdd_parser p(&e.m);
    EXPECT_EQ(p.parse("a or b c"), 0);
    EXPECT_EQ(p.ignored_text(), "c");
    EXPECT_EQ(p.bddexpression(), e.Or(e.a, e.b));
    // ignored_text is reset by each parse rather than kept from the previous one.
    EXPECT_EQ(p.parse("a or b"), 0);
    EXPECT_EQ(p.ignored_text(), "");
}
