// The transports under HID device access: Linux hidraw nodes and the emulated mouse. An
// interface is listed with its report descriptor and hardware IDs; a connection carries feature,
// output and input reports. Report buffers start with the report-ID byte.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orn {

struct HidInterfaceInfo {
    std::string path;                      // device path to open
    std::vector<std::string> hardwareIds;  // most specific first
    std::vector<std::uint8_t> reportDescriptor;
};

class HidConnection {
public:
    virtual ~HidConnection() = default;
    // Sends a feature report (byte 0 = report ID). Returns 0 or an errno value.
    virtual int setFeature(std::span<const std::uint8_t> report) = 0;
    // Fetches the feature report whose ID is in report[0] into `report`. Returns 0 or errno.
    virtual int getFeature(std::span<std::uint8_t> report) = 0;
    // Sends an output report (byte 0 = report ID). Returns 0 or errno.
    virtual int writeOutput(std::span<const std::uint8_t> report) = 0;
    // A descriptor that becomes readable when an input report (or the device's loss) is pending.
    virtual int pollFd() const = 0;
    struct ReadResult {
        std::size_t size = 0;
        int error = 0;      // errno of a failed read
        bool gone = false;  // the device was removed
    };
    // Reads one pending input report; call when pollFd() is readable.
    virtual ReadResult readInput(std::span<std::uint8_t> buffer) = 0;
    // Returns once input reports sent from now on are queued for this connection (a hidraw
    // node is so from its opening). False when the device does not answer.
    virtual bool waitUntilReceiving() { return true; }
};

class HidTransport {
public:
    virtual ~HidTransport() = default;
    // The present interfaces, fresh on every call.
    virtual std::vector<HidInterfaceInfo> enumerate() = 0;
    // nullptr with `error` set when the path cannot be opened (missing, no permission, busy).
    virtual std::unique_ptr<HidConnection> open(const std::string& path, int& error) = 0;
};

// hidraw nodes and the running emulated mice together.
std::shared_ptr<HidTransport> systemHidTransport();

}  // namespace orn
