// The Qt main loop as seen by core components: calls posted from any thread run on the loop's
// thread, and file descriptors are watched with QSocketNotifier.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <map>
#include <memory>

#include "common/device/Executor.h"
#include "common/input/EventLoopLink.h"

namespace orn {

class QtEventLoop : public QObject, public Executor, public TEventLoopLink {
public:
    explicit QtEventLoop(QObject* parent = nullptr) : QObject(parent) {}

    void post(std::function<void()> call) override;
    void watchFd(int fd, std::function<void()> ready) override;
    void unwatchFd(int fd) override;

private:
    std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
};

}  // namespace orn
