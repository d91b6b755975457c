// HID device access: feature reports, output reports and the presence test on every interface
// whose top-level collection has the requested usage pair and whose hardware IDs pass the
// filter, and reader threads that deliver input reports. No handle is held between operations.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/device/Executor.h"
#include "common/device/HidTransport.h"
#include "common/device/HidTypes.h"
#include "common/device/ReportDescriptor.h"

namespace orn {

class TuiHIDData {
public:
    // Data excludes the report-ID byte; it is valid during the call only.
    using TuiHIDDataReceived = std::function<void(const std::string& deviceId, const std::string& devicePath,
                                                  Byte reportId, const Byte* data, Word size)>;
    using TuiHIDParsedDataReceived = std::function<void(const std::string& deviceId, const std::string& devicePath,
                                                        Byte reportId, Cardinal buttonData)>;
    using TuiHIDDeviceNotConnected = std::function<void(const std::string& deviceId, const std::string& devicePath)>;

    enum class TraceKind { SetFeature, GetFeature, Output, Input };
    // Sees every report sent and received (byte 0 = report ID). Called from reader threads too.
    using TraceSink = std::function<void(TraceKind, const std::string& path, std::span<const Byte>)>;

    struct Options {
        std::shared_ptr<HidTransport> transport;  // null: hidraw and the emulated mice
        std::filesystem::path configIni;          // empty: installationFile("config.ini")
        Executor* executor = nullptr;             // owner's thread for OnData; null = reader thread
    };

    // Reads "IncludeHIDDeviceList" from the installation file.
    TuiHIDData();
    explicit TuiHIDData(Options options);
    // Stops and joins this instance's reader threads.
    ~TuiHIDData();
    TuiHIDData(const TuiHIDData&) = delete;
    TuiHIDData& operator=(const TuiHIDData&) = delete;

    // Starts one reader thread per matching interface. Every input report the device sends after
    // this returns is delivered.
    void HidFindAndReadDevice(USAGE_AND_PAGE usageAndPage, const std::string& HIDID);
    // DATASIZE data bytes after the report ID; true when some write succeeded.
    bool HidFindAndWriteDevice(const THIDDataParam& reportData);
    // DATASIZE counts the report-ID byte; every interface with the usage pair, no ID filter.
    bool HidFindAndWriteDeviceBYHID(const THIDDataParam& reportData);
    // 0 on success, else the errno of the last matching interface (ENODEV when none matched).
    Cardinal HidFindAndGetFeatureReport(THIDDataParam& reportData);
    Cardinal HidFindAndSetFeatureReport(THIDDataParam& reportData);
    bool IsDeviceExist(const THIDDataParam& reportData);
    // Ends the reader threads of every instance in the process, also one that is inside a
    // delivery: it delivers nothing more and starts no further read. Does not wait.
    void HidStopRead();

    const std::vector<std::string>& GetHIDDeviceList() const { return FHidDeviceList; }
    void SetUsageAndPage(USAGE_AND_PAGE v) { FUsageAndPage = v; }
    USAGE_AND_PAGE GetUsageAndPage() const { return FUsageAndPage; }

    std::string DeviceID;
    bool FastOnData = false;
    TuiHIDDataReceived OnData;
    TuiHIDParsedDataReceived OnParsedData;
    TuiHIDDeviceNotConnected OnDeviceNotConnected;
    TraceSink Trace;

    // A matching interface as seen by the operations (for listing tools).
    struct Interface {
        HidInterfaceInfo info;
        HidTopCollection caps;
        std::uint32_t nodeInputReportByteLength = 0;  // longest input report of any collection
    };
    // Every present interface that has the usage pair, without the hardware-ID filter.
    std::vector<Interface> interfacesWith(USAGE_AND_PAGE usageAndPage);
    HidTransport& transport() { return *transport_; }
    // The interfaces the last feature, output or presence operation matched but could not open.
    struct OpenFailure {
        std::string path;
        int error = 0;  // errno
    };
    const std::vector<OpenFailure>& LastOpenFailures() const { return lastOpenFailures_; }
    // Reader threads of this instance that are still reading.
    std::size_t readerCount();

    // While a Burst lives, the operations of its instance list the interfaces once and keep each
    // interface they opened open, so that a run of calls (an apply) does not enumerate the
    // devices for every report. A device that goes away fails the calls that follow, as it does
    // without a burst; one that arrives during the burst is not seen.
    class Burst {
    public:
        explicit Burst(TuiHIDData& hid);
        ~Burst();
        Burst(const Burst&) = delete;
        Burst& operator=(const Burst&) = delete;

    private:
        TuiHIDData& hid_;
    };

    struct ReaderState;

private:
    using Filter = std::function<bool(const std::vector<std::string>& ids)>;
    // Calls work(connection, interface) for each interface that passes; returns how many matched.
    int forEachMatching(USAGE_AND_PAGE pair, const Filter& filter,
                        const std::function<bool(const HidTopCollection&)>& lengthOk,
                        const std::function<void(HidConnection&, const Interface&)>& work);
    bool passesOwnList(const std::vector<std::string>& ids, const std::string& deviceId) const;
    void trace(TraceKind kind, const std::string& path, std::span<const Byte> bytes) const;
    void reapFinished();
    struct Listed {
        HidInterfaceInfo info;
        HidDescriptorInfo descriptor;
    };
    std::vector<Listed> listInterfaces();

    USAGE_AND_PAGE FUsageAndPage;
    std::vector<std::string> FHidDeviceList;
    std::shared_ptr<HidTransport> transport_;
    Executor* executor_;
    struct Reader;
    std::vector<std::unique_ptr<Reader>> readers_;
    int burstDepth_ = 0;
    std::optional<std::vector<Listed>> burstListing_;
    std::map<std::string, std::unique_ptr<HidConnection>> burstConnections_;
    std::vector<OpenFailure> lastOpenFailures_;
};

// ButtonData from the previous and the current list of pressed usages: the first released
// usage, else the first newly pressed usage in the high 16 bits, else 0.
Cardinal buttonDataFromUsages(const std::vector<std::uint32_t>& previous, const std::vector<std::uint32_t>& current);

}  // namespace orn
