// The symbolic stability search, written once: one reaction of the chart
// from a situation, followed level by level for all input valuations at
// once and split on input literals whenever the next level depends on them,
// with its trace. The representation of the sets and of the valuation is the
// algebra's (reaction_rules.h), which adds for the search:
//   nb_etapes(), x(s)             the steps and the variable Xs of each
//   variables(E)                  the variables of an event set, in increasing order
//   nouvelle_valuation()          every value unknown, every receptivity whole
//   impulsions(j)                 the (output, action) pairs of j's impulse outputs
//   condition_action(j, k)        the condition of the k-th action of step j
//   chart()                       the chart
// and ajoute_tous(E, F), vide(E) on its event sets. A valuation has
// vrai(v), faux(v), contraint_contexte(C), contraintes_evol(), receptivite(t)
// and operator<<; a copy keeps the residual functions and forgets the values.
#ifndef KELM_SEARCH_CASES_H
#define KELM_SEARCH_CASES_H

#include "kelm_compil.h"
#include "reaction_rules.h"
#include "kelm_valuation.h"

#include <deque>
#include <ostream>
#include <set>
#include <vector>

// " soit {" + the prefixed name of each element, separated by "," + "}".
template <class S, class Nom>
void affiche_soit(std::ostream& out, const S& ensemble, const char* prefixe, const Nom& nom)
{
    out << " soit {";
    const char* separateur = "";
    pour_chaque(ensemble, [&](int e) {
        out << separateur << prefixe << nom(e);
        separateur = ",";
    });
    out << "}";
}

// " soit {X<name>,...}", " soit {<name>,...}", " soit {t<number>,...}".
template <class S> void affiche_noms_etapes(std::ostream& out, const tpen_BDD_fichier& chart, const S& etapes)
{
    affiche_soit(out, etapes, "X", [&](int s) { return chart.nom_etape(s); });
}

template <class S> void affiche_noms_variables(std::ostream& out, const tpen_BDD_fichier& chart, const S& variables)
{
    affiche_soit(out, variables, "", [&](int v) { return chart.nom_variable(v); });
}

template <class S>
void affiche_numeros_transitions(std::ostream& out, const tpen_BDD_fichier& chart, const S& transitions)
{
    affiche_soit(out, transitions, "t", [&](int t) { return chart.num_grafcet_transition(t); });
}

namespace recherche {

// The trace of one search; nothing is written unless explain is set.
template <class A> class trace {
public:
    trace(const A& a, bool explain, std::ostream& out) : a(a), chart(a.chart()), explain(explain), out(out) {}

    explicit operator bool() const { return explain; }
    std::ostream& flux() { return out; }
    String texte(const bdd& f) const { return chart.bddtoString(f, 0, "", ""); }

    // "xi={..} soit {X..}" on one line.
    template <class S> void situation(const char* label, const S& X)
    {
        out << label << "xi=" << ensemble2S(X);
        affiche_noms_etapes(out, chart, X);
        out << std::endl;
    }
    // "Ecp={..} soit {..}" on one line.
    template <class E> void evenements(const char* label, const E& events)
    {
        const auto& V = a.variables(events);
        out << label << ensemble2S(V);
        affiche_noms_variables(out, chart, V);
        out << std::endl;
    }
    // "Ecp={..}", then " soit {..}" on the next line.
    template <class E> void evenements_deux_lignes(const char* label, const E& events)
    {
        const auto& V = a.variables(events);
        out << label << ensemble2S(V) << std::endl;
        affiche_noms_variables(out, chart, V);
        out << std::endl;
    }
    template <class S> void transitions(const char* label, const S& T)
    {
        out << label << ensemble2S(T);
        affiche_numeros_transitions(out, chart, T);
        out << std::endl;
    }

private:
    const A& a;
    const tpen_BDD_fichier& chart;
    bool explain;
    std::ostream& out;
};

// The inputs of K under which a transition of T stays undecided because its
// receptivity under V still depends on the internal variables; K when there
// are none (the transitions then wait for one another).
template <class V>
bdd entrees_indecises(tpen_BDD_fichier& chart, const V& valuation, const bdd& K, const std::set<int>& T)
{
    bddpp_manager* m = chart.man();
    bdd indecises = m->Bdd_zero();
    for (int t : T) {
        const bdd r = valuation.receptivite(t);
        const bdd peut_etre_vraie = sur_entrees(chart, r);
        const bdd non_r = m->Bdd_not(r);
        const bdd peut_etre_fausse = sur_entrees(chart, non_r);
        const bdd les_deux = m->Bdd_and(peut_etre_vraie, peut_etre_fausse);
        indecises = m->Bdd_or(indecises, les_deux);
    }
    const bdd precises = m->Bdd_and(K, indecises);
    return m->Bdd_is_zero_tautologic(precises) ? K : precises;
}

} // namespace recherche

// The search from X0 with the step events Ecp0 known to occur and Eca0 known
// not to: evolutions receives one record per case, in the order the cases
// conclude; the result is PFI_STABLE, PFI_CYCLE or PFI_INDETERMINISME with
// the transitions to report in culprits (PFI_symbolique). With echec, each
// case also keeps the transitions it fired level after level, and the
// failing case is described there. With limite_cas, the search gives up
// (PFI_ABANDON) as soon as more cases than that are concluded or pending.
template <class A>
int recherche_stabilite(A& a, const typename A::etapes& X0, const typename A::evenements& Ecp0,
                        const typename A::evenements& Eca0,
                        std::vector<evolution_trouvee<typename A::etapes>>& evolutions, std::set<int>* culprits,
                        bool explain, std::ostream& trace_out, tpe_lieu_echec* echec = nullptr,
                        size_t limite_cas = 0)
{
    using etapes = typename A::etapes;
    using transitions = typename A::transitions;
    using evenements = typename A::evenements;
    using valuation = typename A::valuation;
    struct cas {
        etapes X;
        evenements Ecp, Eca;
        transitions Tcf, Tcnf;
        valuation V;
        // With echec: the levels fired so far.
        std::vector<transitions> niveaux;
    };

    tpen_BDD_fichier& chart = a.chart();
    bddpp_manager* m = chart.man();
    recherche::trace<A> tr(a, explain, trace_out);
    std::ostream& out = tr.flux();
    const transitions gardees_hors_X0 = regles::gardees_hors(a, X0);

    evolutions.clear();
    culprits->clear();
    valuation V = a.nouvelle_valuation();
    bdd K = m->Bdd_one();
    int W = 0;
    if (tr)
        out << "demarrage PFI SYMBOLIQUE" << std::endl
            << "pre-iteration " << std::endl
            << "contexte booleen= " << tr.texte(K) << std::endl
            << "assertion generale= " << tr.texte(chart.bdd_assertion_generale()) << std::endl;

    // The valuation at the start of the reaction under the input condition C.
    auto depart = [&](valuation& U, const bdd& C) {
        for (int s = 0; s < a.nb_etapes(); ++s) {
            if (contient(X0, s))
                U.vrai(a.x(s));
            else
                U.faux(a.x(s));
        }
        pour_chaque(a.variables(Ecp0), [&](int v) { U.vrai(v); });
        pour_chaque(a.variables(Eca0), [&](int v) { U.faux(v); });
        U.contraint_contexte(C);
    };
    etapes X = X0;
    evenements Ecp = Ecp0;
    evenements Eca = Eca0;
    depart(V, K);
    transitions Tcf = a.transitions_vides();
    transitions Tcnf = regles::Tcnf(a, X0, gardees_hors_X0, Eca, V);
    transitions Tpf = regles::Tpf(a, X0, Ecp, V);
    if (tr) {
        out << "premier contexte" << std::endl << V;
        out << "xi=" << ensemble2S(X) << std::endl;
        affiche_noms_etapes(out, chart, X);
        out << std::endl;
        tr.evenements_deux_lignes("Ecp=", Ecp);
        tr.evenements_deux_lignes("Eca=", Eca);
        out << "Tcf=" << ensemble2S(Tcf) << std::endl << V;
        tr.transitions("Tcnf=", Tcnf);
        tr.transitions("Tpf=", Tpf);
    }

    std::deque<cas> en_attente;
    en_attente.push_back({X, Ecp, Eca, Tcf, Tcnf, V, {}});
    std::vector<transitions> niveaux;

    while (!en_attente.empty()) {
        if (limite_cas && en_attente.size() + evolutions.size() > limite_cas)
            return PFI_ABANDON;
        {
            cas& c = en_attente.front();
            X = std::move(c.X);
            Ecp = std::move(c.Ecp);
            Eca = std::move(c.Eca);
            Tcf = std::move(c.Tcf);
            Tcnf = std::move(c.Tcnf);
            V = std::move(c.V);
            niveaux = std::move(c.niveaux);
            en_attente.pop_front();
        }
        K = V.contraintes_evol();
        Tpf = regles::Tpf(a, X0, Ecp, V);
        transitions Tsf = regles::Tsf(a, X0, X, V);
        transitions Tk = regles::Tk(a, Tsf, Tcf, Tcnf, Ecp, Eca);
        if (tr) {
            out << std::endl << "depilement d'un contexte" << std::endl;
            tr.situation("", X);
            tr.evenements("Ecp=", Ecp);
            tr.evenements("Eca=", Eca);
            tr.transitions("Tcf=", Tcf);
            tr.transitions("Tcnf=", Tcnf);
            out << V << std::endl;
            tr.transitions("Tpf=", Tpf);
            tr.transitions("Tsf=", Tsf);
            tr.transitions("Tk=", Tk);
        }

        bool cycle = false;
        for (;;) {
            ++W;
            if (echec && !vide(Tk))
                niveaux.push_back(Tk);
            retire_tous(X, regles::pre_de(a, Tk));
            ajoute_tous(X, regles::post_de(a, Tk));
            ajoute_tous(X, regles::restantes_actives(a, X0, Ecp));
            ajoute_tous(Tcf, Tk);
            const evenements dEcp = regles::delta_Ecp(a, Ecp, Tpf);
            Tcnf = regles::Tcnf(a, X0, gardees_hors_X0, Eca, V);
            const evenements dEca = regles::delta_Eca(a, Eca, Tcnf);
            pour_chaque(a.variables(dEcp), [&](int v) { V.vrai(v); });
            pour_chaque(a.variables(dEca), [&](int v) { V.faux(v); });
            ajoute_tous(Ecp, dEcp);
            ajoute_tous(Eca, dEca);
            Tpf = regles::Tpf(a, X0, Ecp, V);
            Tsf = regles::Tsf(a, X0, X, V);
            Tk = regles::Tk(a, Tsf, Tcf, Tcnf, Ecp, Eca);
            if (tr) {
                tr.situation("pre-conclusion: ", X);
                out << std::endl << "iteration " << W << std::endl;
                tr.transitions("Tcf=", Tcf);
                tr.transitions("Tcnf=", Tcnf);
                tr.evenements_deux_lignes("Ecp=", Ecp);
                tr.evenements_deux_lignes("Eca=", Eca);
                out << V;
                tr.transitions("Tpf=", Tpf);
                tr.transitions("Tsf=", Tsf);
                tr.transitions("Tk=", Tk);
            }

            if (rencontre(Tk, Tcf)) {
                if (tr)
                    out << "intersection de Tk et de Tcf non vide ==> CYCLE !!!" << std::endl;
                cycle = true;
                break;
            }
            if (vide(Tk)) {
                const bdd Y = regles::help_Tpf(a, X0, Ecp, Tcnf, Tcf, V);
                if (tr)
                    out << " suite de l'evolution depend de " << tr.texte(Y) << std::endl;
                if (!m->Bdd_is_zero_tautologic(Y)) {
                    en_attente.push_back({X, Ecp, Eca, Tcf, Tcnf, V, echec ? niveaux : std::vector<transitions>()});
                    valuation& V2 = en_attente.back().V;
                    const bdd KY = m->Bdd_and(K, Y);
                    V2.contraint_contexte(KY);
                    const bdd nonY = m->Bdd_not(Y);
                    K = m->Bdd_and(K, nonY);
                    V.contraint_contexte(K);
                    if (tr) {
                        out << " --> valuation a etudier plus tard : " << std::endl << V2;
                        tr.situation("pour ", X);
                        out << std::endl << " --> valuation a etudier maintenant : " << std::endl << V;
                        tr.situation("pour ", X);
                        out << std::endl;
                    }
                    continue;
                }
            }
            // dEcp came from the Tpf of the previous level; after a split the
            // new constraint may have made more transitions count as firing,
            // whose events are still to be drawn before the case is stable.
            if (vide(Tk) && vide(dEcp) && vide(dEca) && vide(regles::delta_Ecp(a, Ecp, Tpf)))
                break;
        }

        if (tr)
            out << std::endl << " CONCLUSION FINALE :" << std::endl;
        if (cycle || reunion(Tcf, Tcnf) != a.toutes_transitions()) {
            if (!cycle && tr) {
                out << "NON PARTITION sur les ensembles Tcnf et Tcf" << std::endl;
                tr.transitions("Tcnf=", Tcnf);
                tr.transitions("Tcf=", Tcf);
            }
            // Inputs that the assertions forbid never come.
            std::vector<bdd> permis;
            const verdict_echec verdict = juge_cas_en_echec(chart, K, permis, tr ? &out : nullptr);
            if (verdict == ECHEC_AVERE) {
                *culprits = en_ensemble(cycle ? inter(Tk, Tcf)
                                              : difference(a.toutes_transitions(), reunion(Tcf, Tcnf)));
                const int r = cycle ? PFI_CYCLE : PFI_INDETERMINISME;
                if (echec) {
                    *echec = {r, *culprits, K, {}};
                    for (const transitions& niveau : niveaux)
                        echec->niveaux.push_back(en_ensemble(niveau));
                    if (cycle)
                        echec->niveaux.push_back(en_ensemble(Tk));
                    else
                        echec->cond = recherche::entrees_indecises(chart, V, K, *culprits);
                }
                if (tr)
                    out << "PFI_symbolique termine" << std::endl;
                return r;
            }
            // Dropped, or searched again from the start for each cube allowed.
            for (const bdd& cube : permis) {
                valuation V0 = a.nouvelle_valuation();
                depart(V0, cube);
                const transitions Tcnf0 = regles::Tcnf(a, X0, gardees_hors_X0, Eca0, V0);
                en_attente.push_back({X0, Ecp0, Eca0, a.transitions_vides(), Tcnf0, V0, {}});
            }
            continue;
        }

        // Impulse outputs of every step activated during the reaction.
        evolution_trouvee<etapes> e{X, K, std::vector<bdd>(chart.nbr_outputs(), m->Bdd_zero())};
        pour_chaque(a.par_re(Ecp), [&](int j) {
            for (const std::pair<int, int>& impulsion : a.impulsions(j)) {
                const bdd condition = a.condition_action(j, impulsion.second);
                e.actions[impulsion.first] = m->Bdd_or(e.actions[impulsion.first], condition);
            }
        });
        evolutions.push_back(std::move(e));
        if (tr) {
            const evolution_trouvee<etapes>& f = evolutions.back();
            out << "contexte final : " << tr.texte(K) << std::endl
                << "  " << trans_instantanee(en_ensemble(X0), en_ensemble(f.final), f.actions.data(), f.cond, &chart)
                << std::endl;
        }
    }

    if (tr)
        out << "PFI_symbolique termine" << std::endl;
    return PFI_STABLE;
}

#endif
