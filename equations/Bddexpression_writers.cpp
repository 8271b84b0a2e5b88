// Per-target writers of one equation and of the whole wood, the equations
// in earliest-date order.
#include "Bddexpression.h"
#include "network_printers.h"

#include <iostream>

using std::endl;

// Writes one equation as "variable = definition", either as sum-of-products text for the basic
// document or as an Esterel present/emit block. Each equation's writer first asks
// writable_var_name, which is empty when the wood, its manager, the variable or the definition is
// missing; in that case the writer writes nothing. The wood's writers take the equations in
// earliest-date order, and the Esterel one separates the blocks with parallel bars.
String Bddexpression::writable_var_name() const
{
    if (!wood || !wood->Manager() || !var.node() || !exp.node())
        return "";
    return wood->Manager()->Written_name_by_bdd(var);
}

void Bddexpression::put_basic_doc(std::ostream& out, int level) const
{
    const String v = writable_var_name();
    if (v.empty())
        return;
    out << v << " = ";
    wood->Manager()->Print_sop(" or ", " and ", "not ", "", out, exp, level);
}

void Bddexpression::put_esterel(std::ostream& out, int level) const
{
    const String v = writable_var_name();
    if (v.empty())
        return;
    out << "  present [" << Esterel_sop_string(*wood->Manager(), exp, level) << "] then" << endl;
    out << "    emit " << v << endl;
    out << "  end present";
}

// ---------------------------------------------------------------- the wood

void Bddexpressionwood::Put_basic_doc(std::ostream& out, int level) const
{
    for (const Bddexpression* e : earliest_equations()) {
        e->put_basic_doc(out, level);
        out << ";" << endl;
    }
}

void Bddexpressionwood::Put_esterel(std::ostream& out, int level) const
{
    bool first = true;
    for (const Bddexpression* e : earliest_equations()) {
        // The bars go before every block except the first, so n blocks get n-1 separators.
        if (!first)
            out << "  ||" << endl;
        first = false;
        e->put_esterel(out, level);
        out << endl;
    }
}
