/*
 * Checks the String helpers against fixed cases that include empty strings and out-of-range
 * positions. The helpers cover number parsing, searching and counting, character classes and
 * slicing. They also cover character substitution, copying into a char array and cutting the next
 * token off a text.
 */
#include "Stringpp.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Stringpp, StoiAccumulatesEveryByte)
{
    struct Case {
        String text;
        int value;
    } cases[] = {{"", 0}, {"-", 0}, {"12", 12}, {"-7", -7}, {"1a", 59}, {"007", 7}, {"0", 0}, {"-0", 0}};
    // Stoi does not stop at a non-digit and folds every byte in as a digit: "1a" gives 10 * 1 +
    // ('a' - '0') = 10 + 49 = 59.
    for (const Case& c : cases)
        EXPECT_EQ(Stoi(c.text), c.value) << c.text;
}

TEST(Stringpp, Checkuint)
{
    EXPECT_EQ(checkuint(""), 0);
    EXPECT_EQ(checkuint("12a"), 0);
    EXPECT_EQ(checkuint("-1"), 0);
    EXPECT_EQ(checkuint("0"), 1);
    // Leading zeros are accepted; only a sign, a letter or an empty text is refused.
    EXPECT_EQ(checkuint("0123456789"), 1);
}

TEST(Stringpp, SearchAndCount)
{
    EXPECT_EQ(find("a.gt.gt", ".gt"), 1);
    EXPECT_EQ(find("chart", ".gt"), -1);
    EXPECT_EQ(find("", ""), 0);
    EXPECT_EQ(contains("door.gt", ".gt"), 1);
    EXPECT_EQ(contains("door", ".gt"), 0);
    EXPECT_EQ(char_occurences("(a(b))", '('), 2);
    EXPECT_EQ(char_occurences("", '('), 0);
}

TEST(Stringpp, EstLc)
{
    for (char c : String("azAZ09_.,@"))
        EXPECT_EQ(est_lc(c), 1) << c;
    for (char c : String(" -+()[]!~<>/\"\t:;"))
        EXPECT_EQ(est_lc(c), 0) << c;
    EXPECT_EQ(est_lc(static_cast<char>(0xe9)), 0);
}

TEST(Stringpp, Unslong2S)
{
    EXPECT_EQ(unslong2S(0), "0");
    EXPECT_EQ(unslong2S(42), "42");
    EXPECT_EQ(unslong2S(ULONG_MAX), std::to_string(ULONG_MAX));
}

TEST(Stringpp, SlicesStayWithinBounds)
{
    struct Case {
        String got;
        String expected;
    } cases[] = {
        {my_before("chart.gt", 5), "chart"}, {my_before("anything", 0), ""}, {my_before("ab", 9), "ab"},
        {my_before("ab", -3), ""},          {my_after("chart.gt", 5), ".gt"}, {my_after("ab", 2), ""},
        {my_after("ab", 7), ""},            {my_after("ab", 0), "ab"},        {my_at("abcdef", 1, 3), "bc"},
        {my_at("abcdef", 4, 99), "ef"},     {my_at("abcdef", 6, 8), ""},      {my_at("abcdef", 3, 3), ""},
        {my_at("abcdef", 3, 1), ""},
    };
    // The end position is exclusive and clipped to the length, so my_at("abcdef", 4, 99) is "ef",
    // and an end not above the start gives "".
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Stringpp, SubstituteChar)
{
    EXPECT_EQ(substitute_char("\"a\"", '"', ""), "a");
    EXPECT_EQ(substitute_char("a b c", ' ', "__"), "a__b__c");
    EXPECT_EQ(substitute_char("", 'x', "y"), "");
}

TEST(Stringpp, Stoa)
{
    // Stoa returns a new[] array, even for the empty string, which the caller frees with delete[].
    char* a = Stoa("ab");
    EXPECT_STREQ(a, "ab");
    delete[] a;
    a = Stoa("");
    EXPECT_STREQ(a, "");
    delete[] a;
}

TEST(Stringpp, NextStringtoken)
{
    struct Case {
        String text;
        String token;
        String rest;
    } cases[] = {
        {"", "", ""},
        {"  ab_1.x+c", "ab_1.x", "+c"},
        {"-2.5a", "-2.5", "a"},
        {"-x", "-", "x"},
        {"(", "(", ""},
        {"   ", " ", ""},
        {"a and b", "a", " and b"},
        {"(a|b)&!c", "(", "a|b)&!c"},
        {"a.b or c", "a.b", " or c"},
        {"x@y,z!", "x@y,z", "!"},
        {"- 1", "-", " 1"},
    };
    for (const Case& c : cases) {
        // rest starts as garbage to show that next_Stringtoken overwrites it even for the empty
        // text.
        String rest = "garbage";
        // Leading blanks are skipped, yet an all-blank text gives one blank; a minus stays in the
        // token only when digits follow, so "-2.5a" gives "-2.5" while "-x" and "- 1" give "-".
        EXPECT_EQ(next_Stringtoken(c.text, ' ', rest), c.token) << '"' << c.text << '"';
        EXPECT_EQ(rest, c.rest) << '"' << c.text << '"';
    }
}
