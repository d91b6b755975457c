/*
 * Provides the KDE Plasma sink, which passes speed, acceleration and wheel lines to a KWin sink
 * made once when it is constructed, and writes the double-click time into kdeglobals itself.
 * KdePlasmaTarget describes for doctor what the session can take, and probes KWin with a sink of
 * its own.
 */
#include "common/desktop/KdePlasmaSink.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/desktop/KWinPointerSink.h"
#include "common/desktop/KcmInputRc.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/Paths.h"

namespace orn {

namespace {

constexpr const char* kNoDevices = "KWin lists no pointer devices on the session bus";

// Reads kdeglobals whole (empty text when the file is missing), sets the key in [KDE] and asks for
// a write only when the text changed; an exception from the write is reported on stderr and
// answers false.
bool setKdeGlobal(const std::string& key, const std::string& value) {
    const std::filesystem::path file = configHome() / "kdeglobals";
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    const std::string updated = SetKConfigEntries(text.str(), "[KDE]", {{key, value}});
    try {
        std::error_code ec;
        // The error_code keeps a failed directory creation from throwing here; the write that
        // follows is left to report it.
        std::filesystem::create_directories(file.parent_path(), ec);
        writeFileIfChanged(file, std::span(reinterpret_cast<const std::uint8_t*>(updated.data()), updated.size()));
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "note: kdeglobals was not updated: %s\n", e.what());
        return false;
    }
}

class KdePlasmaSink : public DesktopSettingsSink {
public:
    KdePlasmaSink() : kwin_(MakeKWinPointerSink()) {}
    // Without KWin devices at construction, the three pointer setters answer false and limits
    // gives the reason; refresh keeps the base no-op, so the KWin sink found at construction stays
    // for this object's life.
    bool setMouseAcceleration(const AccelerationPreset& p) override { return kwin_ && kwin_->setMouseAcceleration(p); }
    bool setMouseSpeed(int v) override { return kwin_ && kwin_->setMouseSpeed(v); }
    bool setWheelScrollLines(int v) override { return kwin_ && kwin_->setWheelScrollLines(v); }
    bool setDoubleClickTime(int ms) override { return setKdeGlobal("DoubleClickInterval", std::to_string(ms)); }
    std::string desktopName() const override { return "KDE Plasma"; }
    std::string limits() const override { return kwin_ ? "" : kNoDevices; }

private:
    std::unique_ptr<DesktopSettingsSink> kwin_;
};

}  // namespace

std::unique_ptr<DesktopSettingsSink> MakeKdePlasmaSink() { return std::make_unique<KdePlasmaSink>(); }

DesktopSettingsTarget KdePlasmaTarget(const std::string& sessionNote) {
    DesktopSettingsTarget t;
    t.name = "KDE Plasma (KWin's input devices, kcminputrc, kdeglobals)" + sessionNote;
    t.reachable = true;
    // A throwaway KWin sink, made only to learn whether KWin answers with at least one device.
    if (MakeKWinPointerSink()) {
        t.takes = "pointer speed, acceleration, wheel lines and double-click time";
    } else {
        t.takes = "double-click time";
        t.shortfall = std::string("the pointer speed, acceleration and wheel lines: ") + kNoDevices;
    }
    return t;
}

}  // namespace orn
