// Groups of active steps whose reactions cannot meet.
#include "search_groups.h"

#include <algorithm>

// Each step starts as its own root. ok turns false when a transition is guarded, has no upstream
// step, or has a receptivity that depends on an internal variable. The loop stops at the first
// such transition, and groupes then gives up early.
groupes_independants::groupes_independants(tpe_tables_pfi& tables)
    : tables(tables), m(tables.chart.man()), conditions(tables.nb_etapes), parent(tables.nb_etapes)
{
    for (int s = 0; s < tables.nb_etapes; ++s)
        parent[s] = s;
    for (int t = 0; t < tables.nb_transitions && ok; ++t) {
        const bdd r = tables.chart.bdd_receptivite_transition(t);
        receptivites.push_back(r);
        if (tables.gardee[t] || tables.pre[t].empty())
            ok = false;
        for (long v : m->set_of_index_depend_on(r))
            if (tables.interne(v))
                ok = false;
    }
}

int groupes_independants::racine(int s)
{
    // Each visited step is pointed at its grandparent along the way (path halving), which shortens
    // later searches.
    while (parent[s] != s) {
        parent[s] = parent[parent[s]];
        s = parent[s];
    }
    return s;
}

std::vector<bit_set> groupes_independants::groupes(const bit_set& X0)
{
    // When the chart fails the conditions, all of X0 stays one group.
    if (!ok)
        return {X0};
    // The conditions grow from the active steps, each transition looked at
    // again whenever the condition of one of its upstream steps grows; the
    // work is bounded, past which the steps stay in one group.
    std::vector<int> a_voir;
    X0.for_each([&](int s) {
        conditions[s] = m->Bdd_one();
        touchees.push_back(s);
        a_voir.push_back(s);
    });
    bit_set liantes(tables.nb_transitions);
    // The budget counts visits of a downstream transition. With 10 transitions and 5 steps it
    // allows 64 × 15 = 960 visits before giving up.
    long budget = 64L * (tables.nb_transitions + tables.nb_etapes);
    bool abandon = false;
    while (!a_voir.empty() && !abandon) {
        const int s = a_voir.back();
        a_voir.pop_back();
        tables.aval_de[s].for_each([&](int t) {
            if (abandon || --budget < 0) {
                abandon = true;
                return;
            }
            // The receptivity is ANDed with the condition of every upstream step. A step with no
            // condition yet makes the transition impossible for now. It is looked at again once
            // that step is reached.
            bdd en = receptivites[t];
            bool possible = true;
            tables.pre[t].for_each([&](int p) {
                if (!possible)
                    return;
                if (!conditions[p].node()) {
                    possible = false;
                    return;
                }
                en = m->Bdd_and(en, conditions[p]);
            });
            if (!possible || m->Bdd_is_zero_tautologic(en))
                return;
            // Only transitions that can fire under some condition are marked, and only they link
            // steps together.
            liantes.set(t);
            tables.post[t].for_each([&](int q) {
                if (!conditions[q].node()) {
                    conditions[q] = en;
                    touchees.push_back(q);
                    a_voir.push_back(q);
                    return;
                }
                const bdd plus = m->Bdd_or(conditions[q], en);
                // A step is queued again only when the OR actually enlarges its condition.
                if (plus != conditions[q]) {
                    conditions[q] = plus;
                    a_voir.push_back(q);
                }
            });
        });
    }
    std::vector<bit_set> result;
    if (!abandon) {
        liantes.for_each([&](int t) {
            // All upstream and downstream steps of a linking transition join the root of its last
            // upstream step. That step exists, because the constructor rejects transitions without
            // upstream steps.
            const int r = racine(tables.pre[t].last_such([](int) { return true; }));
            auto lie = [&](int q) {
                const int rq = racine(q);
                if (rq != r)
                    parent[rq] = r;
            };
            tables.pre[t].for_each(lie);
            tables.post[t].for_each(lie);
        });
        std::vector<int> racines;
        X0.for_each([&](int s) {
            const int r = racine(s);
            // Groups are numbered in the order their first step appears in X0.
            const auto k = std::find(racines.begin(), racines.end(), r) - racines.begin();
            if (k == static_cast<long>(racines.size())) {
                racines.push_back(r);
                result.emplace_back(tables.nb_etapes);
            }
            result[k].set(s);
        });
    } else {
        result.push_back(X0);
    }
    // Every step whose condition was set is cleared and made its own root again, whether or not
    // the budget ran out. This lets the next call start fresh.
    for (int s : touchees) {
        conditions[s] = bdd();
        parent[s] = s;
    }
    touchees.clear();
    return result;
}
