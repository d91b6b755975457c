/*
 * Owns the monitor's endpoint on the local message channel, wakes it through a socket notifier and
 * maps each message to a handler. handle is the endpoint's callback, and the value it returns is
 * the reply. Unset handlers are skipped, watch requests go to watchers_, and a StorageError from
 * any handler goes to storageError with the reply 0.
 */
#include "monitor/MonitorMessages.h"

#include <utility>

#include "common/storage/StorageError.h"
#include "common/ui/messaging/WindowMessages.h"

namespace orn {

MonitorMessages::MonitorMessages(Handlers handlers, QObject* parent) : QObject(parent), on_(std::move(handlers)) {
    endpoint_ = std::make_unique<LocalEndpoint>(
        LocalEndpoint::Options{std::string(kMonitorClass), std::string(kMonitorCaption), {}, {}},
        [this](const WindowMessage& m) { return handle(m); });
    notifier_ = new QSocketNotifier(endpoint_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { endpoint_->dispatch(); });
}

std::int64_t MonitorMessages::handle(const WindowMessage& m) {
    // Skips an empty std::function, so the window may leave a handler unset without a
    // bad_function_call.
    const auto call = [](const auto& f, auto&&... args) {
        if (f) f(std::forward<decltype(args)>(args)...);
    };
    try {
        switch (m.message) {
        case kMsgProfilesChanged:
            call(on_.profilesChanged, m.lParam);
            // Profile, language and close messages are answered 1; input, show, foreground and
            // unknown messages are answered 0.
            return 1;
        case kMsgLanguageChanged:
            call(on_.languageChanged);
            return 1;
        case kMsgDeviceInput:
            call(on_.deviceInput, m.wParam);
            return 0;
        case kMsgWatchMouseEvents:
            return watchers_.handle(m);
        case kMsgCloseConfig:
            call(on_.quit);
            return 1;
        case kMsgShowWindow:
            // A zero wParam calls nothing, but it is answered 0 just as a handled one is.
            if (m.wParam != 0) call(on_.show);
            return 0;
        case kMsgSetForeground:
            call(on_.setForeground);
            return 0;
        default:
            return 0;
        }
    } catch (const StorageError& e) {
        call(on_.storageError, e);
        return 0;
    }
}

}  // namespace orn
