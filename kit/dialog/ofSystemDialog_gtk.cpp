#include "ofSystemDialog.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <mutex>
#include <utility>

#include "ofLog.h"
#include "ofModalWindow.h"
#include "ofSystemDialogTestHooks.h"

namespace {

constexpr int kMaxAnswerLength = 16383;

std::mutex answerMutex;
ofSystemDialogControl::TextBoxAnswer testAnswer;

// GTK is set up once for the process, on first use. gtk_init would end the process without a display;
// gtk_init_check reports it instead. GTK must not switch the C locale: number texts written to files
// (settings, PLY) rely on the "C" decimal point.
bool gtkReady() {
    static const bool ready = [] {
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return ready;
}

void drainGtkEvents() {
    while (gtk_events_pending()) gtk_main_iteration();
}

// Makes the box transient for the program's window (an X11 window of another toolkit). Returns the
// foreign window's handle for the caller to release after the box, or null where this can't be done.
GdkWindow* makeTransientFor(GtkWidget* dialog, unsigned long nativeParent) {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gtk_widget_get_display(dialog);
    if (nativeParent == 0 || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, nativeParent);
    if (!parent) return nullptr;
    gtk_widget_realize(dialog);
    gdk_window_set_transient_for(gtk_widget_get_window(dialog), parent);
    return parent;
#else
    (void)dialog;
    (void)nativeParent;
    return nullptr;
#endif
}

std::string runTextBox(const std::string& question, const std::string& text) {
    GtkWidget* dialog = gtk_dialog_new_with_buttons(question.c_str(), nullptr, GTK_DIALOG_MODAL, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 10);
    gtk_box_set_spacing(GTK_BOX(content), 8);
    GtkWidget* label = gtk_label_new(question.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(entry), kMaxAnswerLength);
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 40);
    gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 0);
    // The program's window is disabled while the box is shown: the box stays above it (transient for it,
    // where the window system has such a thing) and what is typed or clicked into it is dropped.
    const ofModalWindowHooks window = ofGetModalWindowHooks();
    GdkWindow* parent = makeTransientFor(dialog, window.nativeWindow ? window.nativeWindow() : 0);
    if (window.setInputEnabled) window.setInputEnabled(false);
    gtk_widget_show_all(dialog);

    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    std::string answer = response == GTK_RESPONSE_OK ? gtk_entry_get_text(GTK_ENTRY(entry)) : text;
    gtk_widget_destroy(dialog);
    if (parent) g_object_unref(parent);
    drainGtkEvents();  // lets the box disappear from the screen now, not at the next dialog
    if (window.setInputEnabled) window.setInputEnabled(true);
    return answer;
}

}  // namespace

std::string ofSystemTextBoxDialog(std::string question, std::string text) {
    ofSystemDialogControl::TextBoxAnswer answer;
    {
        std::lock_guard<std::mutex> lock(answerMutex);
        answer = testAnswer;
    }
    if (answer) return answer(question, text);
    if (!gtkReady()) {
        ofLogError("ofSystemTextBoxDialog") << "can't show the box \"" << question
                                           << "\" (no display): taking the default answer \"" << text << "\"";
        return text;
    }
    return runTextBox(question, text);
}

namespace ofSystemDialogControl {

void setTextBoxAnswer(TextBoxAnswer answer) {
    std::lock_guard<std::mutex> lock(answerMutex);
    testAnswer = std::move(answer);
}

void useRealDialogs() { setTextBoxAnswer(nullptr); }

}  // namespace ofSystemDialogControl
