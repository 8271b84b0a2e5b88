// Debugging dumps of the equations and of the wood (log traces).
#include "Bddexpression.h"

#include <iostream>

using std::endl;

// Writes the members of s in ascending order between braces, separated by commas (for example
// {1,4,7}; an empty set gives {}), and returns out so further output can be chained.
static std::ostream& put_set(std::ostream& out, const std::set<long>& s)
{
    out << "{";
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (it != s.begin())
            out << ",";
        out << *it;
    }
    return out << "}";
}

std::ostream& operator<<(std::ostream& out, const Bddexpression& e)
{
    out << "(" << static_cast<const void*>(&e) << ") <" << e.name << "> "
        << "[type:" << e.usertype << "]";
    // Text shown when there is no right member: an abstract equation shows its definition name
    // followed by "()", any other shows "--".
    const String no_right_member = e.abstract ? e.exp_def + "()" : String("--");
    // With a manager, the variable and the right member print by name and as a sum of products.
    // With a wood but no manager, only the placeholder, weight and usertype print. Without a wood,
    // only an abstraction adds its definition; otherwise nothing follows the type.
    if (e.wood && e.wood->Manager()) {
        bddpp_manager* manager = e.wood->Manager();
        // A null variable handle prints "-" instead of a name.
        out << (e.var.node() ? manager->Name_var_by_bdd(e.var) : String("-")) << " = ";
        if (e.exp.node()) {
            manager->Print_sop(" + ", " * ", "!", "", out, e.exp, 1);
            if (e.abstract)
                out << "warning ABSTRACTION by " << e.exp_def << "()!";
        } else {
            out << no_right_member;
        }
        out << "  weight: " << e.weight << " usertype: " << e.usertype;
    } else if (e.wood) {
        out << "- = " << no_right_member << "  weight: " << e.weight << " usertype: " << e.usertype;
    } else if (e.abstract) {
        out << "- = " << e.exp_def << "()";
    }
    return out;
}

void Bddexpressionwood::stat(std::ostream& out) const
{
    // A null manager counts as zero variables in the comparison below.
    const int manager_vars = manager ? manager->Nb_vars() : 0;
    out << "wood Bddexpression statistics:" << endl;
    out << "  - adress: " << static_cast<const void*>(this) << endl;
    out << "  - bbd variables number of the bdd manager: " << manager_vars << endl;
    out << "  - variables number used : " << nb_vars << endl;
    if (manager_vars != nb_vars)
        out << "INTERNAL ERROR: bdd variables number doesn't corresponding !!!" << endl;
    out << "  - arrays's length  : " << length << endl;
    out << "  - expression ids set ";
    put_set(out, defined) << endl;
    out << "  - nb levels " << nb_level << endl;
    // Levels run from 0 to nb_level inclusive; each lists the defined indices whose early date,
    // then late date, equals it, so dates above nb_level are not listed.
    for (int level = 0; level <= nb_level; level++) {
        out << "      level: " << level << endl;
        out << "        early date: ";
        for (long i : defined)
            if (early[i] == level)
                out << i << " ";
        out << endl;
        out << "        late date: ";
        for (long i : defined)
            if (late[i] == level)
                out << i << " ";
        out << endl;
    }
    out << endl;
    out << "   earliest date sorting:" << endl;
    for (long i : earliest_sort())
        out << i << " ";
    out << endl << endl;
    out << "   latest date sorting:" << endl;
    for (long i : latest_sort())
        out << i << " ";
    out << endl << endl;
}

std::ostream& operator<<(std::ostream& out, const Bddexpressionwood& wood)
{
    wood.stat(out);
    out << "Equations list:" << endl;
    // Every index below nb_vars prints, including free variables, which show their manager name
    // followed by "= -".
    for (long i = 0; i < wood.nb_vars; i++) {
        out << i << ": ";
        if (wood.exp_table[i])
            out << *wood.exp_table[i];
        else
            out << wood.manager->Name_var_by_index(i) << " = - ";
        // up[i] prints as "from vars" and down[i] as "to vars".
        out << " dates (" << wood.early[i] << "," << wood.late[i] << ")"
            << " from vars ";
        put_set(out, wood.up[i]) << "  to vars ";
        put_set(out, wood.down[i]) << endl;
    }
    out << endl << "with level= " << wood.nb_level << " and " << wood.nb_vars << " BDD variables" << endl;
    return out;
}
