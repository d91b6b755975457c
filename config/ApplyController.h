// Runs the window's device work (the apply, a restore's write to the mouse) one job at a time on
// a worker thread, so that the window answers throughout, even against a mouse that does not
// answer, and never runs a nested event loop. While a job runs the controller is busy; the
// window disables every control that changes state or starts another job.
#pragma once

#include <QObject>

#include <functional>
#include <thread>

namespace orn {

class ApplyController : public QObject {
    Q_OBJECT
public:
    explicit ApplyController(QObject* parent = nullptr);
    // Waits for a running job: its device calls are bounded.
    ~ApplyController() override;

    bool busy() const { return busy_; }
    // Runs `work` on the worker thread, then `done` on this object's thread. False, with nothing
    // run, while another job runs.
    bool run(std::function<void()> work, std::function<void()> done);
    // Runs `f` on this object's thread from the loop (a job's progress and messages).
    void post(std::function<void()> f);

signals:
    void busyChanged(bool busy);

private:
    std::thread worker_;
    bool busy_ = false;
};

}  // namespace orn
