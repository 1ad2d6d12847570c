#include "platform/linux/gtk/desktop_host.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "assets/page_serving.hpp"
#include "platform/linux/gtk/command_thread.hpp"
#include "platform/linux/gtk/gtk_dialogs.hpp"
#include "platform/linux/gtk/heap_scavenger.hpp"
#include "platform/linux/gtk/main_thread.hpp"
#include "platform/linux/gtk/page_bridge.hpp"
#include "platform/linux/gtk/window_size.hpp"
#include "platform/linux/xdg_opener.hpp"

namespace platform::gtk {

namespace {

constexpr const char* SCHEME = "dorvo";

// The folder of the web process extension beside the program; empty when
// it is not there.
std::string web_process_extensions() {
  std::error_code ec;
  const auto folder =
      std::filesystem::canonical("/proc/self/exe", ec).parent_path() / "web-process";
  return !ec && std::filesystem::is_directory(folder, ec) ? folder.string() : std::string();
}

// Whether the machine has a GPU that can render: a DRM render node.
bool has_render_node() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return false;
}

// Set before any page script runs, in the top frame of the app's own pages.
constexpr const char* HOST_MARKER_SCRIPT = "window.__DORVO_NATIVE__ = true;";

// Links that open a new browsing context (or are clicked with Ctrl or
// Shift) go to the default browser through the opener's open-URL command.
constexpr const char* LINK_TAKEOVER_SCRIPT = R"JS(
document.addEventListener("click", (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement && node.href);
  if (!link) return;
  if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
  let url;
  try { url = new URL(link.href); } catch { return; }
  if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
  event.preventDefault();
  window.webkit.messageHandlers.dorvo.postMessage(
    JSON.stringify({command: "plugin:opener|open_url", args: {url: url.href}})).catch(() => {});
});
)JS";

// Told to the page when the window is minimised or hidden and when it is
// shown again, so that it stops moving what nobody can see.
constexpr const char* WINDOW_SHOWN_SCRIPT =
    "window.dispatchEvent(new CustomEvent(\"dorvo:window-visibility\", {detail: {visible: "
    "true}}))";
constexpr const char* WINDOW_HIDDEN_SCRIPT =
    "window.dispatchEvent(new CustomEvent(\"dorvo:window-visibility\", {detail: {visible: "
    "false}}))";

constexpr const char* CLOSE_REQUEST_SCRIPT =
    "window.dispatchEvent(new CustomEvent(\"dorvo:close-requested\", {cancelable: true}))";

class WebKitHost : public Host {
 public:
  explicit WebKitHost(const config::ApplicationContext& context)
      : context_(context), policy_(config::content_security_policy(context, APP_ORIGIN)) {}

  Status run(HostHooks hooks) override {
    hooks_ = std::move(hooks);
    if (hooks_.setup) {
      TRY(hooks_.setup());
    }
    bridge_.start(hooks_.page_request, [this](const std::string& script) {
      if (view_)
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    });
    TRY(create_window());
    gtk_main();
    return {};
  }

  bool has_main_window() override {
    bool exists = false;
    run_on_main([&] { exists = window_ != nullptr; });
    return exists;
  }

  void focus_main_window() override {
    post_to_main([this] {
      if (!window_) return;
      gtk_window_deiconify(GTK_WINDOW(window_));
      gtk_window_present(GTK_WINDOW(window_));
    });
  }

  Status destroy_main_window() override {
    bool destroyed = false;
    run_on_main([&] {
      if (!window_) return;
      gtk_widget_destroy(window_);
      destroyed = true;
    });
    if (!destroyed) return fail("The window is gone.");
    return {};
  }

  // Queued for the GTK loop, not run here: that is the one thread that may
  // touch the window, and a stop that comes before the window exists closes
  // it as soon as the loop runs.
  void stop() override {
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* self = static_cast<WebKitHost*>(data);
          if (self->window_) gtk_widget_destroy(self->window_);
          return G_SOURCE_REMOVE;
        },
        this);
  }

 private:
  Status create_window() {
    (void)slow_heap_scavenger();
    WebKitWebContext* web_context = prepare_web_context();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                         "user-content-manager", page_content(), nullptr));
    configure_view();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    configure_window();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(&WebKitHost::on_delete), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(&WebKitHost::on_window_state), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&WebKitHost::on_destroy), this);
    webkit_web_view_load_uri(view_,
                             (std::string(PAGE_PREFIX) + context_.main_window().url).c_str());
    gtk_widget_show_all(window_);
    return {};
  }

  // The app's scheme, served from the asset table, secure and open to CORS.
  WebKitWebContext* prepare_web_context() {
    WebKitWebContext* web_context = webkit_web_context_get_default();
    // Before anything loads: the web processes slow their allocator thread
    // as this one does, through the extension beside the program.
    if (const auto extensions = web_process_extensions(); !extensions.empty())
      webkit_web_context_set_web_extensions_directory(web_context, extensions.c_str());
    webkit_web_context_register_uri_scheme(web_context, SCHEME, &WebKitHost::on_scheme_request,
                                           this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);
    return web_context;
  }

  // The scripts the app's own pages get before theirs, and the page's bridge.
  WebKitUserContentManager* page_content() {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const char* allow[] = {"dorvo://localhost/*", nullptr};
    for (const char* source : {HOST_MARKER_SCRIPT, LINK_TAKEOVER_SCRIPT}) {
      WebKitUserScript* script =
          webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
    g_signal_connect(content, "script-message-with-reply-received::dorvo",
                     G_CALLBACK(&WebKitHost::on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "dorvo",
                                                                           nullptr);
    return content;
  }

  void configure_view() {
    const auto& options = context_.main_window();
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Without a GPU, accelerated compositing draws through a software GL
    // and costs the window's processes about 125 MiB for the same picture.
    // (Turning off the page cache, the memory caches, media or WebKit's
    // memory-pressure handler saved nothing measurable for this one page.)
    if (!has_render_node())
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    const GdkRGBA background{options.background_color.red / 255.0,
                             options.background_color.green / 255.0,
                             options.background_color.blue / 255.0, 1.0};
    webkit_web_view_set_background_color(view_, &background);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebKitHost::on_decide_policy), this);
    if (const char* shot = std::getenv("DORVO_DESKTOP_SNAPSHOT"); shot && *shot) {
      snapshot_path_ = shot;
      g_signal_connect(view_, "load-changed", G_CALLBACK(&WebKitHost::on_load_changed), this);
    }
  }

  void configure_window() {
    const auto& options = context_.main_window();
    gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
    // A screen smaller than the configured size would cut off the window's
    // foot: the window starts at the size that fits, and maximised, so its
    // frame fits the work area too.
    const FittedSize first =
        fit_window_size({static_cast<int>(options.width), static_cast<int>(options.height)},
                        {static_cast<int>(options.min_width), static_cast<int>(options.min_height)},
                        primary_work_area());
    gtk_window_set_default_size(GTK_WINDOW(window_), first.size.width, first.size.height);
    if (first.shrunk && options.resizable) gtk_window_maximize(GTK_WINDOW(window_));
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(options.min_width);
    hints.min_height = static_cast<int>(options.min_height);
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window_), options.resizable);
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<WebKitHost*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto page = assets::serve_page_asset(*self->context_.assets, path ? path : "/", self->policy_);
    if (!page) {
      GError* error =
          g_error_new_literal(g_quark_from_static_string("dorvo"), 500, page.error().c_str());
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto* body = new std::string(std::move(page->body));
    GInputStream* stream = g_memory_input_stream_new_from_data(
        body->data(), static_cast<gssize>(body->size()), [](gpointer) {});
    g_object_set_data_full(G_OBJECT(stream), "body", body,
                           [](gpointer p) { delete static_cast<std::string*>(p); });
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(body->size()));
    webkit_uri_scheme_response_set_content_type(response, page->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (page->content_security_policy)
      soup_message_headers_append(headers, "Content-Security-Policy",
                                  page->content_security_policy->c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                                std::string(APP_ORIGIN).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  // Only the app's own page may call (page_bridge.hpp).
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<WebKitHost*>(data);
    const char* uri = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
    self->bridge_.receive(uri, value, reply, self->window_shown_);
    return TRUE;
  }

  // Every navigation away from the app's pages is blocked; web addresses go
  // to the default browser.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebKitHost*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string target = uri ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && target.starts_with(PAGE_PREFIX)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (is_web_address(target)) {
      self->commands_.post([self, target] { (void)self->opener_.open_url(target); });
    }
    return TRUE;
  }

  // For the desktop smoke test: once the page has had time to draw, its
  // picture goes to the file named by DORVO_DESKTOP_SNAPSHOT.
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_timeout_add(
        2000,
        [](gpointer user) -> gboolean {
          auto* host = static_cast<WebKitHost*>(user);
          if (!host->view_) return G_SOURCE_REMOVE;
          webkit_web_view_get_snapshot(
              host->view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
              [](GObject* source, GAsyncResult* result, gpointer u) {
                auto* self = static_cast<WebKitHost*>(u);
                GError* error = nullptr;
                cairo_surface_t* surface =
                    webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
                if (surface) {
                  const std::string partial = self->snapshot_path_ + ".part";
                  cairo_surface_write_to_png(surface, partial.c_str());
                  std::rename(partial.c_str(), self->snapshot_path_.c_str());
                  cairo_surface_destroy(surface);
                }
                if (error) g_error_free(error);
              },
              host);
          return G_SOURCE_REMOVE;
        },
        data);
  }

  // Minimised (iconified) or hidden (withdrawn): the page hears of each
  // change between shown and not.
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<WebKitHost*>(data);
    const bool shown =
        (event->new_window_state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) == 0;
    if (shown == self->window_shown_ || !self->view_) return FALSE;
    self->window_shown_ = shown;
    webkit_web_view_evaluate_javascript(self->view_,
                                        shown ? WINDOW_SHOWN_SCRIPT : WINDOW_HIDDEN_SCRIPT, -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return FALSE;
  }

  // The page decides: a prevented close request leaves the window open.
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<WebKitHost*>(data);
    webkit_web_view_evaluate_javascript(
        self->view_, CLOSE_REQUEST_SCRIPT, -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer user) {
          auto* host = static_cast<WebKitHost*>(user);
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          const bool close = error != nullptr || !value || jsc_value_to_boolean(value);
          if (error) g_error_free(error);
          if (value) g_object_unref(value);
          if (close && host->window_) gtk_widget_destroy(host->window_);
        },
        self);
    return TRUE;
  }

  // The exit work runs on the command thread; the loop ends after it.
  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<WebKitHost*>(data);
    self->window_ = nullptr;
    self->view_ = nullptr;
    auto exit_hook = self->hooks_.window_destroyed;
    self->commands_.post([self, exit_hook] {
      // No look runs into the exit work.
      self->bridge_.stop();
      if (exit_hook) exit_hook();
      post_to_main([] { gtk_main_quit(); });
    });
  }

  const config::ApplicationContext& context_;
  std::string policy_;
  HostHooks hooks_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  CommandThread commands_;
  PageBridge bridge_{commands_};
  XdgOpener opener_;
  std::string snapshot_path_;
  bool window_shown_ = true;
};

}  // namespace

std::optional<platform::DesktopHost> make_desktop_host(const config::ApplicationContext& context) {
  if (!gtk_init_check(nullptr, nullptr)) {
    // A machine without a display gets the served page without a word; a
    // display that is named but does not open deserves one.
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
      const char* display = std::getenv(name);
      if (display && *display) {
        std::fprintf(stderr,
                     "Could not open the display %s=%s: serving the page to a browser instead.\n",
                     name, display);
        break;
      }
    }
    return std::nullopt;
  }
  platform::DesktopHost made;
  made.host = std::make_unique<WebKitHost>(context);
  made.dialogs = std::make_unique<GtkDialogs>();
  return made;
}

}  // namespace platform::gtk
