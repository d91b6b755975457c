/*
 * Connects the mouse's HID reader and presence watcher to the Qt event loop. Reports reach the
 * reader's OnData on the owner's thread through loop_. recogniseInputReport turns them into codes,
 * and the codes go to OnCode. Each device arrival restarts one timer, so arrivals close together
 * cause one rescan. The rescan stops reading, lets pending events run, then searches again by the
 * vendor collection's usage pair.
 */
#include "monitor/MonitorInput.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <span>

#include "common/storage/VendorCollection.h"
#include "monitor/core/InputReportHandler.h"

// Off unless QT_LOGGING_RULES="orn.monitor.debug=true": a debugger-only trace.
Q_LOGGING_CATEGORY(lcMonitorInput, "orn.monitor", QtWarningMsg)

namespace orn {

MonitorInput::MonitorInput(Options options, QObject* parent) : QObject(parent) {
    rescanTimer_ = new QTimer(this);
    rescanTimer_->setInterval(kRescanDelayMs);
    connect(rescanTimer_, &QTimer::timeout, this, &MonitorInput::rescan);

    TuiHIDData::Options hid;
    hid.transport = std::move(options.transport);
    hid.executor = &loop_;  // the owner's thread; the reader waits for each delivery
    reader_ = std::make_unique<TuiHIDData>(hid);
    reader_->FastOnData = false;
    reader_->OnData = [this](const std::string&, const std::string&, Byte reportId, const Byte* data, Word size) {
        report(reportId, data, size);
    };

    // The presence watcher's file descriptor is polled by a Qt socket notifier, so arrivals are
    // dispatched on this thread too.
    presence_ = std::make_unique<TuiHIDEvent>(options.presence);
    presence_->OnDeviceArrival = [this](TuiHIDEvent&) { deviceArrived(); };
    presenceNotifier_ = new QSocketNotifier(presence_->fd(), QSocketNotifier::Read, this);
    connect(presenceNotifier_, &QSocketNotifier::activated, this, [this] { presence_->dispatch(); });
}

MonitorInput::~MonitorInput() {
    if (reader_) reader_->HidStopRead();
}

void MonitorInput::deviceArrived() {
    // Stop then start restarts the full interval: arrivals at 0 ms and 1000 ms give one rescan, at
    // 2500 ms.
    rescanTimer_->stop();
    rescanTimer_->start();
}

void MonitorInput::rescan() {
    // A direct call also cancels any pending timer, so the same arrival does not cause a second
    // rescan.
    rescanTimer_->stop();
    ++rescans_;
    reader_->HidStopRead();
    // Events queued before the stop are handled first, then a 50 ms pause, before the device is
    // searched again.
    QCoreApplication::processEvents();
    QThread::msleep(50);
    const VendorUsagePair pair = VendorCollectionUsage();
    reader_->HidFindAndReadDevice(USAGE_AND_PAGE{pair.usage, pair.usagePage}, "*");
}

void MonitorInput::report(Byte reportId, const Byte* data, Word size) {
    const auto code = recogniseInputReport(reportId, std::span<const Byte>(data, size));
    // Reports that stand for no code are dropped without a trace.
    if (!code) return;
    if (reportId == 7) qCDebug(lcMonitorInput).noquote() << "KeyIndex = " + QString::number(*code);
    if (OnCode) OnCode(*code);
}

}  // namespace orn
