/*
 * A single worker thread takes jobs from a locked deque in order and runs their work. Each
 * finished job's done callback goes into a second locked deque, which a queued call to deliver
 * drains on the object's thread. Exclusive jobs hold busy_ from run until their done wrapper
 * executes, and quick jobs share the same queue, keyed by kind.
 */
#include "config/ApplyController.h"

#include <QMetaObject>

#include <algorithm>

namespace orn {

// The thread starts inside the initializer and uses mutex_, wake_ and jobs_. Those are declared
// before worker_, so they are constructed first.
ApplyController::ApplyController(QObject* parent) : QObject(parent), worker_([this] { workerLoop(); }) {}

ApplyController::~ApplyController() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Clearing under the lock drops the waiting jobs. stop_ makes the worker return at its
        // next wait, after the job it is running.
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

bool ApplyController::run(std::function<void()> work, std::function<void()> done) {
    if (busy_) return false;
    busy_ = true;
    emit busyChanged(true);
    {
        std::lock_guard lock(mutex_);
        // An empty kind marks the job exclusive. The wrapper clears busy_ on this object's thread
        // before the caller's done runs.
        jobs_.push_back({{}, std::move(work), [this, done = std::move(done)] {
                             busy_ = false;
                             emit busyChanged(false);
                             if (done) done();
                         }});
    }
    wake_.notify_all();
    return true;
}

void ApplyController::queue(const std::string& kind, std::function<void()> work, std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        // Only jobs still in jobs_ can match. One the worker has already popped is running, so a
        // new job of that kind is appended instead.
        auto same = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.kind == kind; });
        if (same != jobs_.end())
            *same = {kind, std::move(work), std::move(done)};
        else
            jobs_.push_back({kind, std::move(work), std::move(done)});
    }
    wake_.notify_all();
}

bool ApplyController::idle() const {
    std::lock_guard lock(mutex_);
    // running_ covers the span from pop to the push into results_, so idle stays false while work
    // runs.
    return jobs_.empty() && !running_ && results_.empty();
}

void ApplyController::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        if (job.work) job.work();
        lock.lock();
        running_ = false;
        // done is queued even when it is empty; deliver skips a null function.
        results_.push_back(std::move(job.done));
        lock.unlock();
        // By name, so nothing but this object's address crosses through Qt's (uninstrumented)
        // event queue; the result itself is handed over under the lock.
        QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
        lock.lock();
    }
}

void ApplyController::post(std::function<void()> f) {
    {
        std::lock_guard lock(mutex_);
        results_.push_back(std::move(f));
    }
    QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

void ApplyController::deliver() {
    for (;;) {
        std::function<void()> f;
        {
            std::lock_guard lock(mutex_);
            if (results_.empty()) return;
            f = std::move(results_.front());
            results_.pop_front();
        }
        // Each callback runs outside the lock, so it may call run, queue or idle. One deliver
        // drains every result, and later queued calls find nothing and return.
        if (f) f();
    }
}

}  // namespace orn
