/*
 * Shows a native file chooser on the GTK thread and hands its outcome back to the calling thread
 * through a promise and future. The call builds the chooser in posted work, then blocks until the
 * response handler fulfils the promise. It therefore has to come from a thread other than the GTK
 * one, which must stay free to deliver that response.
 */
#include "platform/linux/gtk/gtk_dialogs.hpp"

#include <gtk/gtk.h>

#include <future>

#include "platform/linux/gtk/main_thread.hpp"

namespace platform::gtk {

std::optional<std::filesystem::path> GtkDialogs::show(DialogKind kind,
                                                      const DialogOptions& options) {
  // Shared because std::function needs a copyable callable and a promise can only be moved.
  auto answer = std::make_shared<std::promise<std::optional<std::filesystem::path>>>();
  auto chosen = answer->get_future();
  post_to_main([kind, options, answer] {
    const GtkFileChooserAction action = kind == DialogKind::save_file ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : kind == DialogKind::pick_folder
                                            ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(options.title.c_str(), nullptr, action, nullptr, nullptr);
    auto* fc = GTK_FILE_CHOOSER(chooser);
    for (const auto& f : options.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      // An extension comes without its dot: `json` gives the pattern `*.json`.
      for (const auto& ext : f.extensions)
        gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(fc, filter);
    }
    if (kind == DialogKind::save_file) {
      gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
      if (!options.default_name.empty())
        gtk_file_chooser_set_current_name(fc, options.default_name.c_str());
    }
    if (options.start_folder)
      gtk_file_chooser_set_current_folder(fc, options.start_folder->c_str());
    // The posted lambda ends as soon as the dialog is shown, so the handler gets its own heap-held
    // share of the promise and deletes it once the result is set.
    auto* box = new std::shared_ptr<std::promise<std::optional<std::filesystem::path>>>(answer);
    g_signal_connect(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
          auto* promise =
              static_cast<std::shared_ptr<std::promise<std::optional<std::filesystem::path>>>*>(
                  data);
          std::optional<std::filesystem::path> result;
          // Another response, such as cancelling, leaves the result empty, which still wakes the
          // caller.
          if (response == GTK_RESPONSE_ACCEPT) {
            if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
              result = std::filesystem::path(file);
              g_free(file);
            } else if (char* uri = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog))) {
              result = std::filesystem::path(uri);  // not local: callers refuse it by name
              g_free(uri);
            }
          }
          (*promise)->set_value(std::move(result));
          delete promise;
          // Drops the reference that gtk_file_chooser_native_new gave, which kept the chooser
          // alive until now.
          g_object_unref(dialog);
        }),
        box);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
  return chosen.get();
}

}  // namespace platform::gtk
