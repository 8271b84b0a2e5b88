// String helpers shared by every layer of kelm.
// Positions are 0-based byte indices; nothing here keeps state.
#ifndef KELM_STRINGPP_H
#define KELM_STRINGPP_H

#include <string>

// The program's character string: plain 8-bit bytes.
using String = std::string;

// New array holding the bytes of s and a final 0 byte; the caller releases it with delete[].
char* Stoa(const String& s);
// Decimal value without validation: every byte counts as (byte - 48), so "1a" gives 59;
// a leading "-" negates the rest; "" gives 0.
int Stoi(const String& s);
// 1 when s is non-empty and made of decimal digits only.
int checkuint(const String& s);
int contains(const String& s, const String& t);
// Index of the first occurrence of t in s, -1 when absent.
int find(const String& s, const String& t);
int char_occurences(const String& s, char c);
// 1 for A-Z, a-z, 0-9, '_', '.', ',' and '@': the bytes that make up a name token.
int est_lc(char c);
String unslong2S(unsigned long n);
// First n bytes (none for n <= 0, all of s when n exceeds its length).
String my_before(const String& s, int n);
// Bytes from index p to the end; empty when p is at or past the end.
String my_after(const String& s, int p);
// Bytes from index p up to (not including) e, clipped to s.
String my_at(const String& s, int p, int e);
// s with every byte c replaced by r (an empty r deletes them).
String substitute_char(const String& s, char c, const String& r);
// Next token of s after skipping the separators sep; rest receives what follows the token.
// A token is a run of est_lc bytes, or "-" followed by digits and periods, or a single byte.
String next_Stringtoken(const String& s, char sep, String& rest);

#endif
