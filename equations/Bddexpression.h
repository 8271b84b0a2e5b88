// Named boolean equations over one BDD manager (the expression wood).
//
// A Bddexpression defines one BDD variable (its left member) as a function
// (its right member). The Bddexpressionwood holds the equations by the index
// of their variable, keeps the dependencies in both directions, and dates
// every index by longest-path propagation: the early date counts the
// equations between an index and the free variables above it, the late date
// those between it and the equations nobody reads. A date above the number
// of variables marks a combinational loop, which Shannon expansion on a
// chosen free variable can break.
//
// Messages go to standard error; inconsistent sizes and foreign managers end
// the process with status 1.
#ifndef KELM_BDDEXPRESSION_H
#define KELM_BDDEXPRESSION_H

#include "Stringpp.h"
#include "bddpp.h"

#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <vector>

class Bddexpressionwood;

// "25.3"
String Bddexpression_version();

class Bddexpression {
public:
    // With a wood: the equation name = exp is entered into it (the wood takes
    // ownership, so the equation must come from new). With a null wood the
    // equation stays an abstraction with empty handles.
    Bddexpression(const String& name, Bddexpressionwood* wood, const bdd& var, const bdd& exp);
    // The same, named after var's variable; var and exp must belong to the
    // wood's manager.
    Bddexpression(Bddexpressionwood* wood, const bdd& var, const bdd& exp);
    ~Bddexpression();
    Bddexpression(const Bddexpression&) = delete;
    Bddexpression& operator=(const Bddexpression&) = delete;

    Bddexpressionwood* getWood() const { return wood; }
    const String& getName() const { return name; }
    const bdd& getBddVar() const { return var; }
    const bdd& getBddExp() const { return exp; }
    int isAbstract() const { return abstract; }
    const String& getExpDef() const { return exp_def; }
    int getWeight() const { return weight; }
    int getUsertype() const { return usertype; }
    void setUsertype(int type) { usertype = type; }

    // Replaces the right member and rebuilds the dependencies of the variable.
    void setBddExp(const bdd& f);
    // The same, warning when the dates found afterwards differ from the ones given.
    void setBddExp(const bdd& f, int early_date, int late_date);
    void setEarlyDate(int d);
    void setLateDate(int d);
    // Indices of the variables the right member reads.
    std::set<long> set_of_var_dependances() const;
    // Splits the right member on the variable at index b into two new
    // equations (name_bn and name_notbn) and rewrites this one as
    // ite(b, name_bn, name_notbn); then_index and else_index receive the
    // indices of the new variables, or -3 when nothing was done.
    void Shannon_expand(long b, long& then_index, long& else_index);

    friend std::ostream& operator<<(std::ostream& out, const Bddexpression& e);

private:
    friend class Bddexpressionwood;

    Bddexpressionwood* wood;
    String name;
    bdd var;
    int abstract;
    String exp_def;
    bdd exp;
    int weight;
    int usertype;
};

class Bddexpressionwood {
public:
    // Takes the manager and its ownership.
    explicit Bddexpressionwood(bddpp_manager* manager);
    ~Bddexpressionwood();
    Bddexpressionwood(const Bddexpressionwood&) = delete;
    Bddexpressionwood& operator=(const Bddexpressionwood&) = delete;

    bddpp_manager* Manager() const { return manager; }
    int Nb_vars() const { return nb_vars; }
    int Length() const { return length; }
    int Nb_level() const { return nb_level; }
    const std::set<long>& Defined() const { return defined; }
    // Dates and dependencies of an index below Nb_vars().
    int Early(long i) const { return early[i]; }
    int Late(long i) const { return late[i]; }
    const std::set<long>& Up(long i) const { return up[i]; }
    const std::set<long>& Down(long i) const { return down[i]; }

    // Grows the arrays to the manager's variable count.
    void update_bdd_vars();
    bdd New_var_last(const String& name);
    // Enters e as the equation of its variable; an equation it replaces is
    // deleted. Returns 0, or the index when e was already there, or -1 on a
    // refusal (the wood is then unchanged and e stays the caller's).
    int learn_expression(Bddexpression* e);
    Bddexpression* exp_by_index(long i) const;
    Bddexpression* exp_by_name(const String& name) const;
    // The k-th equation in index order.
    Bddexpression* exp(int k) const;
    int exp_number() const { return static_cast<int>(defined.size()); }
    const std::vector<Bddexpression*>& Exp_table() const { return exp_table; }
    void update_nb_level(int n) { nb_level = n; }

    int compute_dates();
    std::list<long> loop_detection();
    // Breaks the loops by Shannon expansion on variables of cuts; returns the
    // indices of the variables created, ok tells whether no loop is left.
    // Each split doubles the equations of the loops: past
    // max_loop_breaking_equations created ones it gives up (ok 0, and
    // Loop_breaking_too_large() then holds).
    std::set<long> loop_breaking(const std::set<long>& cuts, int& ok);
    static const long max_loop_breaking_equations = 1L << 17;
    bool Loop_breaking_too_large() const { return loops_too_large; }
    std::list<long> earliest_sort() const;
    std::list<long> latest_sort() const;
    void early_propagation(long i, int d);
    void late_propagation(long i, int d);
    void clear_effect_early_propagation(long i);
    void clear_effect_late_propagation(long i);
    void clear_privious_dependances_and_dates(long i);
    void rebuild_privious_dependances_and_dates(long i);

    void stat(std::ostream& out) const;
    friend std::ostream& operator<<(std::ostream& out, const Bddexpressionwood& wood);

private:
    friend class Bddexpression;

    // Weight of the equation of i in propagation, 1 without equation.
    int weight_of(long i) const;
    // Longest-path dating from i along next (down for early dates, up for
    // late ones), and the clearing of what such a dating reached.
    void propagate_date(std::vector<int>& date, const std::vector<std::set<long>>& next, long i, int d);
    void clear_dates(std::vector<int>& date, const std::vector<std::set<long>>& next, long i);
    struct date_walk;
    // Where a dating walk that climbs around a loop enters index c at
    // date dc: later by whole turns of the loop when the turns it has made
    // show what the next ones do (their dates set meanwhile).
    int skip_turns(date_walk& walk, std::vector<int>& date, long c, int dc);
    void resize_arrays(int new_length);

    int shared_manager;
    bddpp_manager* manager;
    std::set<long> defined;
    int nb_vars;
    int length;
    std::vector<Bddexpression*> exp_table;
    std::vector<std::set<long>> up;
    std::vector<int> early;
    std::vector<std::set<long>> down;
    std::vector<int> late;
    int nb_level;
    bool loops_too_large = false;
    // While set, entering or changing an equation keeps the dependencies
    // but leaves the dates alone (loop_breaking recomputes them all).
    bool dates_deferred = false;
    // The dating walks' stack and records, kept from one walk to the next.
    std::unique_ptr<date_walk> walk;
};

#endif
