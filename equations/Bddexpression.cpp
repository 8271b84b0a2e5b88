// The equations and their wood: entry, dependencies and date propagation.
#include "Bddexpression.h"

#include "kelm_error.h"
#include "kelm_reporter.h"

#include <algorithm>
#include <cstdlib>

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
    report_notice("avec " + name);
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
        report_diagnostic("In Bddexpression::setBddExp(): \n   no wood defined! Aborted  ...");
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
        report_diagnostic("Warning: requested early date (" + std::to_string(early_date) +
                          ") is not corresponding with computed early date (" + std::to_string(wood->Early(i)) + ") !");
    if (wood->Late(i) != late_date)
        report_diagnostic("Warning: requested late date (" + std::to_string(late_date) +
                          ") is not corresponding with computed late date (" + std::to_string(wood->Late(i)) + ") !");
}

void Bddexpression::setEarlyDate(int d)
{
    if (!wood) {
        report_diagnostic("Error in Bddexpression::setEarlyDate(): wood not defined!");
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
        report_diagnostic("Error in Bddexpression::setLateDate(): wood not defined!");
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

// What a dating walk has done, and its stack (propagate_date).
struct Bddexpressionwood::date_walk {
    enum kind { entered, refused, left };
    struct step {
        long index;
        // The date entered or refused (0 for a frame left).
        int date;
        kind what;
    };
    struct frame {
        long index;
        std::set<long>::const_iterator neighbour;
        int date;
        int next_date;
        // Its entry in steps (no_entry for a frame of a turn left out), and
        // the frame of the same index below it (-1: none).
        size_t entry;
        long same_below;
    };
    std::vector<frame> stack;
    std::vector<step> steps;
    // Per index, valid when seen holds the walk's number: its highest frame
    // on the stack and its last entry in steps.
    std::vector<unsigned long long> seen;
    std::vector<long> top_frame;
    std::vector<size_t> last_entry;
    unsigned long long number = 0;
    // Steps before skip_at do not follow from one another (turns were left
    // out there); next_try: no turns are compared before this step.
    size_t skip_at = 0;
    size_t next_try = 0;

    void start(int nb_vars)
    {
        if (seen.size() < static_cast<size_t>(nb_vars)) {
            seen.resize(nb_vars, 0);
            top_frame.resize(nb_vars, -1);
            last_entry.resize(nb_vars, 0);
        }
        number++;
        stack.clear();
        steps.clear();
        skip_at = 0;
        next_try = 0;
    }
    void touch(long n)
    {
        if (seen[n] != number) {
            seen[n] = number;
            top_frame[n] = -1;
            last_entry[n] = no_entry;
        }
    }
    bool entered_since(long n, size_t k) const
    {
        return seen[n] == number && last_entry[n] != no_entry && last_entry[n] >= k;
    }
    static constexpr size_t no_entry = ~size_t(0);
};

Bddexpressionwood::Bddexpressionwood(bddpp_manager* manager)
    : shared_manager(0), manager(manager), nb_vars(manager ? manager->Nb_vars() : 0), length(1), nb_level(0),
      walk(new date_walk())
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
        report_diagnostic("INTERNAL ERROR in Bddexpressionwood::learn_expression():\nno expression !!!\n");
        return -1;
    }
    const long i = var_index_in(this, e->var);
    if (i < 0 || i >= manager->Nb_vars()) {
        report_diagnostic(String("INTERNAL ERROR in Bddexpressionwood::learn_expression():\n") +
                          (i < 0 ? "no left member in expression" : "bdd variable doesn't exist in Bdd manager") +
                          "\n");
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
        if (!dates_deferred)
            clear_effect_early_propagation(i);
    } else {
        defined.insert(i);
    }
    exp_table[i] = e;
    up[i] = e->set_of_var_dependances();
    for (long j : up[i])
        if (j < nb_vars)
            down[j].insert(i);
    if (dates_deferred) {
        delete old;
        return 0;
    }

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
        report_diagnostic("ERROR in Bddexpressionwood::exp_by_index : id `" + std::to_string(i) + "' not found!");
        return nullptr;
    }
    return exp_table[i];
}

Bddexpression* Bddexpressionwood::exp_by_name(const String& name) const
{
    for (long i : defined)
        if (exp_table[i]->name == name)
            return exp_table[i];
    report_diagnostic("ERROR in Bddexpressionwood::exp_by_name : `" + name + "' not found!");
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
        report_diagnostic("ERROR in Bddexpressionwood::exp(): " + std::to_string(k) + " bad number ...\npossible: " +
                          set_to_String(defined));
        return nullptr;
    }
    auto it = defined.begin();
    std::advance(it, k);
    return exp_table[*it];
}

// ---------------------------------------------------------------- dates

// The dating walks keep their own stack of (index, next neighbour) frames:
// around a loop a date climbs up to twice the number of variables, so a
// walk as deep as the wood is large must not use the call stack. Each frame
// resumes where the depth-first order left it, so the dates (and the cut-off)
// fall exactly as a recursive walk would set them.
//
// Such a climb goes round its loop again and again until the cut-off, each
// turn doing what the previous one did with dates higher by the same amount.
// The walk records what it does; when an index is about to be entered a
// third time on the stack and the two turns since its first entry match,
// skip_turns leaves out the next turns that must repeat them: it sets the
// dates they would leave and stacks the frames they would leave.
void Bddexpressionwood::propagate_date(std::vector<int>& date, const std::vector<std::set<long>>& next, long i, int d)
{
    if (i < 0 || i >= nb_vars || (date[i] != 0 && date[i] >= d))
        return;
    date_walk& w = *walk;
    w.start(nb_vars);
    auto enter = [&](long n, int dn) {
        date[n] = dn;
        nb_level = std::max(nb_level, dn + 1);
        w.touch(n);
        w.last_entry[n] = w.steps.size();
        w.steps.push_back({n, dn, date_walk::entered});
        w.stack.push_back({n, next[n].begin(), dn, dn + weight_of(n), w.steps.size() - 1, w.top_frame[n]});
        w.top_frame[n] = static_cast<long>(w.stack.size()) - 1;
    };
    enter(i, d);
    while (!w.stack.empty()) {
        // Around a loop the dates would grow for ever: every frame gives up.
        if (nb_level > 2 * nb_vars)
            break;
        date_walk::frame& top = w.stack.back();
        if (top.neighbour == next[top.index].end()) {
            w.top_frame[top.index] = top.same_below;
            w.steps.push_back({top.index, 0, date_walk::left});
            w.stack.pop_back();
            continue;
        }
        const long c = *top.neighbour++;
        const int dc = top.next_date;
        if (c < 0 || c >= nb_vars || (date[c] != 0 && date[c] >= dc)) {
            w.steps.push_back({c, dc, date_walk::refused});
            continue;
        }
        enter(c, skip_turns(w, date, c, dc));
    }
}

// The turn of the walk between two entries of c on the stack shows the next
// turns when it repeats the turn before it step for step, each date raised
// by the same amount: a turn then sees the dates the previous turn set where
// the previous one saw those of the turn before. Only an index that no turn
// enters keeps its date; the turns refused it, and the ones left out must
// too. Returns the date at which c is entered.
int Bddexpressionwood::skip_turns(date_walk& w, std::vector<int>& date, long c, int dc)
{
    if (w.steps.size() < w.next_try)
        return dc;
    w.touch(c);
    const long upper = w.top_frame[c];
    if (upper < 0 || w.stack[upper].same_below < 0)
        return dc;
    const date_walk::frame& second = w.stack[upper];
    const date_walk::frame& first = w.stack[second.same_below];
    if (first.entry == date_walk::no_entry || first.entry < w.skip_at)
        return dc;
    const size_t a = first.entry;
    const size_t b = second.entry;
    const size_t now = w.steps.size();
    const long long turn = static_cast<long long>(dc) - second.date;
    if (turn <= 0 || now - b != b - a || second.date - first.date != turn)
        return dc;
    // Whatever the answer, the next try waits for a turn's length of steps.
    w.next_try = now + (b - a);
    long long highest = 0;
    for (size_t k = 0; k < b - a; k++) {
        const date_walk::step& before = w.steps[a + k];
        const date_walk::step& last = w.steps[b + k];
        if (before.what != last.what || before.index != last.index ||
            (last.what != date_walk::left && last.date != before.date + turn))
            return dc;
        if (last.what == date_walk::entered)
            highest = std::max<long long>(highest, last.date);
    }
    // The turns left out stay below the cut-off and keep refusing what the
    // last turn refused.
    const long long before_cut = (2LL * nb_vars - 1 - highest) / turn;
    long long refusing = before_cut + 1;
    for (size_t k = b; k < now; k++) {
        const date_walk::step& s = w.steps[k];
        if (s.what == date_walk::refused && s.index >= 0 && s.index < nb_vars && !w.entered_since(s.index, b))
            refusing = std::min(refusing, (date[s.index] - static_cast<long long>(s.date)) / turn);
    }
    const long long turns = std::min(before_cut, refusing);
    if (turns < 1)
        return dc;

    const long long raise = turns * turn;
    for (size_t k = b; k < now; k++) {
        const date_walk::step& s = w.steps[k];
        if (s.what == date_walk::entered && w.last_entry[s.index] == k)
            date[s.index] += static_cast<int>(raise);
    }
    nb_level = static_cast<int>(std::max<long long>(nb_level, highest + raise + 1));
    // The frames each turn leaves on the stack: those of the last turn, later.
    // When the turn that follows repeats them too it reaches the cut-off, and
    // no frame below it is resumed again.
    if (refusing <= before_cut) {
        const size_t top = w.stack.size();
        for (long long t = 1; t <= turns; t++) {
            for (size_t f = upper; f < top; f++) {
                date_walk::frame copy = w.stack[f];
                copy.date += static_cast<int>(t * turn);
                copy.next_date += static_cast<int>(t * turn);
                copy.entry = date_walk::no_entry;
                copy.same_below = w.top_frame[copy.index];
                w.top_frame[copy.index] = static_cast<long>(w.stack.size());
                w.stack.push_back(copy);
            }
        }
    }
    w.skip_at = now;
    return static_cast<int>(dc + raise);
}

void Bddexpressionwood::clear_dates(std::vector<int>& date, const std::vector<std::set<long>>& next, long i)
{
    std::vector<std::pair<long, std::set<long>::const_iterator>> stack;
    auto enter = [&](long n) {
        if (n < 0 || n >= nb_vars || date[n] == 0)
            return;
        date[n] = 0;
        stack.emplace_back(n, next[n].begin());
    };
    enter(i);
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.second == next[top.first].end()) {
            stack.pop_back();
            continue;
        }
        const long c = *top.second++;
        enter(c);
    }
}

void Bddexpressionwood::early_propagation(long i, int d)
{
    propagate_date(early, down, i, d);
}

void Bddexpressionwood::late_propagation(long i, int d)
{
    propagate_date(late, up, i, d);
}

void Bddexpressionwood::clear_effect_early_propagation(long i)
{
    clear_dates(early, down, i);
}

void Bddexpressionwood::clear_effect_late_propagation(long i)
{
    clear_dates(late, up, i);
}

void Bddexpressionwood::clear_privious_dependances_and_dates(long i)
{
    if (i < 0 || i >= nb_vars)
        return;
    if (!dates_deferred) {
        clear_effect_early_propagation(i);
        clear_effect_late_propagation(i);
    }
    for (long j : up[i]) {
        if (j >= nb_vars)
            continue;
        down[j].erase(i);
        if (!dates_deferred)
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
        report_diagnostic("in Bddexpressionwood::rebuild_privious_dependances_and_dates(): unknown expression!");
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
                    report_diagnostic("ERREUR dans compute_date(): nombre de variables trop grand :" +
                                      std::to_string(c) + ">= " + std::to_string(nb_vars));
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
        // The loops left would double again: a chart whose loops of unguarded
        // transitions read many inputs would fill the memory before the end.
        if (static_cast<long>(created.size() + 2 * loops.size()) > max_loop_breaking_equations) {
            loops_too_large = true;
            ok = 0;
            break;
        }
        blocked.insert(best);

        // Every date is recomputed from zero by the loop detection below:
        // the expansions only keep the dependencies, and date nothing.
        dates_deferred = true;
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
        dates_deferred = false;
        nb_level = 0;
        loops = loop_detection();
    }
    return created;
}
