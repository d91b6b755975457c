// The mouse as the monitor hears it: readers of its vendor collection, the re-scan after it comes
// and goes, and the codes its reports stand for. Codes reach OnCode on the owner's thread straight
// from the reader, through no queue that another program can fill.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>

#include "common/device/HidTransport.h"
#include "common/device/TuiHIDData.h"
#include "common/device/TuiHIDEvent.h"
#include "common/ui/QtEventLoop.h"

namespace orn {

class MonitorInput : public QObject {
public:
    struct Options {
        std::shared_ptr<HidTransport> transport;  // null: hidraw and the emulated mice
        TuiHIDEvent::Options presence;            // defaults: udev, the emulated mice, 1.5 s
    };
    static constexpr int kRescanDelayMs = 1500;

    MonitorInput(Options options, QObject* parent);
    ~MonitorInput() override;  // no reader outlives it

    // A key index 0..23, or 21 + profile for the profile button.
    std::function<void(int code)> OnCode;

    TuiHIDData& reader() { return *reader_; }
    int rescans() const { return rescans_; }
    bool rescanPending() const { return rescanTimer_->isActive(); }

    // Arrivals within the interval merge into one re-scan.
    void deviceArrived();
    void rescan();

private:
    void report(Byte reportId, const Byte* data, Word size);

    QtEventLoop loop_;
    std::unique_ptr<TuiHIDData> reader_;
    std::unique_ptr<TuiHIDEvent> presence_;
    QSocketNotifier* presenceNotifier_ = nullptr;
    QTimer* rescanTimer_ = nullptr;
    int rescans_ = 0;
};

}  // namespace orn
