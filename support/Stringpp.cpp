/*
 * Byte-string helpers built on std::string: conversion to a heap-allocated C string and to int,
 * character tests, searches, clipped slicing, byte substitution and a tokenizer. Each function
 * works only on its arguments and keeps no state between calls.
 */
#include "Stringpp.h"

#include <cstring>

char* Stoa(const String& s)
{
    char* a = new char[s.size() + 1];
    std::memcpy(a, s.data(), s.size());
    a[s.size()] = 0;
    return a;
}

int Stoi(const String& s)
{
    if (s.empty())
        return 0;
    // Only one leading '-' counts as a sign. "-" alone gives 0, and "-12" accumulates 12, then
    // returns 0u - 12 converted back to int, which is -12.
    size_t start = (s[0] == '-') ? 1 : 0;
    // Accumulate in unsigned arithmetic: long texts wrap instead of overflowing.
    unsigned int value = 0;
    for (size_t i = start; i < s.size(); ++i)
        value = value * 10u + (static_cast<unsigned char>(s[i]) - 48u);
    int v = static_cast<int>(value);
    return start ? static_cast<int>(0u - value) : v;
}

int checkuint(const String& s)
{
    if (s.empty())
        return 0;
    for (char c : s)
        if (c < '0' || c > '9')
            return 0;
    return 1;
}

int contains(const String& s, const String& t)
{
    return s.find(t) != String::npos ? 1 : 0;
}

int find(const String& s, const String& t)
{
    size_t p = s.find(t);
    return p == String::npos ? -1 : static_cast<int>(p);
}

int char_occurences(const String& s, char c)
{
    int n = 0;
    for (char b : s)
        if (b == c)
            ++n;
    return n;
}

int est_lc(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == ',' || c == '@';
}

String unslong2S(unsigned long n)
{
    return std::to_string(n);
}

String my_before(const String& s, int n)
{
    if (n <= 0)
        return String();
    return s.substr(0, static_cast<size_t>(n));
}

String my_after(const String& s, int p)
{
    if (p < 0)
        p = 0;
    if (static_cast<size_t>(p) >= s.size())
        return String();
    return s.substr(static_cast<size_t>(p));
}

String my_at(const String& s, int p, int e)
{
    if (p < 0)
        p = 0;
    // Example: my_at("hello", 1, 3) is "el". An e past the end is clipped by substr, so
    // my_at("hello", 3, 99) is "lo".
    if (static_cast<size_t>(p) >= s.size() || e <= p)
        return String();
    return s.substr(static_cast<size_t>(p), static_cast<size_t>(e - p));
}

String substitute_char(const String& s, char c, const String& r)
{
    String out;
    out.reserve(s.size());
    for (char b : s) {
        if (b == c)
            out += r;
        else
            out += b;
    }
    return out;
}

String next_Stringtoken(const String& s, char sep, String& rest)
{
    rest.clear();
    if (s.empty())
        return String();
    size_t p = 0;
    while (p < s.size() && s[p] == sep)
        ++p;
    // When s holds only separators, the result is its last byte, itself a separator: ",," with sep
    // ',' gives "," and an empty rest.
    if (p == s.size())
        return String(1, s.back());
    size_t end = p + 1;
    // Examples with sep ' ': "  -1.5x" gives "-1.5" and rest "x"; "  ab+c" gives "ab" and rest
    // "+c". A byte such as '+' that starts no run is a token by itself.
    if (s[p] == '-') {
        while (end < s.size() && s[end] != sep && ((s[end] >= '0' && s[end] <= '9') || s[end] == '.'))
            ++end;
    } else if (est_lc(s[p])) {
        while (end < s.size() && s[end] != sep && est_lc(s[end]))
            ++end;
    }
    rest = s.substr(end);
    return s.substr(p, end - p);
}
