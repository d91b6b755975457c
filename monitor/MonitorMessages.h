// The monitor's endpoint on the local message channel: what other programs send and post to it,
// each message passed to the handler the window wired for it. A registry failure inside a handler
// is shown, never ends the monitor.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "common/ui/messaging/LocalEndpoint.h"
#include "common/ui/messaging/MouseEventWatchers.h"

namespace orn {

class MonitorMessages : public QObject {
public:
    struct Handlers {
        std::function<void(std::int64_t profile)> profilesChanged;  // 0x1B7B; lParam: the slot or -1
        std::function<void()> languageChanged;
        std::function<void(std::int64_t code)> deviceInput;  // 0x1D64 from another program
        std::function<void()> quit;                          // "OrnMon --quit"
        std::function<void()> show;
        std::function<void()> setForeground;
        std::function<void(const std::exception&)> storageError;
    };

    // Throws MessagingError when the endpoint cannot be created.
    MonitorMessages(Handlers handlers, QObject* parent);

    std::int64_t handle(const WindowMessage& message);
    LocalEndpoint& endpoint() { return *endpoint_; }
    // ornctl watch.
    MouseEventWatchers& watchers() { return watchers_; }

private:
    Handlers on_;
    std::unique_ptr<LocalEndpoint> endpoint_;
    QSocketNotifier* notifier_ = nullptr;
    MouseEventWatchers watchers_;
};

}  // namespace orn
