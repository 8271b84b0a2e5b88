// The stages of a compilation before a mode builds its automaton, in their
// order: reading the chart, its BDD form, its checks, the interpreted-
// parallelism proof and the chart transformations. The driver calls them in
// one call; a refused chart ends the call with its kelm_error.
#ifndef KELM_CHART_STAGES_H
#define KELM_CHART_STAGES_H

#include "kelm_compil.h"
#include "trace_modes.h"

#include <iosfwd>
#include <list>
#include <memory>

class class_gt_parser;

// What the stages need of the run's options.
struct chart_settings {
    trace_options traces;
    // -step: every transition guarded.
    bool step = false;
    bool noipcheck = false;
    // -simul: every step exported as two outputs.
    bool simul = false;
};

// The moment when the chart has passed its checks, before any
// transformation (the driver draws it then). Warnings go to the reporter.
class chart_stages_observer {
public:
    virtual ~chart_stages_observer() = default;
    virtual void checked(const tpen_fichier& chart) = 0;
};

// A chart read, checked and transformed, ready for a compilation mode.
struct prepared_chart {
    prepared_chart();
    prepared_chart(prepared_chart&&) noexcept;
    prepared_chart& operator=(prepared_chart&&) noexcept;
    ~prepared_chart();
    tpen_fichier& chart() const;

    // Owns the chart.
    std::unique_ptr<class_gt_parser> parser;
    std::unique_ptr<tpen_BDD_fichier> form;
    // The impulse outputs as declared, before -simul adds outputs.
    std::list<String> impulse_outputs;
};

// Runs the stages on the chart text in (file: its name in messages); the
// traces go to log. Ends with the kelm_error of the first fatal condition.
prepared_chart prepare_chart(std::istream& in, const String& file, std::ostream& log, const chart_settings& settings,
                             const bdd_policy& policy, chart_stages_observer& observer);

// Names that are no variable of the chart read as 0; each (name, text) once,
// as a warning. Action conditions are parsed by the compilation: the driver
// calls it again after it.
void report_unknown_names(tpen_BDD_fichier& form);
// The same warning for each (name, expression text) given.
void report_unknown_names(const std::vector<std::pair<String, String>>& unknown_names);

// The chart transformations, applied once the chart is checked and proved:
// today -simul's export of the steps. The BDD form holds the chart, so it
// sees them.
void apply_chart_transformations(tpen_fichier& chart, const chart_settings& settings);

#endif
