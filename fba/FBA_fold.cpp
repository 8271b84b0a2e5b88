// Folding a whole exploration into the automaton at once.
//
// add_evolution ORs one minterm of the situation per evolution into every
// state variable's forcing function: n disjunctions along a path of n nodes,
// per evolution. Here the evolutions of one situation Z are first combined
// over the inputs: a state variable k that keeps in every final situation the
// value it has in Z is forced to that value under U(Z), the disjunction of
// the conditions of Z; only the variables that change in some evolution (the
// exceptions) need their own conditions G0(Z) and G1(Z). Then, with R the
// disjunction of minterm(Z) AND U(Z) over every situation and E(k) that of
// the minterms of the situations where k is an exception:
//   forcing_to_0[k] = (R AND NOT E(k) AND NOT Xk) OR (OR over them of minterm(Z) AND G0(Z))
//   forcing_to_1[k] = (R AND NOT E(k) AND Xk) OR (OR over them of minterm(Z) AND G1(Z))
// which are, function for function, what add_evolution accumulates, the
// minterms of distinct situations being disjoint. Each disjunction of
// minterms is built bottom-up from the sorted situations, one node per
// distinct prefix, instead of one path of n nodes per situation.
#include "FBA_fold.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace {

// Situations in the order of the variables: at the first state variable
// where two differ, the one where it is 0 comes first.
bool before(const bit_set& a, const bit_set& b)
{
    for (int k = 0; k < a.word_count(); ++k) {
        if (a.word(k) == b.word(k))
            continue;
        const uint64_t d = a.word(k) ^ b.word(k);
        return (a.word(k) & d & (~d + 1)) == 0;
    }
    return false;
}

// OR over entries of minterm(situation) AND leaf, for entries sorted by
// their situations, distinct.
class minterm_sum {
public:
    minterm_sum(bddpp_manager* manager, int states, const std::vector<bit_set>& situations)
        : m(manager), n(states), situations(situations)
    {
        for (int i = 0; i < n; i++)
            variables.push_back(m->Bdd_var_by_index(i));
    }

    // entries: (situation index, leaf) sorted by situation.
    bdd build(const std::vector<std::pair<int, bdd>>& entries)
    {
        if (entries.empty())
            return m->Bdd_zero();
        return build(entries, 0, entries.size(), 0);
    }

private:
    bdd build(const std::vector<std::pair<int, bdd>>& entries, size_t lo, size_t hi, int level)
    {
        if (lo == hi)
            return m->Bdd_zero();
        if (level == n) {
            bdd r = entries[lo].second;
            for (size_t e = lo + 1; e < hi; e++)
                r = m->Bdd_or(r, entries[e].second);
            return r;
        }
        // The entries share their first level variables: those without the
        // next one come first.
        const auto mid = std::partition_point(
            entries.begin() + lo, entries.begin() + hi,
            [this, level](const std::pair<int, bdd>& e) { return !situations[e.first].test(level); });
        const size_t split = mid - entries.begin();
        const bdd high = build(entries, split, hi, level + 1);
        const bdd low = build(entries, lo, split, level + 1);
        if (high == low)
            return high;
        if (m->Bdd_is_zero_tautologic(low))
            return m->Bdd_and(variables[level], high);
        const bdd not_x = m->Bdd_not(variables[level]);
        if (m->Bdd_is_zero_tautologic(high))
            return m->Bdd_and(not_x, low);
        const bdd with = m->Bdd_and(variables[level], high);
        const bdd without = m->Bdd_and(not_x, low);
        return m->Bdd_or(with, without);
    }

    bddpp_manager* m;
    int n;
    const std::vector<bit_set>& situations;
    std::vector<bdd> variables;
};

} // namespace

void FBA::defer_evolution(const bit_set& initial, const bit_set& final_steps, const bdd* actions_of,
                          const bdd& cond)
{
    const int n = get_state_variables_number();
    const int a = get_actions_number();
    next_states.clear();
    bool complete = cond.node() != nullptr;
    for (int j = 0; j < a; j++)
        complete = complete && actions_of[j].node();
    if (!complete) {
        // add_evolution reports an empty condition.
        add_evolution(FBA_transition(this, initial.to_set(), final_steps.to_set(), actions_of, cond));
        return;
    }
    if (!deferred)
        deferred = std::make_unique<deferred_evolutions>(n, a);
    deferred_evolutions& d = *deferred;
    if (!d.open || d.initial != initial) {
        close_deferred_situation();
        d.open = true;
        d.initial = initial;
        d.direct = d.seen.count(initial) > 0;
    }
    if (d.direct) {
        add_evolution(FBA_transition(this, initial.to_set(), final_steps.to_set(), actions_of, cond));
        return;
    }
    d.finals.push_back(final_steps);
    d.conds.push_back(cond);
    d.actions.emplace_back(actions_of, actions_of + a);
}

void FBA::close_deferred_situation()
{
    if (!deferred)
        return;
    deferred_evolutions& d = *deferred;
    const bool record = d.open && !d.direct;
    d.open = false;
    if (!record)
        return;
    const size_t count = d.conds.size();
    folded_situation folded;
    bit_set changed(get_state_variables_number());
    // The evolutions that end in one situation change the same steps: their
    // conditions are joined first, so that each step's changes join one sum
    // per final situation rather than one condition per evolution.
    std::unordered_map<bit_set, size_t, bit_set_hash> final_of;
    std::vector<bit_set> finals;
    std::vector<std::vector<bdd>> conds_of;
    for (size_t e = 0; e < count; e++) {
        const auto found = final_of.emplace(d.finals[e], finals.size());
        if (found.second) {
            finals.push_back(d.finals[e]);
            conds_of.emplace_back();
        }
        conds_of[found.first->second].push_back(d.conds[e]);
    }
    std::vector<bdd> sums;
    for (std::vector<bdd>& conds : conds_of)
        sums.push_back(manager->Bdd_or_by_halves(conds));
    std::vector<bdd> parts(sums);
    folded.weight = manager->Bdd_or_by_halves(parts);
    for (const bit_set& f : finals)
        changed |= f ^ d.initial;
    fold_changes(changed, finals, sums, folded.changes);
    for (int j = 0; j < get_actions_number(); j++) {
        parts.clear();
        for (size_t e = 0; e < count; e++)
            if (!manager->Bdd_is_zero_tautologic(d.actions[e][j]))
                parts.push_back(manager->Bdd_and(d.actions[e][j], d.conds[e]));
        const bdd emitted = manager->Bdd_or_by_halves(parts);
        if (!manager->Bdd_is_zero_tautologic(emitted))
            folded.emissions.emplace_back(j, emitted);
    }
    record_folded(d.initial, folded);
    d.finals.clear();
    d.conds.clear();
    d.actions.clear();
}

void FBA::fold_changes(const bit_set& changed, const std::vector<bit_set>& finals, const std::vector<bdd>& conds,
                       std::vector<folded_situation::change>& out) const
{
    std::vector<bdd> ones, zeros;
    changed.for_each([&](int k) {
        ones.clear();
        zeros.clear();
        for (size_t e = 0; e < conds.size(); e++)
            (finals[e].test(k) ? ones : zeros).push_back(conds[e]);
        const bdd to_0 = manager->Bdd_or_by_halves(zeros);
        const bdd to_1 = manager->Bdd_or_by_halves(ones);
        out.push_back({k, to_0, to_1});
    });
}

void FBA::record_folded(const bit_set& initial, const folded_situation& folded)
{
    deferred_evolutions& d = *deferred;
    const int z = static_cast<int>(d.situations.size());
    d.situations.push_back(initial);
    d.seen.insert(initial);
    d.weights.push_back(folded.weight);
    for (const folded_situation::change& c : folded.changes)
        d.exceptions[c.variable].push_back({z, c.to_0, c.to_1});
    for (const std::pair<int, bdd>& e : folded.emissions)
        d.emissions[e.first].emplace_back(z, e.second);
}

bool FBA::defer_folded_situation(const bit_set& initial, const folded_situation& folded)
{
    next_states.clear();
    if (!deferred)
        deferred = std::make_unique<deferred_evolutions>(get_state_variables_number(), get_actions_number());
    close_deferred_situation();
    deferred_evolutions& d = *deferred;
    if (d.seen.count(initial))
        return false;
    record_folded(initial, folded);
    return true;
}

void FBA::fold_evolutions()
{
    if (!deferred)
        return;
    close_deferred_situation();
    next_states.clear();
    deferred_evolutions& d = *deferred;
    const int n = get_state_variables_number();
    minterm_sum sum(manager, n, d.situations);
    auto by_situation = [&d](int x, int y) { return before(d.situations[x], d.situations[y]); };

    std::vector<std::pair<int, bdd>> all;
    {
        std::vector<int> order(d.situations.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), by_situation);
        for (int z : order)
            all.emplace_back(z, d.weights[z]);
    }
    const bdd reached = sum.build(all);
    all.clear();

    const bdd one = manager->Bdd_one();
    for (int k = 0; k < n; k++) {
        std::vector<deferred_evolutions::exception>& exceptions = d.exceptions[k];
        std::sort(exceptions.begin(), exceptions.end(),
                  [&by_situation](const deferred_evolutions::exception& x,
                                  const deferred_evolutions::exception& y) {
                      return by_situation(x.situation, y.situation);
                  });
        std::vector<std::pair<int, bdd>> where, to_0, to_1;
        for (const deferred_evolutions::exception& e : exceptions) {
            where.emplace_back(e.situation, one);
            to_0.emplace_back(e.situation, e.to_0);
            to_1.emplace_back(e.situation, e.to_1);
        }
        exceptions.clear();
        const bdd exceptional = sum.build(where);
        const bdd not_exceptional = manager->Bdd_not(exceptional);
        const bdd kept = manager->Bdd_and(reached, not_exceptional);
        const bdd x = state_literal(k);
        const bdd not_x = manager->Bdd_not(x);

        const bdd kept_0 = manager->Bdd_and(kept, not_x);
        const bdd changed_0 = sum.build(to_0);
        const bdd falling = manager->Bdd_or(kept_0, changed_0);
        forcing_to_0[k] = manager->Bdd_or(forcing_to_0[k], falling);

        const bdd kept_1 = manager->Bdd_and(kept, x);
        const bdd changed_1 = sum.build(to_1);
        const bdd rising = manager->Bdd_or(kept_1, changed_1);
        forcing_to_1[k] = manager->Bdd_or(forcing_to_1[k], rising);
    }

    for (int j = 0; j < get_actions_number(); j++) {
        std::vector<std::pair<int, bdd>>& emissions = d.emissions[j];
        std::sort(emissions.begin(), emissions.end(),
                  [&by_situation](const std::pair<int, bdd>& x, const std::pair<int, bdd>& y) {
                      return by_situation(x.first, y.first);
                  });
        const bdd emitted = sum.build(emissions);
        action_emissions[j] = manager->Bdd_or(action_emissions[j], emitted);
    }
    deferred.reset();
}

void FBA::drop_deferred_evolutions()
{
    next_states.clear();
    deferred.reset();
}
