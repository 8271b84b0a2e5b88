/*
 * Builds the interactive window at fixed pixel positions and turns clicks on it into a chart name
 * and a run_options. The constructor keeps a pointer to each widget the loop must recognise;
 * frames and titles become children of the open group and are not kept. show must run before
 * event_loop, since it starts the toolkit, ticks the default mode and fills in the version.
 * event_loop compares each widget taken from the read queue with those pointers.
 */
#include "winkelm_interface.h"

#include "Bddexpression.h"
#include "bddpp.h"
#include "chart_view.h"
#include "g_time.h"
#include "kelm.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Scroll.H>
#include <FL/fl_ask.H>
#include <FL/forms.H>

namespace {

// The label size shared by every frame, title, box and button of the window.
const int label_size = 12;

void make_frame(int x, int y, int w, int h)
{
    Fl_Box* frame = new Fl_Box(x, y, w, h);
    frame->box(FL_THIN_DOWN_FRAME);
    frame->labelsize(label_size);
}

void make_title(int x, int y, int w, int h, const char* label)
{
    Fl_Box* title = new Fl_Box(x, y, w, h, label);
    title->labelfont(FL_BOLD);
    title->labelsize(label_size);
}

Fl_Check_Button* make_check_box(int x, int y, int w, int h, const char* label)
{
    Fl_Check_Button* box = new Fl_Check_Button(x, y, w, h, label);
    box->box(FL_UP_BOX);
    box->down_box(FL_DOWN_BOX);
    box->labelsize(label_size);
    return box;
}

Fl_Button* make_button(int x, int y, int w, int h, const char* label)
{
    Fl_Button* button = new Fl_Button(x, y, w, h, label);
    button->labelfont(FL_BOLD);
    button->labelsize(label_size);
    return button;
}

// The rows of the Target column, top to bottom: a box per target of the
// table, and its flavour's box, indented, right under it.
const int target_box_rows[] = {115, 150, 185, 220, 256, 291, 326, 361, 396, 432, 469};

} // namespace

winkelm_interface::winkelm_interface()
{
    // The boxes keep the left 795 pixels; the chart's picture takes the rest.
    window = new Fl_Double_Window(1215, 525, "winkelm");
    window->labelsize(label_size);
    window->user_data(this);

    chart_name_field = new Fl_Output(174, 40, 581, 40);
    chart_name_field->labelsize(label_size);
    version_field = new Fl_Output(381, 10, 195, 25, "version");
    version_field->box(FL_NO_BOX);
    version_field->labelsize(label_size);
    load_button = make_button(15, 40, 145, 35, "Load");

    make_frame(15, 85, 150, 425);
    make_title(25, 90, 125, 20, "Target");
    // slot counts target boxes and flavour boxes alike. The targets of the window order and their
    // flavours together take the rows of target_box_rows from top to bottom, and must fit in its
    // eleven rows.
    size_t slot = 0;
    for (const target_row* row : targets_in_window_order()) {
        target_boxes.push_back(
            {row->id, false, make_check_box(25, target_box_rows[slot++], 125, 30, row->window_label)});
        // A flavour box sits 30 pixels right of its target's box. It records the same target with
        // flavour true, which set_options_from_boxes reads as altera.
        if (row->flavour)
            target_boxes.push_back(
                {row->id, true, make_check_box(55, target_box_rows[slot++], 95, 30, row->flavour->window_label)});
    }

    make_frame(175, 85, 135, 70);
    make_title(175, 90, 125, 20, "Behaviour");
    step_box = make_check_box(185, 115, 115, 30, "step by step");

    // Only the frame and title of the mode are made here; its two boxes are made below, inside
    // mode_group.
    make_frame(319, 85, 176, 105);
    make_title(323, 90, 162, 20, "Compilation mode");

    make_frame(505, 85, 250, 210);
    make_title(515, 95, 230, 20, "Other options");
    simul_box = make_check_box(515, 115, 230, 30, "pw3 simulator");
    optimisation_box = make_check_box(515, 150, 230, 30, "better optimisation");
    noarrange_box = make_check_box(515, 185, 230, 30, "no BDD variables reordering");
    noipcheck_box = make_check_box(515, 220, 230, 30, "no interpreted parallelism check");
    explain_box = make_check_box(515, 256, 230, 30, "explain compilation");

    about_button = make_button(566, 326, 120, 35, "About");
    compile_button = make_button(566, 386, 120, 35, "Compile && Quit");
    quit_button = make_button(566, 441, 120, 35, "Quit");

    // The two mode boxes exclude each other through the event loop, not
    // through the toolkit's radio type.
    Fl_Group* mode_group = new Fl_Group(25, 25, 469, 165);
    mode_group->labelsize(label_size);
    reachable_box = make_check_box(329, 116, 156, 30, "reachable situations");
    equational_box = make_check_box(329, 151, 156, 30, "equational");
    // Closes the group, so the frames and the chart area that follow belong to the window again.
    mode_group->end();

    make_frame(770, 40, 430, 470);
    make_title(780, 45, 410, 20, "Chart");
    Fl_Scroll* area = new Fl_Scroll(775, 70, 420, 435);
    area->box(FL_FLAT_BOX);
    area->color(FL_WHITE);
    picture = new chart_view(775, 70, 403, 418);
    area->end();

    window->end();
}

void winkelm_interface::show(int& argc, char** argv)
{
    fl_initialize(&argc, argv, "kelm", nullptr, 0);
    // Ticking "reachable situations" here makes exactly one mode box ticked at the start, in line
    // with equational being false by default.
    reachable_box->value(1);
    version_field->value(kelm_version);
    fl_show_form(window, FL_PLACE_MOUSE, FL_TRANSIENT, "kelm");
}

void winkelm_interface::load_chart(String& chart_name)
{
    const char* chosen = fl_show_file_selector("grafcet selection", "", "*.gt", "");
    // A cancelled selector gives nullptr, and chart_name and the field keep the last chart loaded.
    if (!chosen) {
        fl_show_message("", "FILE NOT FOUND!", "");
        return;
    }
    // The selector returns a buffer of its own: copy it before the next dialog.
    const String path = chosen;
    chart_name = path;
    chart_name_field->value(path.c_str());
    // A negative p means the path holds no ".gt". With "/d/pump.gt", chart_name becomes "/d/pump"
    // and the picture reads "/d/pump.gt". With "/d/pump.txt", chart_name stays the whole path, the
    // picture is asked for "/d/pump.txt.gt" and the error message follows.
    int p = find(path, ".gt");
    if (p >= 0)
        chart_name = my_before(path, p);
    // The file the compilation will read.
    picture->show_chart(chart_name + ".gt");
    if (p < 0)
        fl_show_message("ERROR IN LOADING FILE:", path.c_str(), "");
}

winkelm_interface::loop_end winkelm_interface::event_loop(String& chart_name, run_options& options)
{
    for (;;) {
        // Handles pending events without waiting. readqueue then gives a widget clicked since the
        // last poll, or nullptr, which matches no branch.
        Fl::check();
        Fl_Widget* clicked = Fl::readqueue();
        if (clicked == load_button) {
            load_chart(chart_name);
        } else if (clicked == reachable_box) {
            equational_box->value(0);
            reachable_box->value(1);
        } else if (clicked == equational_box) {
            equational_box->value(1);
            reachable_box->value(0);
        } else if (clicked == compile_button) {
            if (chart_name.empty()) {
                fl_show_message("", "FILE NOT SELECTED!", "");
            } else {
                set_options_from_boxes(options);
                return compile_chosen;
            }
        } else if (clicked == about_button) {
            fl_show_ms();
        } else if (clicked == quit_button) {
            return quit_chosen;
        }
        // Closing through the window manager hides the window without queueing a button, so the
        // loop checks for it after every poll.
        if (!window->shown())
            return window_closed;
        usleep(1000);
    }
}

// This only ever turns options on, so a switch already set on the command line stays set. The
// level becomes 2 when the optimisation box is ticked and otherwise stays as it was. reachable_box
// is not read: equational alone carries the mode.
void winkelm_interface::set_options_from_boxes(run_options& options) const
{
    for (const target_box& t : target_boxes) {
        if (!t.box->value())
            continue;
        options.targets.insert(t.target);
        // A ticked flavour box adds its target even when the target's own box is not ticked.
        if (t.flavour)
            options.altera = true;
    }
    auto ticked = [](Fl_Check_Button* box) { return box->value() != 0; };
    options.step = options.step || ticked(step_box);
    options.equational = options.equational || ticked(equational_box);
    options.simul = options.simul || ticked(simul_box);
    if (ticked(optimisation_box))
        options.level = 2;
    options.noarrange = options.noarrange || ticked(noarrange_box);
    options.noipcheck = options.noipcheck || ticked(noipcheck_box);
    options.explain = options.explain || ticked(explain_box);
}

void fl_show_ms()
{
    // Joins the version of kelm with those of the two BDD libraries into one message.
    const String credits = String("kelm ") + kelm_version + "\ncompilateur GRAFCET vers SC\nauteur Lomar\n\n" +
                           "Bddexpression version " + Bddexpression_version() + ", BDD version " + Bdd_version();
    fl_message("%s", credits.c_str());
}
