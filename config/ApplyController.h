// Runs the window's device work on one worker thread, in the order it was asked for, so that the
// window answers throughout, even against a mouse that does not answer, and never runs a nested
// event loop. Two kinds of job: an exclusive one (the apply, a restore's write) during which the
// controller is busy and the window disables every control that changes state; and a quick one
// (a profile switch, the light) that runs behind whatever is queued, a newer one of the same kind
// replacing one that has not started yet.
//
// Everything crosses between the threads through the controller's own locked queues: the window
// and the worker share nothing else while a job runs.
#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orn {

class ApplyController : public QObject {
    Q_OBJECT
public:
    explicit ApplyController(QObject* parent = nullptr);
    // Waits for the running job (its device calls are bounded); queued ones are dropped.
    ~ApplyController() override;

    bool busy() const { return busy_; }
    // Runs `work` exclusively on the worker thread, then `done` on this object's thread. False,
    // with nothing run, while another exclusive job runs.
    bool run(std::function<void()> work, std::function<void()> done);
    // Queues a quick job: `work` on the worker, then `done` here. A queued job of the same `kind`
    // that has not started yet is replaced (only the newest value matters to the mouse).
    void queue(const std::string& kind, std::function<void()> work, std::function<void()> done);
    // Runs `f` on this object's thread from the loop; callable from any thread.
    void post(std::function<void()> f);
    // No job runs or waits (tests wait for it).
    bool idle() const;

signals:
    void busyChanged(bool busy);

private:
    struct Job {
        std::string kind;  // empty: exclusive
        std::function<void()> work;
        std::function<void()> done;
    };
    void workerLoop();
    Q_INVOKABLE void deliver();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<std::function<void()>> results_;
    bool running_ = false;
    bool stop_ = false;
    bool busy_ = false;  // this object's thread only
    std::thread worker_;
};

}  // namespace orn
