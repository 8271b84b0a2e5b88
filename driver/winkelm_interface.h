// The window of the interactive mode: choosing the chart, ticking the targets
// and options, starting the compilation.
#ifndef KELM_WINKELM_INTERFACE_H
#define KELM_WINKELM_INTERFACE_H

#include "Stringpp.h"
#include "run_options.h"

#include <vector>

class Fl_Double_Window;
class Fl_Output;
class Fl_Button;
class Fl_Check_Button;
class Fl_Widget;
class chart_view;

// The window and the widgets that the event loop reads. Buttons have no
// callbacks: a click puts the widget into the toolkit's read queue, and the
// loop takes it from there.
class winkelm_interface {
public:
    // Builds the window; it is not shown yet.
    winkelm_interface();
    winkelm_interface(const winkelm_interface&) = delete;
    winkelm_interface& operator=(const winkelm_interface&) = delete;

    // Hands the program's arguments to the toolkit, ticks "reachable
    // situations", fills the version field and shows the window titled "kelm".
    void show(int& argc, char** argv);

    // How the event loop ended.
    enum loop_end { quit_chosen, compile_chosen, window_closed };

    // Polls events until "Quit", an accepted "Compile && Quit" or the window
    // being closed. chart_name is the base name of the last chart loaded;
    // on "Compile && Quit", options holds the ticked boxes.
    loop_end event_loop(String& chart_name, run_options& options);

    // Sets the option of every ticked check box; the other options are left alone.
    void set_options_from_boxes(run_options& options) const;

    Fl_Double_Window* window;
    Fl_Output* chart_name_field;
    Fl_Output* version_field;
    Fl_Button* load_button;
    // The Target column: a box per target of the table of targets that has
    // one, or per flavour of a target.
    struct target_box {
        target_id target;
        bool flavour;
        Fl_Check_Button* box;
    };
    std::vector<target_box> target_boxes;
    Fl_Check_Button* step_box;
    Fl_Check_Button* reachable_box;
    Fl_Check_Button* equational_box;
    Fl_Check_Button* simul_box;
    Fl_Check_Button* optimisation_box;
    Fl_Check_Button* noarrange_box;
    Fl_Check_Button* noipcheck_box;
    Fl_Check_Button* explain_box;
    Fl_Button* about_button;
    Fl_Button* compile_button;
    Fl_Button* quit_button;
    // The picture of the chart loaded last, right of the boxes.
    chart_view* picture;

private:
    // "Load": asks for a chart, records it in chart_name and the field, and
    // shows its picture.
    void load_chart(String& chart_name);
};

// The About box: the program's credits in a message box.
void fl_show_ms();

#endif
