// Asks the running GNOME Shell, without waiting, whether the monitor's focus extension is enabled.
#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace orn {

// `done` runs on the caller's thread with true (enabled), false (installed but not enabled) or
// nothing (no shell answered), unless `context` is gone by then.
void QueryGnomeExtensionEnabled(QObject* context, std::function<void(std::optional<bool> enabled)> done);

}  // namespace orn
