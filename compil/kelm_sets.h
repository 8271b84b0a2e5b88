// Set algebra on the ordered sets of step, transition and variable indices.
#ifndef KELM_KELM_SETS_H
#define KELM_KELM_SETS_H

#include <algorithm>
#include <iterator>
#include <set>

// a is contained in b.
inline bool inclus(const std::set<int>& a, const std::set<int>& b)
{
    // Uses std::includes over the sorted sets, so an empty a is contained in every b.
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

// Elements of a that are not in b; with b empty, a copy of a.
inline std::set<int> difference(const std::set<int>& a, const std::set<int>& b)
{
    std::set<int> result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

#endif
