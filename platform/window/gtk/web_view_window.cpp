// The window module's window and its entry point (module_window.hpp).

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/messages.hpp"
#include "platform/window/gtk/app_scheme.hpp"
#include "platform/window/gtk/page_bridge.hpp"
#include "platform/window/module_window.hpp"
#include "platform/window/page_address.hpp"

namespace platform::window {
namespace {

// Only the app's own pages open in the web view; links elsewhere and new
// windows are refused.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && is_page_address(uri)) return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

WebKitSettings* page_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  return settings;
}

struct Parts {
  WindowConfig config;
  PageBridge bridge;
  GMainLoop* loop = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;

  ~Parts() {
    if (bridge.scripts) bridge.scripts->close();
    // The window owns the view; destroying it drops the view's references
    // to the bridge before the bridge goes.
    if (window != nullptr) gtk_widget_destroy(window);
    if (loop != nullptr) g_main_loop_unref(loop);
  }
};

gboolean on_close(GtkWidget*, GdkEvent*, gpointer data) {
  g_main_loop_quit(static_cast<GMainLoop*>(data));
  // The window stays until its owner lets go of it.
  return TRUE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  const auto& on_focus = static_cast<const WindowConfig*>(data)->on_focus;
  if (on_focus) on_focus();
  return FALSE;
}

// A channel's messages go only to the page load that made the call.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageScripts*>(data)->page_changed();
}

// The web view, its own context with the app scheme, and the page bridge.
WebKitWebView* new_view(const WindowConfig& config, PageBridge& bridge) {
  WebKitWebContext* context = webkit_web_context_new();
  register_app_scheme(context, config.files, config.content_policy);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  connect_page_bridge(manager, bridge);
  WebKitSettings* settings = page_settings();

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            manager, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(manager);
  g_object_unref(context);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  bridge.scripts = std::make_shared<PageScripts>(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), bridge.scripts.get());
  return view;
}

std::unique_ptr<Parts> create_parts(WindowConfig config) {
  auto parts = std::make_unique<Parts>();
  parts->config = std::move(config);
  parts->loop = g_main_loop_new(nullptr, FALSE);

  auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  parts->window = window;
  gtk_window_set_title(GTK_WINDOW(window), parts->config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), parts->config.width, parts->config.height);
  GdkGeometry least{};
  least.min_width = parts->config.min_width;
  least.min_height = parts->config.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &least, GDK_HINT_MIN_SIZE);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_close), parts->loop);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), &parts->config);

  parts->view = new_view(parts->config, parts->bridge);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(parts->view));
  gtk_widget_show(GTK_WIDGET(parts->view));
  return parts;
}

class WebViewWindow final : public ModuleWindow {
 public:
  explicit WebViewWindow(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

  void serve(PageMessages messages) override {
    parts_->bridge.messages = std::move(messages);
    const std::string page = std::string(page_origin) + "/";
    webkit_web_view_load_uri(parts_->view, page.c_str());
  }

  void show() override {
    gtk_widget_show(parts_->window);
    gtk_window_present(GTK_WINDOW(parts_->window));
  }

  void present() override;
  int run() override;
  void quit() override;

 private:
  std::unique_ptr<Parts> parts_;
};

void WebViewWindow::present() {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer widget) -> gboolean {
        // A window started in the background gets its task-bar button back.
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(widget), FALSE);
        gtk_window_deiconify(GTK_WINDOW(widget));
        gtk_widget_show(GTK_WIDGET(widget));
        gtk_window_present(GTK_WINDOW(widget));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(parts_->window), g_object_unref);
}

int WebViewWindow::run() {
  // The stop signals are blocked in every thread of ours (stop_signals.hpp),
  // but threads of the web engine run with them open, where their default
  // action would end the process on the spot. So the loop itself takes them:
  // GLib's handler answers wherever one lands, and the main thread opens
  // them while the loop runs, so that one that came early is taken now.
  const auto stop = [](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
  };
  const guint on_interrupt = g_unix_signal_add(SIGINT, stop, parts_->loop);
  const guint on_terminate = g_unix_signal_add(SIGTERM, stop, parts_->loop);
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);

  g_main_loop_run(parts_->loop);
  // Nothing runs the page's scripts any more: calls waiting on them end.
  parts_->bridge.scripts->close();

  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  g_source_remove(on_terminate);
  g_source_remove(on_interrupt);
  return 0;
}

void WebViewWindow::quit() {
  // Queued rather than called, so that a quit that comes before the loop
  // runs still ends it.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      g_main_loop_ref(parts_->loop), reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
}

}  // namespace

}  // namespace platform::window

extern "C" [[gnu::visibility("default")]] std::unique_ptr<platform::window::ModuleWindow> divadi_open_window(
    platform::window::WindowConfig config, std::string& failure) {
  if (!gtk_init_check(nullptr, nullptr)) {
    failure = std::string(platform::messages::no_display);
    return nullptr;
  }
  return std::make_unique<platform::window::WebViewWindow>(platform::window::create_parts(std::move(config)));
}

static_assert(std::is_same_v<decltype(&divadi_open_window), platform::window::OpenModuleWindow>);
