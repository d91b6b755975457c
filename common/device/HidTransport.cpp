/*
 * Joins the hidraw and emulated-mouse transports into one: listings give hidraw interfaces first,
 * then emulated ones.
 */
#include "common/device/HidTransport.h"

#include <cerrno>

#include "common/device/EmuTransport.h"
#include "common/device/HidrawTransport.h"

namespace orn {

namespace {

class SystemTransport : public HidTransport {
public:
    std::vector<HidInterfaceInfo> enumerate() override {
        std::vector<HidInterfaceInfo> all = hidraw_.enumerate();
        std::vector<HidInterfaceInfo> emu = emu_.enumerate();
        all.insert(all.end(), std::make_move_iterator(emu.begin()), std::make_move_iterator(emu.end()));
        return all;
    }
    std::unique_ptr<HidConnection> open(const std::string& path, int& error) override {
        // A path inside the emulator's socket folder goes to the emulator; any other path goes to
        // hidraw.
        return emu_.owns(path) ? emu_.open(path, error) : hidraw_.open(path, error);
    }

private:
    HidrawTransport hidraw_;
    EmuTransport emu_;
};

}  // namespace

std::shared_ptr<HidTransport> systemHidTransport() { return std::make_shared<SystemTransport>(); }

}  // namespace orn
