// Helpers shared by the BDD engine tests: evaluation of a function on an
// assignment by walking its nodes, truth tables, and capture of the
// engine's messages on standard error.
#ifndef KELM_BDD_TEST_UTIL_H
#define KELM_BDD_TEST_UTIL_H

#include "bddpp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bdd_test {

// Value of f where the variable at index i has bit i of assignment.
inline bool eval(const bddpp_manager& m, const bdd& f, uint64_t assignment)
{
    const bdd_node* node = f.node();
    int link = f.link_type();
    while (!node->is_constant()) {
        const long index = m.Bdd_node_index(node);
        if ((assignment >> index) & 1) {
            node = node->get_then_node();
        } else {
            link *= node->get_else_link();
            node = node->get_else_node();
        }
    }
    return link == 1;
}

// Truth table of f over the variables of indices 0 .. n-1.
inline std::vector<bool> truth(const bddpp_manager& m, const bdd& f, int n)
{
    std::vector<bool> table(size_t(1) << n);
    for (uint64_t a = 0; a < table.size(); a++)
        table[a] = eval(m, f, a);
    return table;
}

inline std::vector<bool> truth_of(int n, const std::function<bool(uint64_t)>& p)
{
    std::vector<bool> table(size_t(1) << n);
    for (uint64_t a = 0; a < table.size(); a++)
        table[a] = p(a);
    return table;
}

// Function of a truth table, as the OR of its minterms.
inline bdd from_truth(bddpp_manager& m, const std::vector<bool>& table, int n)
{
    bdd f = m.Bdd_zero();
    for (uint64_t a = 0; a < table.size(); a++) {
        if (!table[a])
            continue;
        bdd minterm = m.Bdd_one();
        for (int i = 0; i < n; i++) {
            const bdd v = m.Bdd_var_by_index(i);
            const bdd literal = ((a >> i) & 1) ? v : m.Bdd_not(v);
            minterm = m.Bdd_and(minterm, literal);
        }
        f = m.Bdd_or(f, minterm);
    }
    return f;
}

// A manager with the variables "a", "b", ... at indices 0 .. n-1.
inline void add_vars(bddpp_manager& m, int n)
{
    for (int i = 0; i < n; i++)
        m.New_var_last(std::string(1, char('a' + i)));
}

// Runs action and returns what it wrote on standard error.
inline std::string stderr_of(const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

} // namespace bdd_test

#endif
