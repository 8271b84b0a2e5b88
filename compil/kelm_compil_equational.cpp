// The equational compilation of a chart into a b_automaton. Node ids of the
// equation manager are printed by the writers, so every formula is built
// left to right, one connective per statement.
#include "kelm_compil_equational.h"


#include <algorithm>
#include <iostream>
#include <list>

using std::endl;

namespace {

// The five declaration lists of a chart, in the order of the variables.
struct declarations {
    std::list<String> state, next, inputs, outputs, locals;
};

declarations declarations_of(const tpen_BDD_fichier& chart)
{
    declarations d;
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s) {
        const String n = chart.chart().nom_etape(s);
        d.state.push_back("X" + n);
        d.next.push_back("X" + n + "next");
        // Reset first: the other five are found at offsets 1 to 5 from it.
        for (const char* local : {"_Reset", "_Set"})
            d.locals.push_back("X" + n + local);
        for (const char* local : {"RE", "FE", "ZX", "RTL"})
            d.locals.push_back(local + n);
    }
    for (int i = 0; i < chart.chart().nbr_inputs(); ++i)
        d.inputs.push_back(chart.chart().nom_input(i));
    for (int j = 0; j < chart.chart().nbr_outputs(); ++j)
        d.outputs.push_back(chart.chart().nom_output(j));
    return d;
}

// Offsets of a step's locals from its Reset variable.
enum { OFFSET_SET = 1, OFFSET_RE = 2, OFFSET_FE = 3, OFFSET_ZX = 4, OFFSET_RTL = 5 };

long reset_index(bddpp_manager* m, const tpen_BDD_fichier& chart, int s)
{
    return m->Index_var_by_name("X" + chart.chart().nom_etape(s) + "_Reset");
}

bool acts_on_activation(int qualifier)
{
    return qualifier == ACTION_R || qualifier == ACTION_S || qualifier == ACTION_P;
}

// The register of step s with its RE, FE, ZX and RTL signals, then its
// actions added to the output equations.
void equations_of_step(const tpen_BDD_fichier& chart, int s, Bddexpressionwood* wood,
                       noms_inconnus_actions* unknown_names)
{
    bddpp_manager* m = wood->Manager();
    const String n = chart.chart().nom_etape(s);
    const long r = reset_index(m, chart, s);
    const bdd x = m->Bdd_var_by_name("X" + n);
    const bdd reset = m->Bdd_var_by_index(r);
    const bdd set = m->Bdd_var_by_index(r + OFFSET_SET);
    const bdd re = m->Bdd_var_by_index(r + OFFSET_RE);
    const bdd fe = m->Bdd_var_by_index(r + OFFSET_FE);
    const bdd zx = m->Bdd_var_by_index(r + OFFSET_ZX);
    const bdd rtl = m->Bdd_var_by_index(r + OFFSET_RTL);
    const bdd not_reset = m->Bdd_not(reset);
    const bdd not_x = m->Bdd_not(x);

    // (X and Set) or (X and not Reset) or (not Reset and Set): set and reset
    // together keep the register as it was.
    const bdd x_set = m->Bdd_and(x, set);
    const bdd x_not_reset = m->Bdd_and(x, not_reset);
    bdd next_value = m->Bdd_or(x_set, x_not_reset);
    const bdd not_reset_set = m->Bdd_and(not_reset, set);
    next_value = m->Bdd_or(next_value, not_reset_set);

    const bdd rtl_value = m->Bdd_or(x, set);

    const bdd reset_set = m->Bdd_and(reset, set);
    const bdd not_x_set = m->Bdd_and(not_x, set);
    const bdd re_value = m->Bdd_or(reset_set, not_x_set);

    const bdd x_reset = m->Bdd_and(x, reset);
    const bdd fe_value = m->Bdd_or(x_reset, reset_set);

    const bdd zero = m->Bdd_zero();
    new Bddexpression("X" + n + "next", wood, m->Bdd_var_by_name("X" + n + "next"), next_value);
    new Bddexpression("RTL" + n, wood, rtl, rtl_value);
    new Bddexpression("RE" + n, wood, re, re_value);
    new Bddexpression("FE" + n, wood, fe, fe_value);
    new Bddexpression("ZX" + n, wood, zx, next_value);
    new Bddexpression("X" + n + "_Reset", wood, reset, zero);
    new Bddexpression("X" + n + "_Set", wood, set, zero);

    for (const tpen_action& action : chart.chart().ma_table_etapes()[s].actions) {
        const int o = action.ident_output;
        if (o < 0 || o >= chart.chart().nbr_outputs()) {
            // No output equation to extend: the query writes its complaint.
            chart.chart().nom_output(o);
            continue;
        }
        Bddexpression* output = wood->exp_by_name(chart.chart().nom_output(o));
        if (!output)
            continue;
        int prio = 0;
        int error = 0;
        bdd condition = m->Parse_expression(action.condition, &prio, &error);
        if (error != 0)
            condition = zero;
        if (unknown_names) {
            for (const String& name : m->Parse_unknown_names()) {
                const std::pair<String, String> entry(name, action.condition);
                if (std::find(unknown_names->begin(), unknown_names->end(), entry) == unknown_names->end())
                    unknown_names->push_back(entry);
            }
        }
        const bdd term = m->Bdd_and(condition, acts_on_activation(action.qualificatif) ? re : zx);
        output->setBddExp(m->Bdd_or(output->getBddExp(), term), 0, 0);
    }
}

// Firing condition of transition t: its receptivity and the assertions,
// translated by name, and for each upstream step its activity at the start
// of the reaction (guarded) or its activity during the reaction (unguarded).
bdd firing_condition(tpen_BDD_fichier& chart, int t, bddpp_manager* m)
{
    bddpp_manager* chart_manager = chart.man();
    const bdd receptivity = chart.bdd_receptivite_transition(t);
    const bdd asserted = chart_manager->Bdd_and(receptivity, chart.bdd_assertion_generale());
    bdd fire = Bdd_isomorphe_by_name(m, chart_manager, asserted);
    const bool guarded = chart.transition_gardee(t) != 0;
    for (int s : chart.chart().ens_ident_pre_transition(t)) {
        const long r = reset_index(m, chart, s);
        const bdd activity = guarded ? m->Bdd_var_by_name("X" + chart.chart().nom_etape(s))
                                     : m->Bdd_var_by_index(r + OFFSET_RTL);
        fire = m->Bdd_and(fire, activity);
    }
    return fire;
}

void or_into(Bddexpression* e, const bdd& f)
{
    if (!e)
        return;
    bddpp_manager* m = f.manager_ref();
    e->setBddExp(m->Bdd_or(e->getBddExp(), f), 0, 0);
}

} // namespace

b_automaton* genere_systeme_equationnel(tpen_BDD_fichier& chart, std::ostream& log,
                                        noms_inconnus_actions* unknown_names, const trace_options& traces)
{
    if (traces.show)
        std::cout << "Definition des equations de comportements locaux:" << endl;
    if (traces.explain)
        log << "Definition of equations of local behavior model:" << endl;

    const declarations d = declarations_of(chart);
    b_autom_dec dec(d.state, d.next, d.inputs, d.outputs, d.locals, chart.man()->Policy());
    bddpp_manager* m = dec.manager_associe();
    std::vector<int> initial(m->Nb_vars(), 2);
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
        initial[s] = chart.chart().etape_initiale(s) ? 1 : 0;
    // The chart's assertions go into every firing condition instead.
    b_automaton* automaton = new b_automaton(&dec, initial.data(), m->Bdd_one(), m->Bdd_one());
    Bddexpressionwood* wood = automaton->wood_associee();

    for (int j = 0; j < chart.chart().nbr_outputs(); ++j) {
        const String name = chart.chart().nom_output(j);
        new Bddexpression(name, wood, m->Bdd_var_by_name(name), m->Bdd_zero());
    }
    for (int s = 0; s < chart.chart().nbr_etapes(); ++s)
        equations_of_step(chart, s, wood, unknown_names);

    for (int t = 0; t < chart.chart().nbr_transitions(); ++t) {
        const bdd fire = firing_condition(chart, t, m);
        for (int s : chart.chart().ens_ident_pre_transition(t))
            or_into(wood->exp_by_index(reset_index(m, chart, s)), fire);
        for (int s : chart.chart().ens_ident_post_transition(t))
            or_into(wood->exp_by_index(reset_index(m, chart, s) + OFFSET_SET), fire);
    }

    if (traces.show)
        std::cout << "   operation terminee ..." << endl;
    if (traces.explain)
        log << "finding wood:" << endl << *wood << endl;
    return automaton;
}
