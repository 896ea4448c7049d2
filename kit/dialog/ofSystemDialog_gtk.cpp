#include "ofSystemDialog.h"

#include <dlfcn.h>

// GTK's headers give the types and the function signatures only: the library itself is opened when the
// first box is shown, so a run that never asks anything doesn't load GTK's hundred libraries at start-up.
// Without the type checks, GTK's cast macros are plain casts and call nothing.
#define G_DISABLE_CAST_CHECKS
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <mutex>
#include <string>
#include <utility>

#include "ofLog.h"
#include "ofModalWindow.h"
#include "ofSystemDialogTestHooks.h"

namespace {

constexpr int kMaxAnswerLength = 16383;

std::mutex answerMutex;
ofSystemDialogControl::TextBoxAnswer testAnswer;

// Every GTK function the box calls, looked up in the library once it is opened. A call of one that is not
// listed here fails to link, since the program is not linked with GTK.
#define VKIT_GTK_FUNCTIONS(F)                                                                         \
    F(g_object_unref) F(gtk_disable_setlocale) F(gtk_init_check) F(gtk_events_pending)                  \
    F(gtk_main_iteration) F(gtk_dialog_new_with_buttons) F(gtk_window_set_keep_above)                   \
    F(gtk_window_set_position) F(gtk_dialog_set_default_response) F(gtk_dialog_get_content_area)        \
    F(gtk_container_set_border_width) F(gtk_box_set_spacing) F(gtk_label_new) F(gtk_label_set_xalign)   \
    F(gtk_entry_new) F(gtk_entry_set_max_length) F(gtk_entry_set_text) F(gtk_entry_set_activates_default) \
    F(gtk_entry_set_width_chars) F(gtk_box_pack_start) F(gtk_widget_show_all) F(gtk_dialog_run)         \
    F(gtk_entry_get_text) F(gtk_widget_destroy) F(gtk_widget_get_display) F(gtk_widget_realize)         \
    F(gtk_widget_get_window) F(gdk_window_set_transient_for)
#ifdef GDK_WINDOWING_X11
#define VKIT_GDK_X11_FUNCTIONS(F) \
    F(g_type_check_instance_is_a) F(gdk_x11_display_get_type) F(gdk_x11_window_foreign_new_for_display)
#else
#define VKIT_GDK_X11_FUNCTIONS(F)
#endif

struct Gtk {
#define VKIT_GTK_POINTER(name) decltype(&::name) name = nullptr;
    VKIT_GTK_FUNCTIONS(VKIT_GTK_POINTER)
    VKIT_GDK_X11_FUNCTIONS(VKIT_GTK_POINTER)
#undef VKIT_GTK_POINTER
};

// Opens GTK 3 and finds its functions; on failure says why in `error` and returns false. GTK stays loaded
// for the rest of the run (it can't be unloaded).
bool loadGtk(Gtk& gtk, std::string& error) {
    void* library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        error = dlerror();
        return false;
    }
#define VKIT_GTK_LOOK_UP(name)                                                 \
    gtk.name = reinterpret_cast<decltype(gtk.name)>(dlsym(library, #name));    \
    if (!gtk.name) {                                                           \
        error = "no " #name " in GTK";                                         \
        return false;                                                          \
    }
    VKIT_GTK_FUNCTIONS(VKIT_GTK_LOOK_UP)
    VKIT_GDK_X11_FUNCTIONS(VKIT_GTK_LOOK_UP)
#undef VKIT_GTK_LOOK_UP
    return true;
}

// GTK, loaded and set up once for the process on first use; null when it can't be, with the reason in
// `whyNot`. gtk_init would end the process without a display; gtk_init_check reports it instead. GTK
// must not switch the C locale: number texts written to files (settings, PLY) rely on the "C" decimal point.
const Gtk* readyGtk(std::string& whyNot) {
    static std::string failure;
    static const Gtk* const ready = []() -> const Gtk* {
        static Gtk gtk;
        if (!loadGtk(gtk, failure)) {
            failure = "GTK 3 can't be loaded: " + failure;
            return nullptr;
        }
        gtk.gtk_disable_setlocale();
        if (gtk.gtk_init_check(nullptr, nullptr) != TRUE) {
            failure = "no display";
            return nullptr;
        }
        return &gtk;
    }();
    whyNot = failure;
    return ready;
}

void drainGtkEvents(const Gtk& gtk) {
    while (gtk.gtk_events_pending()) gtk.gtk_main_iteration();
}

// Makes the box transient for the program's window (an X11 window of another toolkit). Returns the
// foreign window's handle for the caller to release after the box, or null where this can't be done.
GdkWindow* makeTransientFor(const Gtk& gtk, GtkWidget* dialog, unsigned long nativeParent) {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gtk.gtk_widget_get_display(dialog);
    const bool x11 = gtk.g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(display),
                                                     gtk.gdk_x11_display_get_type());
    if (nativeParent == 0 || !x11) return nullptr;
    GdkWindow* parent = gtk.gdk_x11_window_foreign_new_for_display(display, nativeParent);
    if (!parent) return nullptr;
    gtk.gtk_widget_realize(dialog);
    gtk.gdk_window_set_transient_for(gtk.gtk_widget_get_window(dialog), parent);
    return parent;
#else
    (void)gtk;
    (void)dialog;
    (void)nativeParent;
    return nullptr;
#endif
}

std::string runTextBox(const Gtk& gtk, const std::string& question, const std::string& text) {
    GtkWidget* dialog = gtk.gtk_dialog_new_with_buttons(question.c_str(), nullptr, GTK_DIALOG_MODAL, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    gtk.gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk.gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk.gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    GtkWidget* content = gtk.gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk.gtk_container_set_border_width(GTK_CONTAINER(content), 10);
    gtk.gtk_box_set_spacing(GTK_BOX(content), 8);
    GtkWidget* label = gtk.gtk_label_new(question.c_str());
    gtk.gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    GtkWidget* entry = gtk.gtk_entry_new();
    gtk.gtk_entry_set_max_length(GTK_ENTRY(entry), kMaxAnswerLength);
    gtk.gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    gtk.gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk.gtk_entry_set_width_chars(GTK_ENTRY(entry), 40);
    gtk.gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
    gtk.gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 0);
    // The program's window is disabled while the box is shown: the box stays above it (transient for it,
    // where the window system has such a thing) and what is typed or clicked into it is dropped.
    const ofModalWindowHooks window = ofGetModalWindowHooks();
    GdkWindow* parent = makeTransientFor(gtk, dialog, window.nativeWindow ? window.nativeWindow() : 0);
    if (window.setInputEnabled) window.setInputEnabled(false);
    gtk.gtk_widget_show_all(dialog);

    const gint response = gtk.gtk_dialog_run(GTK_DIALOG(dialog));
    std::string answer = response == GTK_RESPONSE_OK ? gtk.gtk_entry_get_text(GTK_ENTRY(entry)) : text;
    gtk.gtk_widget_destroy(dialog);
    if (parent) gtk.g_object_unref(parent);
    drainGtkEvents(gtk);  // lets the box disappear from the screen now, not at the next dialog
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
    std::string whyNot;
    const Gtk* gtk = readyGtk(whyNot);
    if (!gtk) {
        ofLogError("ofSystemTextBoxDialog") << "can't show the box \"" << question << "\" (" << whyNot
                                           << "): taking the default answer \"" << text << "\"";
        return text;
    }
    return runTextBox(*gtk, question, text);
}

namespace ofSystemDialogControl {

void setTextBoxAnswer(TextBoxAnswer answer) {
    std::lock_guard<std::mutex> lock(answerMutex);
    testAnswer = std::move(answer);
}

void useRealDialogs() { setTextBoxAnswer(nullptr); }

}  // namespace ofSystemDialogControl
