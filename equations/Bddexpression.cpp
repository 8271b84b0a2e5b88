// The equations and their wood: entry, dependencies and date propagation.
#include "Bddexpression.h"

#include "kelm_error.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

using std::cerr;
using std::endl;

namespace {

// Arrays of the wood stop growing at this length.
const long max_wood_length = 1L << 29;

// Smallest power of two, at least 1, not below count; aborts past the limit.
int wood_length_for(int start, int count, const char* who)
{
    long length = start < 1 ? 1 : start;
    while (length < count) {
        if (length * 2 > max_wood_length) {
            kelm_internal_failure(String(who) + ": Nb bdd vars reached!\nprogram aborted ...\n");
        }
        length *= 2;
    }
    return static_cast<int>(length);
}

} // namespace

// ---------------------------------------------------------------- Bddexpression

Bddexpression::Bddexpression(const String& name, Bddexpressionwood* wood, const bdd& var, const bdd& exp)
    : wood(wood), name(name), abstract(1), weight(1), usertype(0)
{
    if (!wood)
        return;
    abstract = 0;
    this->var = var;
    this->exp = exp;
    wood->update_bdd_vars();
    wood->learn_expression(this);
}

Bddexpression::Bddexpression(Bddexpressionwood* wood, const bdd& var, const bdd& exp)
    : wood(wood), abstract(1), weight(1), usertype(0)
{
    if (!wood)
        return;
    wood->update_bdd_vars();
    bddpp_manager* manager = wood->Manager();
    if ((var.manager_ref() && var.manager_ref() != manager) || (exp.manager_ref() && exp.manager_ref() != manager)) {
        kelm_internal_failure("ERROR in Bddexpression constructor 8 : managers are not corresponding!\n");
    }
    abstract = 0;
    this->var = var;
    name = (manager && var.node()) ? manager->Name_var_by_bdd(var) : String();
    cerr << "avec " << name << endl;
    this->exp = exp;
    wood->learn_expression(this);
}

Bddexpression::~Bddexpression() = default;

// Index of the defined variable in the wood's manager, -1 when there is none.
static long var_index_in(const Bddexpressionwood* wood, const bdd& var)
{
    if (!wood || !wood->Manager() || !var.node())
        return -1;
    return wood->Manager()->Bdd_if_index(var);
}

void Bddexpression::setBddExp(const bdd& f)
{
    if (!wood) {
        cerr << "In Bddexpression::setBddExp(): " << endl;
        cerr << "   no wood defined! Aborted  ..." << endl;
        return;
    }
    exp = f;
    wood->rebuild_privious_dependances_and_dates(var_index_in(wood, var));
    abstract = 0;
}

void Bddexpression::setBddExp(const bdd& f, int early_date, int late_date)
{
    setBddExp(f);
    const long i = var_index_in(wood, var);
    if (!wood || i < 0 || i >= wood->Nb_vars())
        return;
    if (wood->Early(i) != early_date)
        cerr << "Warning: requested early date (" << early_date << ") is not corresponding with computed early date ("
             << wood->Early(i) << ") !" << endl;
    if (wood->Late(i) != late_date)
        cerr << "Warning: requested late date (" << late_date << ") is not corresponding with computed late date ("
             << wood->Late(i) << ") !" << endl;
}

void Bddexpression::setEarlyDate(int d)
{
    if (!wood) {
        cerr << "Error in Bddexpression::setEarlyDate(): wood not defined!" << endl;
        return;
    }
    const long i = var_index_in(wood, var);
    if (i < 0 || i >= wood->nb_vars)
        return;
    wood->early[i] = 0;
    wood->early_propagation(i, d);
}

void Bddexpression::setLateDate(int d)
{
    if (!wood) {
        cerr << "Error in Bddexpression::setLateDate(): wood not defined!" << endl;
        return;
    }
    const long i = var_index_in(wood, var);
    if (i < 0 || i >= wood->nb_vars)
        return;
    wood->late[i] = 0;
    wood->late_propagation(i, d);
}

std::set<long> Bddexpression::set_of_var_dependances() const
{
    if (!wood || !wood->Manager() || !exp.node())
        return {};
    return wood->Manager()->set_of_index_depend_on(exp);
}

void Bddexpression::Shannon_expand(long b, long& then_index, long& else_index)
{
    then_index = -3;
    else_index = -3;
    if (!wood || !wood->Manager() || !exp.node())
        return;
    bddpp_manager* manager = wood->Manager();
    if (b < 0 || b >= manager->Nb_vars())
        return;
    const bdd x = manager->Bdd_var_by_index(b);
    const String bn = manager->Name_var_by_index(b);
    const bdd x1 = wood->New_var_last(name + "_" + bn);
    const bdd x0 = wood->New_var_last(name + "_not" + bn);
    const bdd f = exp;
    const bdd f1 = manager->Bdd_cube_reduce(f, x);
    new Bddexpression(wood, x1, f1);
    const bdd not_x = manager->Bdd_not(x);
    const bdd f0 = manager->Bdd_cube_reduce(f, not_x);
    new Bddexpression(wood, x0, f0);
    setBddExp(manager->Bdd_ite(x, x1, x0));
    then_index = manager->Bdd_if_index(x1);
    else_index = manager->Bdd_if_index(x0);
}

// ---------------------------------------------------------------- Bddexpressionwood

Bddexpressionwood::Bddexpressionwood(bddpp_manager* manager)
    : shared_manager(0), manager(manager), nb_vars(manager ? manager->Nb_vars() : 0), length(1), nb_level(0)
{
    length = wood_length_for(1, nb_vars, "in Bddexpression");
    resize_arrays(length);
}

Bddexpressionwood::~Bddexpressionwood()
{
    for (long i : defined)
        delete exp_table[i];
    exp_table.clear();
    if (!shared_manager)
        delete manager;
}

void Bddexpressionwood::resize_arrays(int new_length)
{
    exp_table.resize(new_length, nullptr);
    up.resize(new_length);
    early.resize(new_length, 0);
    down.resize(new_length);
    late.resize(new_length, 0);
    length = new_length;
}

void Bddexpressionwood::update_bdd_vars()
{
    if (!manager || manager->Nb_vars() <= nb_vars)
        return;
    const int count = manager->Nb_vars();
    resize_arrays(wood_length_for(length, count, "in Bddexpressionwood"));
    nb_vars = count;
}

bdd Bddexpressionwood::New_var_last(const String& name)
{
    bdd v = manager->New_var_last(name);
    update_bdd_vars();
    return v;
}

int Bddexpressionwood::weight_of(long i) const
{
    return exp_table[i] ? exp_table[i]->weight : 1;
}

int Bddexpressionwood::learn_expression(Bddexpression* e)
{
    if (!e) {
        cerr << "INTERNAL ERROR in Bddexpressionwood::learn_expression():" << endl;
        cerr << "no expression !!!" << endl << endl;
        return -1;
    }
    const long i = var_index_in(this, e->var);
    if (i < 0 || i >= manager->Nb_vars()) {
        cerr << "INTERNAL ERROR in Bddexpressionwood::learn_expression():" << endl;
        cerr << (i < 0 ? "no left member in expression" : "bdd variable doesn't exist in Bdd manager") << endl << endl;
        return -1;
    }
    if (i >= nb_vars)
        update_bdd_vars();
    if (exp_table[i] == e)
        return static_cast<int>(i);

    Bddexpression* old = exp_table[i];
    if (old) {
        for (long j : up[i])
            if (j < nb_vars)
                down[j].erase(i);
        clear_effect_early_propagation(i);
    } else {
        defined.insert(i);
    }
    exp_table[i] = e;
    up[i] = e->set_of_var_dependances();
    for (long j : up[i])
        if (j < nb_vars)
            down[j].insert(i);

    early[i] = 0;
    for (long j : up[i]) {
        if (j >= nb_vars)
            continue;
        if (exp_table[j] && early[j] >= early[i])
            early_propagation(i, early[j] + exp_table[j]->weight);
        if (!exp_table[j] && early[i] == 0)
            early_propagation(i, 1);
    }
    early_propagation(i, early[i]);

    late[i] = 0;
    for (long j : down[i]) {
        if (j >= nb_vars)
            continue;
        if (exp_table[j] && late[j] >= late[i])
            late_propagation(i, late[j] + exp_table[j]->weight);
        if (!exp_table[j] && late[i] == 0)
            late_propagation(i, 1);
    }
    late_propagation(i, late[i]);

    nb_level = std::max({nb_level, early[i], late[i]});
    delete old;
    return 0;
}

Bddexpression* Bddexpressionwood::exp_by_index(long i) const
{
    if (i < 0 || i >= nb_vars) {
        cerr << "ERROR in Bddexpressionwood::exp_by_index : id `" << i << "' not found!" << endl;
        return nullptr;
    }
    return exp_table[i];
}

Bddexpression* Bddexpressionwood::exp_by_name(const String& name) const
{
    for (long i : defined)
        if (exp_table[i]->name == name)
            return exp_table[i];
    cerr << "ERROR in Bddexpressionwood::exp_by_name : `" << name << "' not found!" << endl;
    return nullptr;
}

static String set_to_String(const std::set<long>& s)
{
    String text = "{";
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (it != s.begin())
            text += ",";
        text += std::to_string(*it);
    }
    return text + "}";
}

Bddexpression* Bddexpressionwood::exp(int k) const
{
    if (k < 0 || k >= exp_number()) {
        cerr << "ERROR in Bddexpressionwood::exp(): " << k << " bad number ..." << endl;
        cerr << "possible: " << set_to_String(defined) << endl;
        return nullptr;
    }
    auto it = defined.begin();
    std::advance(it, k);
    return exp_table[*it];
}

// ---------------------------------------------------------------- dates

void Bddexpressionwood::early_propagation(long i, int d)
{
    if (i < 0 || i >= nb_vars)
        return;
    if (early[i] != 0 && early[i] >= d)
        return;
    early[i] = d;
    nb_level = std::max(nb_level, d + 1);
    const int w = weight_of(i);
    for (long c : down[i]) {
        // Around a loop the dates would grow for ever.
        if (nb_level > 2 * nb_vars)
            break;
        if (c >= 0 && c < nb_vars)
            early_propagation(c, d + w);
    }
}

void Bddexpressionwood::late_propagation(long i, int d)
{
    if (i < 0 || i >= nb_vars)
        return;
    if (late[i] != 0 && late[i] >= d)
        return;
    late[i] = d;
    nb_level = std::max(nb_level, d + 1);
    const int w = weight_of(i);
    for (long c : up[i]) {
        if (nb_level > 2 * nb_vars)
            break;
        if (c >= 0 && c < nb_vars)
            late_propagation(c, d + w);
    }
}

void Bddexpressionwood::clear_effect_early_propagation(long i)
{
    if (i < 0 || i >= nb_vars || early[i] == 0)
        return;
    early[i] = 0;
    for (long c : down[i])
        clear_effect_early_propagation(c);
}

void Bddexpressionwood::clear_effect_late_propagation(long i)
{
    if (i < 0 || i >= nb_vars || late[i] == 0)
        return;
    late[i] = 0;
    for (long c : up[i])
        clear_effect_late_propagation(c);
}

void Bddexpressionwood::clear_privious_dependances_and_dates(long i)
{
    if (i < 0 || i >= nb_vars)
        return;
    clear_effect_early_propagation(i);
    clear_effect_late_propagation(i);
    for (long j : up[i]) {
        if (j >= nb_vars)
            continue;
        down[j].erase(i);
        late_propagation(j, 0);
    }
    up[i].clear();
}

void Bddexpressionwood::rebuild_privious_dependances_and_dates(long i)
{
    // A definition may read a variable created in the manager behind the
    // wood's back (a translation by name adds missing names): cover it first.
    update_bdd_vars();
    clear_privious_dependances_and_dates(i);
    if (i < 0 || i >= nb_vars || !exp_table[i]) {
        cerr << "in Bddexpressionwood::rebuild_privious_dependances_and_dates(): unknown expression!" << endl;
        return;
    }
    up[i] = exp_table[i]->set_of_var_dependances();
    for (long j : up[i]) {
        if (j < 0 || j >= nb_vars) {
            kelm_internal_failure("ERROR IN rebuid_privious_dependances() nb_bdd_var= " + std::to_string(nb_vars) +
                                  " id= " + std::to_string(j) + "\n");
        }
        down[j].insert(i);
    }
}

int Bddexpressionwood::compute_dates()
{
    update_bdd_vars();
    if (nb_level != 0 || nb_vars == 0)
        return nb_level;
    std::fill(early.begin(), early.begin() + nb_vars, 0);
    std::fill(late.begin(), late.begin() + nb_vars, 0);
    for (long i = 0; i < nb_vars; i++) {
        if (!down[i].empty()) {
            for (long c : down[i]) {
                if (c < nb_vars)
                    early_propagation(c, exp_table[i] ? early[i] + 1 : 1);
                else
                    cerr << "ERREUR dans compute_date(): nombre de variables trop grand :" << c << ">= " << nb_vars
                         << endl;
            }
        } else if (early[i] >= nb_level) {
            nb_level = early[i] + weight_of(i);
        }
        for (long c : up[i])
            if (c < nb_vars)
                late_propagation(c, late[i] + 1);
    }
    return nb_level;
}

std::list<long> Bddexpressionwood::loop_detection()
{
    if (nb_level == 0)
        compute_dates();
    std::list<long> loops;
    if (nb_vars >= nb_level)
        return loops;
    for (long i : defined)
        if (early[i] > nb_vars || late[i] > nb_vars)
            loops.push_back(i);
    return loops;
}

// The sorts order every equation, so that none is lost even if a date ever
// lay beyond nb_level.
std::list<long> Bddexpressionwood::earliest_sort() const
{
    std::vector<long> order(defined.begin(), defined.end());
    std::stable_sort(order.begin(), order.end(), [this](long x, long y) { return early[x] < early[y]; });
    return std::list<long>(order.begin(), order.end());
}

std::list<long> Bddexpressionwood::latest_sort() const
{
    std::vector<long> order(defined.begin(), defined.end());
    std::stable_sort(order.begin(), order.end(), [this](long x, long y) { return late[x] > late[y]; });
    return std::list<long>(order.begin(), order.end());
}

std::vector<const Bddexpression*> Bddexpressionwood::earliest_equations() const
{
    std::vector<const Bddexpression*> equations;
    for (long i : earliest_sort())
        if (exp_table[i])
            equations.push_back(exp_table[i]);
    return equations;
}

// ---------------------------------------------------------------- loop breaking

std::set<long> Bddexpressionwood::loop_breaking(const std::set<long>& cuts, int& ok)
{
    std::set<long> created;
    std::set<long> blocked;
    for (long i = 0; i < nb_vars; i++)
        if (!cuts.count(i))
            blocked.insert(i);
    nb_level = 0;
    std::list<long> loops = loop_detection();
    ok = 1;
    while (!loops.empty() && ok == 1) {
        std::vector<int> count(nb_vars, 0);
        for (long e : loops)
            for (long v : up[e])
                if (v < nb_vars)
                    count[v]++;

        // Only a free variable (or a constant equation) can split a loop.
        long best = -1;
        for (long pos = 0; pos < nb_vars; pos++) {
            if (blocked.count(pos) || count[pos] < 1)
                continue;
            if (exp_table[pos] && !exp_table[pos]->set_of_var_dependances().empty())
                continue;
            if (best < 0 || count[pos] > count[best])
                best = pos;
        }
        if (best < 0) {
            ok = 0;
            break;
        }
        blocked.insert(best);

        const long n = nb_vars;
        std::vector<long> then_map(n), else_map(n);
        for (long i = 0; i < n; i++)
            then_map[i] = else_map[i] = i;
        for (long e : loops) {
            long t, f;
            exp_table[e]->Shannon_expand(best, t, f);
            if (t >= 0) {
                then_map[e] = t;
                blocked.insert(t);
                created.insert(t);
            }
            if (f >= 0) {
                else_map[e] = f;
                blocked.insert(f);
                created.insert(f);
            }
        }

        // Inside each copy the looping variables become their copies for the
        // same value of best.
        update_bdd_vars();
        for (long i = n; i < nb_vars; i++) {
            then_map.push_back(i);
            else_map.push_back(i);
        }
        for (long p = n; p + 1 < nb_vars; p += 2) {
            if (exp_table[p])
                exp_table[p]->setBddExp(manager->Bdd_replace_vars(exp_table[p]->exp, then_map.data()));
            if (exp_table[p + 1])
                exp_table[p + 1]->setBddExp(manager->Bdd_replace_vars(exp_table[p + 1]->exp, else_map.data()));
        }
        nb_level = 0;
        loops = loop_detection();
    }
    return created;
}
