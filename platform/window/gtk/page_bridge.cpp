#include "platform/window/gtk/page_bridge.hpp"

#include <memory>
#include <string>
#include <utility>

#include "platform/messages.hpp"

namespace platform::window {
namespace {

// The page's promise for one call. WebKit objects are only touched on the
// main loop: the answer and the last release (a call dropped unanswered on
// a pool thread) both go there.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  PageAnswer answer;
};

void release_on_main(PendingReply* pending) {
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<PendingReply*>(data);
        webkit_script_message_reply_unref(pending->reply);
        g_object_unref(pending->context);
        delete pending;
        return G_SOURCE_REMOVE;
      },
      pending);
}

gboolean return_answer(gpointer data) {
  const auto& pending = *static_cast<std::shared_ptr<PendingReply>*>(data);
  const PageAnswer& answer = pending->answer;
  if (!answer.ok) {
    webkit_script_message_reply_return_error_message(pending->reply, answer.text.c_str());
    return G_SOURCE_REMOVE;
  }
  // Canonical JSON escapes every control character, so the text has no NUL.
  JSCValue* value = jsc_value_new_string(pending->context, answer.text.c_str());
  webkit_script_message_reply_return_value(pending->reply, value);
  g_object_unref(value);
  return G_SOURCE_REMOVE;
}

AnswerPage answer_page(WebKitScriptMessageReply* reply, JSCContext* context) {
  std::shared_ptr<PendingReply> pending(
      new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))}, release_on_main);
  return AnswerPage([pending](PageAnswer answer) {
    pending->answer = std::move(answer);
    // The idle source holds its own reference until it has run.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, return_answer, new std::shared_ptr<PendingReply>(pending),
                               [](gpointer data) { delete static_cast<std::shared_ptr<PendingReply>*>(data); });
  });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& bridge = *static_cast<PageBridge*>(data);
  if (!bridge.messages) return FALSE;
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, messages::request_not_json_text.data());
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string message(text);
  g_free(text);
  bridge.messages(std::move(message), answer_page(reply, bridge.values), bridge.scripts->runner());
  return TRUE;
}

}  // namespace

PageBridge::~PageBridge() {
  if (values != nullptr) g_object_unref(values);
}

void connect_page_bridge(WebKitUserContentManager* manager, PageBridge& bridge) {
  bridge.values = jsc_context_new();
  const std::string signal = std::string("script-message-with-reply-received::") + page_handler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), &bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, page_handler, nullptr);
}

}  // namespace platform::window
