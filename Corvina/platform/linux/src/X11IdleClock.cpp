/*
 * Reports user idle time on X11 from the MIT-SCREEN-SAVER extension's time since the last input,
 * answered synchronously through an already-finished task. Whether the extension exists is checked
 * once at construction. Without it, or on a broken connection, every query yields nullopt.
 */
#include "platform/linux/X11IdleClock.h"

#include "platform/linux/X11Connection.h"

#include <xcb/screensaver.h>

#include <cstdlib>
#include <memory>

namespace corvina {

namespace {

// Wraps a value in a task that is already complete when awaited.
QCoro::Task<std::optional<double>> ready(std::optional<double> value) { co_return value; }

bool hasScreenSaverExtension(const X11Connection* connection) {
  if (connection == nullptr) return false;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection->get(), &xcb_screensaver_id);
  return extension != nullptr && extension->present != 0;
}

}  // namespace

X11IdleClock::X11IdleClock(std::shared_ptr<X11Connection> connection)
    : connection_(std::move(connection)), available_(hasScreenSaverExtension(connection_.get())) {}

QCoro::Task<std::optional<double>> X11IdleClock::idleSeconds() {
  if (!available_ || connection_->broken()) return ready(std::nullopt);
  // A local round trip that takes microseconds; no reason to leave the main thread.
  const std::unique_ptr<xcb_screensaver_query_info_reply_t, decltype(&std::free)> info(
      xcb_screensaver_query_info_reply(connection_->get(),
                                       xcb_screensaver_query_info(connection_->get(), connection_->root()), nullptr),
      &std::free);
  if (!info) return ready(std::nullopt);
  // For example, 2500 ms since input gives 2.5.
  return ready(info->ms_since_user_input / 1000.0);
}

}  // namespace corvina
