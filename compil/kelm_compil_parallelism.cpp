// The check that every alternative divergence is exclusive: two transitions
// that follow one step must not be able to fire together.
#include "kelm_compil.h"

// Returns one line for each pair of transitions that follow a common step and whose receptivities
// can hold together under the general assertion. An empty string means every divergence is
// exclusive. A step followed by three transitions gives three pairs to test.
String tpen_BDD_fichier::check_interpreted_parallelism() const
{
    const tpen_fichier& chart = *source;
    String result;
    for (int s = 0; s < chart.nbr_etapes(); ++s) {
        const std::set<int> suivantes = chart.ens_ident_post_etape(s);
        for (auto i = suivantes.begin(); i != suivantes.end(); ++i) {
            // Starting j just after i tests each unordered pair of the step once and never pairs a
            // transition with itself.
            for (auto j = std::next(i); j != suivantes.end(); ++j) {
                const bdd r1 = bdd_receptivite_transition(*i);
                const bdd r2 = bdd_receptivite_transition(*j);
                const bdd ensemble = manager->Bdd_and(r1, r2);
                const bdd R = manager->Bdd_and(ensemble, assertion_generale);
                if (manager->Bdd_is_zero_tautologic(R))
                    continue;
                result += "interpreted parallelism between t" + std::to_string(chart.num_grafcet_transition(*i)) +
                          " (" + chart.ma_table_transitions()[*i].receptivite + ") and t" +
                          std::to_string(chart.num_grafcet_transition(*j)) + " (" +
                          chart.ma_table_transitions()[*j].receptivite + ") !\n";
            }
        }
    }
    return result;
}
