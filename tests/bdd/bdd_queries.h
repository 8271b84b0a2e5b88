// Queries that only the tests ask of a function, over the manager's public
// operations: the ternary truth table on a few variables and whether a
// variable can be met true or false.
#ifndef KELM_BDD_QUERIES_H
#define KELM_BDD_QUERIES_H

#include "bddpp.h"

namespace bdd_test {

// out[i]: '1' or '0' where f restricted to minterm i of vars (vars[k] true
// when bit k of i is set) is constant, '?' where it still depends on others.
inline void truth_table(bddpp_manager& m, const bdd& f, int n, const bdd* vars, char* out)
{
    for (long i = 0; i < (1L << n); i++) {
        const bdd t = m.Minterm(i, n, vars);
        const bdd r = m.Bdd_cube_reduce(f, t);
        out[i] = m.Bdd_is_one_tautologic(r) ? '1' : m.Bdd_is_zero_tautologic(r) ? '0' : '?';
    }
}

// 1 when f reads the variable at index and some point of f sets it true
// (false for variable_false_awaited), else 0.
inline int variable_true_awaited(bddpp_manager& m, const bdd& f, long index)
{
    if (!m.Variable_awaited(f, index))
        return 0;
    const bdd v = m.Bdd_var_by_index(index);
    return !m.Bdd_is_zero_tautologic(m.Bdd_cube_reduce(f, v));
}

inline int variable_false_awaited(bddpp_manager& m, const bdd& f, long index)
{
    if (!m.Variable_awaited(f, index))
        return 0;
    const bdd nv = m.Bdd_not(m.Bdd_var_by_index(index));
    return !m.Bdd_is_zero_tautologic(m.Bdd_cube_reduce(f, nv));
}

} // namespace bdd_test

#endif
