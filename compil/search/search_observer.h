// What the search by cases (search_cases.h) reports as it goes, handed to it
// as an observer: the search itself writes nothing. The base observer does
// nothing; trace_texte writes the trace of -explain, as the log and the
// standard output have always shown it.
#ifndef KELM_SEARCH_OBSERVER_H
#define KELM_SEARCH_OBSERVER_H

#include "kelm_compil.h"
#include "level_step.h"

#include <ostream>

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
    affiche_soit(out, etapes, "X", [&](int s) { return chart.chart().nom_etape(s); });
}

template <class S> void affiche_noms_variables(std::ostream& out, const tpen_BDD_fichier& chart, const S& variables)
{
    affiche_soit(out, variables, "", [&](int v) { return chart.nom_variable(v); });
}

template <class S>
void affiche_numeros_transitions(std::ostream& out, const tpen_BDD_fichier& chart, const S& transitions)
{
    affiche_soit(out, transitions, "t", [&](int t) { return chart.chart().num_grafcet_transition(t); });
}

namespace recherche {

// The moments of one search by cases, in the order they come.
template <class A> class observateur {
public:
    using etat = regles::etat<A>;
    using etapes = typename A::etapes;
    using valuation = typename A::valuation;

    virtual ~observateur() = default;

    // The search starts from the input condition K.
    virtual void demarrage(const bdd& /*K*/) {}
    // The first case is set up: its Tcf, Tcnf and Tpf are known.
    virtual void premier_contexte(const etat& /*e*/) {}
    // A case is taken from the queue, the sets of its level computed.
    virtual void depilement(const etat& /*e*/) {}
    // Level W of the case is computed.
    virtual void niveau(const etat& /*e*/, int /*W*/) {}
    // Tk meets Tcf.
    virtual void cycle() {}
    // Nothing fires: the evolution depends next on Y (0 for nothing).
    virtual void dependance(const bdd& /*Y*/) {}
    // The case split on Y: plus_tard queued, e goes on.
    virtual void separation(const valuation& /*plus_tard*/, const etat& /*e*/) {}
    // The case concluded.
    virtual void conclusion() {}
    // Without a cycle, some transition neither fired nor blocked.
    virtual void non_partition(const etat& /*e*/) {}
    // Where juge_cas_en_echec tells why a failing case is dropped or
    // searched again; nullptr for nowhere.
    virtual std::ostream* flux_des_echecs() { return nullptr; }
    // The case is stable under the input condition K; e.Tcf holds every
    // transition it fired.
    virtual void stable(const etat& /*e*/, const bdd& /*K*/) {}
    // The case is stable: f is its evolution from X0.
    virtual void evolution(const etapes& /*X0*/, const evolution_trouvee<etapes>& /*f*/) {}
    // The search ends, whatever its result.
    virtual void fin() {}
};

// The trace of -explain on out.
template <class A> class trace_texte : public observateur<A> {
public:
    using typename observateur<A>::etat;
    using typename observateur<A>::etapes;
    using typename observateur<A>::valuation;

    trace_texte(const A& a, std::ostream& out) : a(a), chart(a.chart()), out(out) {}

    void demarrage(const bdd& K) override
    {
        out << "demarrage PFI SYMBOLIQUE" << std::endl
            << "pre-iteration " << std::endl
            << "contexte booleen= " << texte(K) << std::endl
            << "assertion generale= " << texte(chart.bdd_assertion_generale()) << std::endl;
    }

    void premier_contexte(const etat& e) override
    {
        out << "premier contexte" << std::endl << e.V;
        out << "xi=" << ensemble2S(e.X) << std::endl;
        affiche_noms_etapes(out, chart, e.X);
        out << std::endl;
        evenements_deux_lignes("Ecp=", e.Ecp);
        evenements_deux_lignes("Eca=", e.Eca);
        out << "Tcf=" << ensemble2S(e.Tcf) << std::endl << e.V;
        transitions("Tcnf=", e.Tcnf);
        transitions("Tpf=", e.Tpf);
    }

    void depilement(const etat& e) override
    {
        out << std::endl << "depilement d'un contexte" << std::endl;
        situation("", e.X);
        evenements("Ecp=", e.Ecp);
        evenements("Eca=", e.Eca);
        transitions("Tcf=", e.Tcf);
        transitions("Tcnf=", e.Tcnf);
        out << e.V << std::endl;
        transitions("Tpf=", e.Tpf);
        transitions("Tsf=", e.Tsf);
        transitions("Tk=", e.Tk);
    }

    void niveau(const etat& e, int W) override
    {
        situation("pre-conclusion: ", e.X);
        out << std::endl << "iteration " << W << std::endl;
        transitions("Tcf=", e.Tcf);
        transitions("Tcnf=", e.Tcnf);
        evenements_deux_lignes("Ecp=", e.Ecp);
        evenements_deux_lignes("Eca=", e.Eca);
        out << e.V;
        transitions("Tpf=", e.Tpf);
        transitions("Tsf=", e.Tsf);
        transitions("Tk=", e.Tk);
    }

    void cycle() override { out << "intersection de Tk et de Tcf non vide ==> CYCLE !!!" << std::endl; }

    void dependance(const bdd& Y) override { out << " suite de l'evolution depend de " << texte(Y) << std::endl; }

    void separation(const valuation& plus_tard, const etat& e) override
    {
        out << " --> valuation a etudier plus tard : " << std::endl << plus_tard;
        situation("pour ", e.X);
        out << std::endl << " --> valuation a etudier maintenant : " << std::endl << e.V;
        situation("pour ", e.X);
        out << std::endl;
    }

    void conclusion() override { out << std::endl << " CONCLUSION FINALE :" << std::endl; }

    void non_partition(const etat& e) override
    {
        out << "NON PARTITION sur les ensembles Tcnf et Tcf" << std::endl;
        transitions("Tcnf=", e.Tcnf);
        transitions("Tcf=", e.Tcf);
    }

    std::ostream* flux_des_echecs() override { return &out; }

    void evolution(const etapes& X0, const evolution_trouvee<etapes>& f) override
    {
        out << "contexte final : " << texte(f.cond) << std::endl
            << "  " << trans_instantanee(en_ensemble(X0), en_ensemble(f.final), f.actions.data(), f.cond, &chart)
            << std::endl;
    }

    void fin() override { out << "PFI_symbolique termine" << std::endl; }

private:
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

    const A& a;
    tpen_BDD_fichier& chart;
    std::ostream& out;
};

} // namespace recherche

#endif
