/*
 * Turns pointer settings into desktop changes through sinks: the GNOME sink writes the mouse
 * schema's acceleration profile and speed through GSettings, the X sink sets the server's pointer
 * acceleration, and a composite forwards each call to whichever of the two the environment
 * supports. The worker thread runs the method built by PointerSettingsMethod, which copies a
 * TPointerSettings out of its byte buffer and calls acceleration (only for a known preset), then
 * speed, then wheel lines.
 */
#include "common/device/PointerSettings.h"

#include <X11/Xlib.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace orn {

namespace {

// Indexed by Acceleration 0..3; index 0 has level 0, which the GNOME sink maps to a flat profile
// and the X sink to no acceleration.
constexpr AccelerationPreset kPresets[4] = {{0, 0, 0}, {7, 0, 1}, {4, 6, 2}, {4, 0, 1}};
constexpr const char* kMouseSchema = "org.gnome.desktop.peripherals.mouse";

class GnomeSink : public DesktopSettingsSink {
public:
    // Needs the schema and somewhere to write: a session bus for dconf, or a backend chosen
    // explicitly (tests use the memory backend).
    static bool available() {
        const char* backend = std::getenv("GSETTINGS_BACKEND");
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        // A non-empty GSETTINGS_BACKEND or session-bus address, or a bus socket under
        // XDG_RUNTIME_DIR, counts as somewhere to write; the error_code keeps exists from
        // throwing.
        const bool writable = (backend && *backend) || (bus && *bus) ||
                              (runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec));
        if (!writable) return false;
        GSettingsSchemaSource* src = g_settings_schema_source_get_default();
        if (src == nullptr) return false;
        GSettingsSchema* s = g_settings_schema_source_lookup(src, kMouseSchema, TRUE);
        if (s == nullptr) return false;
        g_settings_schema_unref(s);
        return true;
    }
    void setMouseAcceleration(const AccelerationPreset& p) override {
        with([&](GSettings* g) { g_settings_set_string(g, "accel-profile", p[2] == 0 ? "flat" : "adaptive"); });
    }
    // 1..20 with 10 as the middle maps onto GNOME's -1..1.
    void setMouseSpeed(int speed) override {
        // E.g. speed 15 gives 0.5, 1 gives -0.9, and 25 is clamped to 1.0.
        const double v = std::clamp((speed - 10) / 10.0, -1.0, 1.0);
        with([&](GSettings* g) { g_settings_set_double(g, "speed", v); });
    }
    void setWheelScrollLines(int) override {}  // GNOME has no such setting

private:
    template <class F>
    void with(F f) {
        GSettings* g = g_settings_new(kMouseSchema);
        f(g);
        // g_settings_sync waits for the pending writes, so they are not lost when the object is
        // released or the process ends soon after.
        g_settings_sync();
        g_object_unref(g);
    }
};

class XPointerSink : public DesktopSettingsSink {
public:
    // The X server knows one threshold and one multiplier: the level's multiplier (1 + level)
    // beyond the threshold that level starts at.
    void setMouseAcceleration(const AccelerationPreset& p) override {
        Display* d = XOpenDisplay(nullptr);
        if (d == nullptr) return;
        const int level = p[2];
        // Through the presets: Acceleration 1 {7,0,1} gives multiplier 2 above 7, 2 {4,6,2} gives
        // 3 above 6, 3 {4,0,1} gives 2 above 4, and 0 gives multiplier 1 with threshold 0.
        const int threshold = level >= 2 && p[1] > 0 ? p[1] : p[0];
        XChangePointerControl(d, True, True, 1 + level, 1, level == 0 ? 0 : threshold);
        XCloseDisplay(d);
    }
    void setMouseSpeed(int) override {}
    void setWheelScrollLines(int) override {}
};

class CompositeSink : public DesktopSettingsSink {
public:
    std::vector<std::unique_ptr<DesktopSettingsSink>> sinks;
    void setMouseAcceleration(const AccelerationPreset& p) override {
        for (auto& s : sinks) s->setMouseAcceleration(p);
    }
    void setMouseSpeed(int v) override {
        for (auto& s : sinks) s->setMouseSpeed(v);
    }
    void setWheelScrollLines(int v) override {
        for (auto& s : sinks) s->setWheelScrollLines(v);
    }
};

}  // namespace

const AccelerationPreset* accelerationPreset(int a) { return a >= 0 && a <= 3 ? &kPresets[a] : nullptr; }

// When neither desktop is found the composite is empty and every call does nothing.
std::shared_ptr<DesktopSettingsSink> systemDesktopSettingsSink() {
    auto c = std::make_shared<CompositeSink>();
    if (GnomeSink::available()) c->sinks.push_back(std::make_unique<GnomeSink>());
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') c->sinks.push_back(std::make_unique<XPointerSink>());
    return c;
}

void ApplyPointerSettings(DesktopSettingsSink& sink, const TPointerSettings& s) {
    if (const AccelerationPreset* p = accelerationPreset(s.Acceleration)) sink.setMouseAcceleration(*p);
    sink.setMouseSpeed(s.PointerSpeed);
    sink.setWheelScrollLines(s.WheelLines);
}

TThreadCallFunction PointerSettingsMethod(std::shared_ptr<DesktopSettingsSink> sink) {
    return [sink](std::span<Byte> buffer) {
        // A buffer shorter than a TPointerSettings is ignored; memcpy makes no alignment
        // assumption about the buffer.
        if (buffer.size() < sizeof(TPointerSettings)) return;
        TPointerSettings s;
        std::memcpy(&s, buffer.data(), sizeof s);
        ApplyPointerSettings(*sink, s);
    };
}

}  // namespace orn
