// Waiting on a condition while the Qt loop runs, for the window and process tests.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>

namespace orn::test {

// Runs the Qt loop until pred() holds; false when it did not within the (generous) bound.
template <class Pred>
bool runQtUntil(Pred pred, std::chrono::seconds bound = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

}  // namespace orn::test
