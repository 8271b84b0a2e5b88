// Set algebra on the sets of step, transition and variable indices, in two
// representations with the same operations: ordered sets (the literal
// search, the queries of the chart) and sets of bits of a fixed width (the
// fast search). The rules of a reaction are written once over these
// operations; membership answers a truth (bool here), so that a set whose
// elements belong under conditions (search_partition.h) answers with
// the condition instead.
#ifndef KELM_SEARCH_SETS_H
#define KELM_SEARCH_SETS_H

#include "FBA_bit_set.h"

#include <algorithm>
#include <iterator>
#include <set>

// a is contained in b.
inline bool inclus(const std::set<int>& a, const std::set<int>& b)
{
    return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

inline std::set<int> inter(const std::set<int>& a, const std::set<int>& b)
{
    std::set<int> result;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

inline std::set<int> reunion(const std::set<int>& a, const std::set<int>& b)
{
    std::set<int> result = a;
    result.insert(b.begin(), b.end());
    return result;
}

inline std::set<int> difference(const std::set<int>& a, const std::set<int>& b)
{
    std::set<int> result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

inline bool rencontre(const std::set<int>& a, const std::set<int>& b)
{
    return !inter(a, b).empty();
}
inline bool contient(const std::set<int>& a, int x)
{
    return a.count(x) != 0;
}
inline void ajoute(std::set<int>& a, int x)
{
    a.insert(x);
}
inline void ajoute_tous(std::set<int>& a, const std::set<int>& b)
{
    a.insert(b.begin(), b.end());
}
inline void retire_tous(std::set<int>& a, const std::set<int>& b)
{
    for (int x : b)
        a.erase(x);
}
inline bool vide(const std::set<int>& a)
{
    return a.empty();
}
template <class F> void pour_chaque(const std::set<int>& a, F f)
{
    for (int x : a)
        f(x);
}
// The largest element for which f holds, -1 when none; f is asked from the
// largest element down, and no further once it holds.
template <class F> int dernier_tel_que(const std::set<int>& a, F f)
{
    for (auto it = a.rbegin(); it != a.rend(); ++it)
        if (f(*it))
            return *it;
    return -1;
}
inline const std::set<int>& en_ensemble(const std::set<int>& a)
{
    return a;
}
// The elements of a for which f holds, added to vides (an empty set).
template <class F> std::set<int> tel_que(std::set<int> vides, const std::set<int>& a, F f)
{
    for (int x : a)
        if (f(x))
            vides.insert(vides.end(), x);
    return vides;
}
// The union of f(x) over the elements x of a, added to vides.
template <class F> std::set<int> reunion_sur(std::set<int> vides, const std::set<int>& a, F f)
{
    for (int x : a)
        ajoute_tous(vides, f(x));
    return vides;
}
inline bool non(bool b)
{
    return !b;
}

inline bool inclus(const bit_set& a, const bit_set& b)
{
    return a.inclus_dans(b);
}
inline bool inclus(const sparse_bit_set& a, const bit_set& b)
{
    return a.inclus_dans(b);
}
inline bit_set inter(const bit_set& a, const bit_set& b)
{
    return a & b;
}
inline bit_set reunion(const bit_set& a, const bit_set& b)
{
    return a | b;
}
inline bit_set difference(const bit_set& a, const bit_set& b)
{
    return a - b;
}
inline bool rencontre(const bit_set& a, const bit_set& b)
{
    return a.rencontre(b);
}
inline bool contient(const bit_set& a, int x)
{
    return a.test(x);
}
inline void ajoute(bit_set& a, int x)
{
    a.set(x);
}
inline void ajoute_tous(bit_set& a, const bit_set& b)
{
    a |= b;
}
inline void retire_tous(bit_set& a, const bit_set& b)
{
    a -= b;
}
inline bool vide(const bit_set& a)
{
    return a.empty();
}
template <class F> void pour_chaque(const bit_set& a, F f)
{
    a.for_each(f);
}
template <class F> int dernier_tel_que(const bit_set& a, F f)
{
    return a.last_such(f);
}
inline std::set<int> en_ensemble(const bit_set& a)
{
    return a.to_set();
}
template <class F> bit_set tel_que(bit_set vides, const bit_set& a, F f)
{
    a.for_each([&](int x) {
        if (f(x))
            vides.set(x);
    });
    return vides;
}
template <class F> bit_set reunion_sur(bit_set vides, const bit_set& a, F f)
{
    a.for_each([&](int x) { vides |= f(x); });
    return vides;
}

#endif
