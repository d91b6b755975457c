/*
 * Adapts a QObject to the core's executor and event-loop link. Posted calls are queued to this
 * object's thread, and each watched descriptor has one read notifier, kept in a map keyed by
 * descriptor.
 */
#include "common/ui/QtEventLoop.h"

#include <QMetaObject>

namespace orn {

void QtEventLoop::post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void QtEventLoop::watchFd(int fd, std::function<void()> ready) {
    auto n = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(n.get(), &QSocketNotifier::activated, this, [ready = std::move(ready)] { ready(); });
    // Watching the same descriptor again replaces, and so deletes, its previous notifier.
    notifiers_[fd] = std::move(n);
}

void QtEventLoop::unwatchFd(int fd) {
    auto it = notifiers_.find(fd);
    if (it == notifiers_.end()) return;
    it->second->setEnabled(false);
    it->second.release()->deleteLater();  // may be inside its own activation
    notifiers_.erase(it);
}

}  // namespace orn
