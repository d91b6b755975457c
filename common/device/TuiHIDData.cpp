/*
 * Finds the HID interfaces that carry a given top-level collection, filters them by hardware ID
 * (the caller's DeviceID or the configured list), opens them and writes output reports, gets or
 * sets feature reports, or starts reader threads. A reader polls its node and hands each input
 * report to OnData and a one-change button code to OnParsedData, either on its own thread or
 * through the executor, then waits for that delivery. A Burst keeps one listing and the opened
 * connections for the calls made while it lives. Readers register in a process-wide list so
 * HidStopRead reaches them all; each instance joins its own threads.
 */
#include "common/device/TuiHIDData.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "common/device/DebugOutput.h"
#include "common/device/HardwareIds.h"
#include "common/storage/IniFile.h"
#include "common/storage/Paths.h"

namespace orn {

// Shared by a reader thread, the deliveries it posts and the process-wide stop.
struct TuiHIDData::ReaderState {
    // Checked by the read loop between steps and, under the mutex, by deliveries and the delivery
    // wait.
    std::atomic<bool> stop{false};
    int stopFd = ::eventfd(0, EFD_CLOEXEC);
    std::mutex mutex;
    std::condition_variable cv;
    // Set by a posted delivery once its handlers have run; the reader waits on it.
    bool delivered = false;
    bool delivering = false;  // the owner's thread is inside this reader's handlers

    ~ReaderState() { ::close(stopFd); }
    void requestStop() {
        {
            // Set under the mutex so a reader between checking its wait predicate and sleeping
            // cannot miss the notify.
            std::lock_guard lock(mutex);
            stop = true;
        }
        cv.notify_all();
        const std::uint64_t one = 1;
        // The eventfd write wakes a reader blocked in poll; its result is not needed since the
        // flag is already set.
        [[maybe_unused]] const ssize_t n = ::write(stopFd, &one, sizeof one);
    }
};

struct TuiHIDData::Reader {
    std::shared_ptr<ReaderState> state = std::make_shared<ReaderState>();
    // Set by the thread as its last step, so reapFinished can join without a long wait.
    std::atomic<bool> finished{false};
    std::thread thread;
};

namespace {

// Every reader of the process, so that one stop reaches the readers of all instances.
std::mutex gReadersMutex;
// Weak entries: a state dies with its reader, and expired ones are pruned when a reader is added.
std::vector<std::weak_ptr<TuiHIDData::ReaderState>> gReaders;

constexpr int kMaxDeviceListKeys = 101;
// The feature-report result when no interface matched and opened.
constexpr Cardinal kNoInterface = ENODEV;

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& x) { return sameHardwareId(x, id); });
}

const HidTopCollection* findCollection(const HidDescriptorInfo& d, USAGE_AND_PAGE pair) {
    for (const auto& c : d.collections)
        if (c.usagePage == pair.UsagePage && c.usage == pair.Usage) return &c;
    return nullptr;
}

struct ReaderSetup {
    std::string deviceId, devicePath;
    HidTopCollection caps;
    std::size_t nodeInputLength = 0;
    std::unique_ptr<HidConnection> connection;
    bool fast = false;
    Executor* executor = nullptr;
    TuiHIDData::TuiHIDDataReceived onData;
    TuiHIDData::TuiHIDParsedDataReceived onParsed;
    TuiHIDData::TuiHIDDeviceNotConnected onGone;
    TuiHIDData::TraceSink trace;
};

void readLoop(ReaderSetup s, std::shared_ptr<TuiHIDData::ReaderState> st) {
    // A node carries the reports of all its collections; a read must take the longest whole.
    const std::size_t length = std::max<std::size_t>({s.nodeInputLength, s.caps.inputReportByteLength, 2});
    // Without report IDs the device sends data only; the report is given report ID 0.
    const std::size_t skip = s.caps.usesReportIds ? 0 : 1;
    // One byte more than a read takes, so with skip 1 the data fits after the zero report-ID byte.
    std::vector<Byte> report(length + 1);
    std::vector<std::uint32_t> previousUsages;

    auto deliver = [&](std::size_t n) {
        Cardinal buttonData = 0;
        if (s.onParsed) {
            // Without report IDs the fields start after the report-ID byte put in front.
            std::vector<std::uint32_t> current = activeButtonUsages(s.caps, std::span(report).subspan(skip, n - skip));
            buttonData = buttonDataFromUsages(previousUsages, current);
            previousUsages = std::move(current);
        }
        // The length handed to OnData leaves out the report-ID byte: n 9 gives 8.
        const Word size = static_cast<Word>(n == 0 ? 0 : std::min<std::size_t>(n - 1, 0xFFFF));
        // Captures the setup and buffer by reference; they stay valid because deliver does not
        // return while a posted delivery may still call the handlers.
        auto handlers = [&s, &report, size, buttonData] {
            if (s.onData) s.onData(s.deviceId, s.devicePath, report[0], report.data() + 1, size);
            if (s.onParsed) s.onParsed(s.deviceId, s.devicePath, report[0], buttonData);
        };
        // FastOnData or a missing executor runs the handlers on the reader thread itself.
        if (s.fast || s.executor == nullptr) {
            handlers();
            return;
        }
        {
            std::lock_guard lock(st->mutex);
            st->delivered = false;
        }
        // The reader waits for its delivery, or for a stop that may come while the owner's
        // thread is busy; a delivery that runs after the stop does nothing.
        s.executor->post([st, handlers] {
            {
                std::lock_guard lock(st->mutex);
                if (st->stop) return;
                st->delivering = true;
            }
            handlers();
            {
                std::lock_guard lock(st->mutex);
                st->delivering = false;
                st->delivered = true;
            }
            st->cv.notify_all();
        });
        std::unique_lock lock(st->mutex);
        // Ends when the delivery ran, or on stop once no handlers are running; a stop issued on
        // the owner's thread, such as by the destructor, thus releases a reader whose delivery is
        // queued behind it.
        st->cv.wait(lock, [&] { return st->delivered || (st->stop && !st->delivering); });
    };

    while (!st->stop) {
        pollfd fds[2] = {{s.connection->pollFd(), POLLIN, 0}, {st->stopFd, POLLIN, 0}};
        // Blocks until input, hangup or a stop; an interrupted poll is retried and any other poll
        // failure ends the reader.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (st->stop || fds[1].revents) break;
        if (fds[0].revents == 0) continue;
        // Zeroed so bytes past a short report parse as 0.
        std::fill(report.begin(), report.end(), 0);
        HidConnection::ReadResult r = s.connection->readInput(std::span(report).subspan(skip, length));
        const bool hangup = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        // Removal ends the reader after OnDeviceNotConnected; a hangup whose read still returned
        // data delivers that data first.
        if (r.gone || (hangup && r.size == 0)) {
            OutputDebugText("orn.device", "ERROR_DEVICE_NOT_CONNECTED++++++++++++++++");
            if (s.onGone) s.onGone(s.deviceId, s.devicePath);
            break;
        }
        // Read errors and empty reads are skipped; the next poll tries again.
        if (r.error != 0 || r.size == 0) continue;
        // Reports of the node's other collections are not this reader's.
        if (!hasInputReport(s.caps, report[0])) continue;
        const std::size_t n = r.size + skip;
        if (s.trace) s.trace(TuiHIDData::TraceKind::Input, s.devicePath, std::span(report).first(n));
        if (st->stop) break;
        deliver(n);
    }
}

}  // namespace

// One change per call, compared on the usage's low word: the first released usage as is, else the
// first newly pressed one in the high word. Previous {0x00090001}, current {0x00090001,
// 0x00090002} give 0x00020000; previous {0x00090001}, current {} give 1.
Cardinal buttonDataFromUsages(const std::vector<std::uint32_t>& previous, const std::vector<std::uint32_t>& current) {
    auto low = [](std::uint32_t u) { return u & 0xFFFF; };
    auto in = [&](const std::vector<std::uint32_t>& list, std::uint32_t u) {
        return std::any_of(list.begin(), list.end(), [&](std::uint32_t x) { return low(x) == low(u); });
    };
    for (std::uint32_t u : previous)
        if (!in(current, u)) return low(u);
    for (std::uint32_t u : current)
        if (!in(previous, u)) return low(u) << 16;
    return 0;
}

TuiHIDData::TuiHIDData() : TuiHIDData(Options{}) {}

// A missing transport means the system's, an empty configIni path the installation's config.ini.
TuiHIDData::TuiHIDData(Options options)
    : transport_(options.transport ? options.transport : systemHidTransport()), executor_(options.executor) {
    const std::filesystem::path ini =
        options.configIni.empty() ? installationFile("config.ini") : options.configIni;
    const IniFile file = IniFile::load(ini);
    auto id = [&file](int i) { return file.readString("IncludeHIDDeviceList", "id" + std::to_string(i), ""); };
    // Keys are read in order and the list stops at the first empty one, so a gap hides later keys.
    for (int i = 1; i <= kMaxDeviceListKeys; ++i) {
        std::string v = id(i);
        if (v.empty()) break;
        FHidDeviceList.push_back(std::move(v));
    }
    // Only when all 101 keys are filled and id102 exists: counts the consecutive keys beyond and
    // warns, e.g. id102 to id104 set gives 3.
    if (FHidDeviceList.size() == static_cast<std::size_t>(kMaxDeviceListKeys) && !id(kMaxDeviceListKeys + 1).empty()) {
        int more = 1;
        while (!id(kMaxDeviceListKeys + more + 1).empty()) ++more;
        std::fprintf(stderr, "%s: [IncludeHIDDeviceList] names %d more ids after id%d; only id1 to id%d are used\n",
                     ini.string().c_str(), more, kMaxDeviceListKeys, kMaxDeviceListKeys);
    }
}

TuiHIDData::~TuiHIDData() {
    // All readers are stopped before any join, so they wind down together and none waits for a
    // delivery this thread would have to run.
    for (auto& r : readers_) r->state->requestStop();
    for (auto& r : readers_)
        if (r->thread.joinable()) r->thread.join();
}

void TuiHIDData::trace(TraceKind kind, const std::string& path, std::span<const Byte> bytes) const {
    if (Trace) Trace(kind, path, bytes);
}

bool TuiHIDData::passesOwnList(const std::vector<std::string>& ids, const std::string& deviceId) const {
    // An explicit DeviceID must match one of the interface's IDs; an empty or "*" one falls back
    // to the configured list, which admits every interface when empty.
    if (!deviceId.empty() && deviceId != "*") return contains(ids, deviceId);
    if (FHidDeviceList.empty()) return true;
    return std::any_of(FHidDeviceList.begin(), FHidDeviceList.end(),
                       [&](const std::string& x) { return contains(ids, x); });
}

std::vector<TuiHIDData::Listed> TuiHIDData::listInterfaces() {
    // Inside a burst the first listing is reused, so repeated calls neither enumerate nor parse
    // descriptors again.
    if (burstListing_) return *burstListing_;
    std::vector<Listed> out;
    for (HidInterfaceInfo& info : transport_->enumerate()) {
        HidDescriptorInfo d = parseReportDescriptor(info.reportDescriptor);
        out.push_back({std::move(info), std::move(d)});
    }
    if (burstDepth_ > 0) burstListing_ = out;
    return out;
}

std::vector<TuiHIDData::Interface> TuiHIDData::interfacesWith(USAGE_AND_PAGE pair) {
    std::vector<Interface> out;
    for (Listed& l : listInterfaces()) {
        // An interface appears once, with its first collection of this pair and the node's longest
        // input report.
        if (const HidTopCollection* c = findCollection(l.descriptor, pair))
            out.push_back({std::move(l.info), *c, l.descriptor.longestInputReport()});
    }
    return out;
}

// Bursts nest; only the outermost one's end drops the kept listing and closes the kept
// connections.
TuiHIDData::Burst::Burst(TuiHIDData& hid) : hid_(hid) { ++hid_.burstDepth_; }

TuiHIDData::Burst::~Burst() {
    if (--hid_.burstDepth_ > 0) return;
    hid_.burstListing_.reset();
    hid_.burstConnections_.clear();
}

std::size_t TuiHIDData::readerCount() {
    reapFinished();
    return readers_.size();
}

int TuiHIDData::forEachMatching(USAGE_AND_PAGE pair, const Filter& filter,
                                const std::function<bool(const HidTopCollection&)>& lengthOk,
                                const std::function<void(HidConnection&, const Interface&)>& work) {
    int matched = 0;
    lastOpenFailures_.clear();
    for (const Interface& i : interfacesWith(pair)) {
        // lengthOk lets callers skip a collection whose report is shorter than the data.
        if (!filter(i.info.hardwareIds) || !lengthOk(i.caps)) continue;
        int error = 0;
        std::unique_ptr<HidConnection> opened;
        HidConnection* c = nullptr;
        if (const auto kept = burstConnections_.find(i.info.path); kept != burstConnections_.end()) {
            c = kept->second.get();
        } else {
            opened = transport_->open(i.info.path, error);
            c = opened.get();
        }
        if (c == nullptr) {  // held elsewhere or not permitted: as if absent, but remembered
            lastOpenFailures_.push_back({i.info.path, error});
            continue;
        }
        ++matched;
        work(*c, i);
        // A connection opened inside a burst is kept for the burst's later calls; otherwise it
        // closes at the end of this iteration.
        if (opened && burstDepth_ > 0) burstConnections_[i.info.path] = std::move(opened);
    }
    return matched;
}

void TuiHIDData::reapFinished() {
    std::erase_if(readers_, [](const std::unique_ptr<Reader>& r) {
        if (!r->finished) return false;
        // The thread set finished as its last step, so this join returns promptly.
        r->thread.join();
        return true;
    });
}

void TuiHIDData::HidFindAndReadDevice(USAGE_AND_PAGE pair, const std::string& HIDID) {
    reapFinished();
    // With no configured list any interface passes and HIDID is ignored; otherwise HIDID "*" means
    // the configured list, and any other value must match an interface ID.
    const Filter filter = [&](const std::vector<std::string>& ids) {
        if (FHidDeviceList.empty()) return true;
        if (HIDID != "*") return contains(ids, HIDID);
        return passesOwnList(ids, "");
    };
    for (const Interface& i : interfacesWith(pair)) {
        if (!filter(i.info.hardwareIds)) continue;
        int error = 0;
        ReaderSetup s;
        s.connection = transport_->open(i.info.path, error);
        // An interface that will not open or does not answer gets no reader, and no failure is
        // recorded.
        if (!s.connection || !s.connection->waitUntilReceiving()) continue;
        s.deviceId = i.info.hardwareIds.empty() ? std::string() : i.info.hardwareIds.front();
        s.devicePath = i.info.path;
        s.caps = i.caps;
        s.nodeInputLength = i.nodeInputReportByteLength;
        s.fast = FastOnData;
        s.executor = executor_;
        // Callbacks are copied now; changing them later does not reach running readers.
        s.onData = OnData;
        s.onParsed = OnParsedData;
        s.onGone = OnDeviceNotConnected;
        s.trace = Trace;
        auto reader = std::make_unique<Reader>();
        {
            std::lock_guard lock(gReadersMutex);
            std::erase_if(gReaders, [](const auto& w) { return w.expired(); });
            gReaders.push_back(reader->state);
        }
        // The Reader is destroyed only after its thread is joined, so the raw pointer outlives the
        // thread's use of it.
        Reader* raw = reader.get();
        reader->thread = std::thread([s = std::move(s), st = reader->state, raw]() mutable {
            readLoop(std::move(s), st);
            raw->finished = true;
        });
        readers_.push_back(std::move(reader));
    }
}

bool TuiHIDData::HidFindAndWriteDevice(const THIDDataParam& p) {
    bool ok = false;
    // Here DATASIZE counts the data bytes only, and DATASIZE + 1 bytes, report ID included, are
    // written (8 gives 9); ok is true when any interface took the write.
    const Cardinal size = p.Data.DATASIZE;
    forEachMatching(
        p.UsageAndPage, [&](const auto& ids) { return passesOwnList(ids, p.DeviceID); },
        [&](const HidTopCollection& c) { return c.outputReportByteLength >= size; },
        [&](HidConnection& c, const Interface& i) {
            const auto bytes = std::span(p.Data.Bytes).first(std::min<std::size_t>(size + 1, p.Data.Bytes.size()));
            trace(TraceKind::Output, i.info.path, bytes);
            if (c.writeOutput(bytes) == 0) ok = true;
        });
    return ok;
}

bool TuiHIDData::HidFindAndWriteDeviceBYHID(const THIDDataParam& p) {
    bool ok = false;
    // No hardware-ID filter, and DATASIZE here counts the report-ID byte, so exactly DATASIZE
    // bytes are written.
    const Cardinal size = p.Data.DATASIZE;
    forEachMatching(
        p.UsageAndPage, [](const auto&) { return true; },
        [&](const HidTopCollection& c) { return c.outputReportByteLength >= size; },
        [&](HidConnection& c, const Interface& i) {
            const auto bytes = std::span(p.Data.Bytes).first(std::min<std::size_t>(size, p.Data.Bytes.size()));
            trace(TraceKind::Output, i.info.path, bytes);
            if (c.writeOutput(bytes) == 0) ok = true;
        });
    return ok;
}

Cardinal TuiHIDData::HidFindAndGetFeatureReport(THIDDataParam& p) {
    Cardinal result = kNoInterface;
    // DATASIZE includes the report-ID byte here; the result is that of the last interface tried,
    // kNoInterface when none opened.
    const Cardinal size = std::min<Cardinal>(p.Data.DATASIZE, static_cast<Cardinal>(p.Data.Bytes.size()));
    forEachMatching(
        p.UsageAndPage, [&](const auto& ids) { return passesOwnList(ids, p.DeviceID); },
        [&](const HidTopCollection& c) { return c.featureReportByteLength >= size; },
        [&](HidConnection& c, const Interface& i) {
            // At least one byte, to carry the report ID when DATASIZE is 0.
            std::vector<Byte> buffer(std::max<Cardinal>(size, 1));
            buffer[0] = p.Data.ReportID();
            const int e = c.getFeature(buffer);
            result = static_cast<Cardinal>(e);
            if (e == 0) {
                trace(TraceKind::GetFeature, i.info.path, std::span(buffer).first(size));
                std::copy_n(buffer.begin(), size, p.Data.Bytes.begin());
            }
        });
    return result;
}

Cardinal TuiHIDData::HidFindAndSetFeatureReport(THIDDataParam& p) {
    Cardinal result = kNoInterface;
    const Cardinal size = std::min<Cardinal>(p.Data.DATASIZE, static_cast<Cardinal>(p.Data.Bytes.size()));
    forEachMatching(
        p.UsageAndPage, [&](const auto& ids) { return passesOwnList(ids, p.DeviceID); },
        [&](const HidTopCollection& c) { return c.featureReportByteLength >= size; },
        [&](HidConnection& c, const Interface& i) {
            // The descriptor of the last interface used; unless a burst keeps that connection it
            // is closed again before return.
            p.DeviceHandle = c.pollFd();
            const auto bytes = std::span(p.Data.Bytes).first(size);
            trace(TraceKind::SetFeature, i.info.path, bytes);
            result = static_cast<Cardinal>(c.setFeature(bytes));
        });
    return result;
}

bool TuiHIDData::IsDeviceExist(const THIDDataParam& p) {
    // True when at least one matching interface opened; the others' errors stay in
    // LastOpenFailures.
    return forEachMatching(
               p.UsageAndPage, [&](const auto& ids) { return passesOwnList(ids, p.DeviceID); },
               [](const HidTopCollection&) { return true; }, [](HidConnection&, const Interface&) {}) > 0;
}

void TuiHIDData::HidStopRead() {
    // Stops the registered readers of all instances without joining them; each owner joins its
    // threads later in reapFinished or its destructor.
    std::lock_guard lock(gReadersMutex);
    for (auto& w : gReaders)
        if (auto st = w.lock()) st->requestStop();
    gReaders.clear();
}

}  // namespace orn
