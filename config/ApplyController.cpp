#include "config/ApplyController.h"

#include <QMetaObject>

namespace orn {

ApplyController::ApplyController(QObject* parent) : QObject(parent) {}

ApplyController::~ApplyController() {
    if (worker_.joinable()) worker_.join();
}

bool ApplyController::run(std::function<void()> work, std::function<void()> done) {
    if (busy_) return false;
    if (worker_.joinable()) worker_.join();  // a finished job whose end was not delivered yet
    busy_ = true;
    emit busyChanged(true);
    worker_ = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // Delivered by the loop; dropped when this object is gone first.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                if (worker_.joinable()) worker_.join();
                busy_ = false;
                emit busyChanged(false);
                if (done) done();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void ApplyController::post(std::function<void()> f) {
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

}  // namespace orn
