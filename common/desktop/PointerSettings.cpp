/*
 * Hands the suite's pointer settings to whatever the session's desktop keeps: GNOME through GIO's
 * GSettings, KDE Plasma and Xfce through their own sinks, plain X through XChangePointerControl,
 * or nowhere. SessionSink picks the concrete sink from SessionPointerTarget at the first setter
 * call and drops it on refresh. Since ApplyPointerSettings calls refresh first, each hand-over
 * looks the desktop up again. PointerSettingsMethod unpacks a DesktopPointerRequest from the
 * worker thread's buffer and passes the resulting PointerOutcome on; DescribePointerOutcome turns
 * that into one line, and desktopSettingsTarget gives doctor the same choice without writing
 * anything.
 */
#include "common/desktop/PointerSettings.h"

#include "common/desktop/DynamicSymbol.h"
#include "common/desktop/KdePlasmaSink.h"
#include "common/desktop/PointerTargetChoice.h"
#include "common/desktop/XfceSink.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace orn {

namespace {

// GIO and Xlib are opened only when pointer settings are really handed to a desktop: linking them
// would cost every start of every program and tool that merely can apply.
struct Gio {
    decltype(&g_settings_schema_source_get_default) sourceGetDefault = nullptr;
    decltype(&g_settings_schema_source_lookup) sourceLookup = nullptr;
    decltype(&g_settings_schema_unref) schemaUnref = nullptr;
    decltype(&g_settings_new) settingsNew = nullptr;
    decltype(&g_settings_set_string) setString = nullptr;
    decltype(&g_settings_set_double) setDouble = nullptr;
    decltype(&g_settings_set_int) setInt = nullptr;
    decltype(&g_settings_sync) sync = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;

    // Null when the library or one of its functions is missing. Loaded once, never unloaded.
    static const Gio* get() {
        // C++ runs this initialiser once, even when several threads call first; g is static, so
        // the returned pointer outlives the lambda, and a failed load is remembered as null rather
        // than tried again.
        static const Gio* gio = [] () -> const Gio* {
            void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
            static Gio g;
            g.sourceGetDefault = symbol<GSettingsSchemaSource*()>(lib, "g_settings_schema_source_get_default");
            g.sourceLookup = symbol<GSettingsSchema*(GSettingsSchemaSource*, const gchar*, gboolean)>(
                lib, "g_settings_schema_source_lookup");
            g.schemaUnref = symbol<void(GSettingsSchema*)>(lib, "g_settings_schema_unref");
            g.settingsNew = symbol<GSettings*(const gchar*)>(lib, "g_settings_new");
            g.setString = symbol<gboolean(GSettings*, const gchar*, const gchar*)>(lib, "g_settings_set_string");
            g.setDouble = symbol<gboolean(GSettings*, const gchar*, gdouble)>(lib, "g_settings_set_double");
            g.setInt = symbol<gboolean(GSettings*, const gchar*, gint)>(lib, "g_settings_set_int");
            g.sync = symbol<void()>(lib, "g_settings_sync");
            g.objectUnref = symbol<void(gpointer)>(lib, "g_object_unref");
            // A single missing function makes the whole table unusable, so callers only check the
            // pointer.
            const bool complete = g.sourceGetDefault && g.sourceLookup && g.schemaUnref && g.settingsNew &&
                                  g.setString && g.setDouble && g.setInt && g.sync && g.objectUnref;
            return complete ? &g : nullptr;
        }();
        return gio;
    }
};

struct Xlib {
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XChangePointerControl) changePointerControl = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;

    static const Xlib* get() {
        // Loaded the same way as Gio: once, with a missing library or function remembered as null.
        static const Xlib* x = [] () -> const Xlib* {
            void* lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            static Xlib l;
            l.openDisplay = symbol<Display*(const char*)>(lib, "XOpenDisplay");
            l.changePointerControl = symbol<int(Display*, Bool, Bool, int, int, int)>(lib, "XChangePointerControl");
            l.closeDisplay = symbol<int(Display*)>(lib, "XCloseDisplay");
            return l.openDisplay && l.changePointerControl && l.closeDisplay ? &l : nullptr;
        }();
        return x;
    }
};

// Indexed by TPointerSettings::Acceleration 0..3, each entry as {threshold 1, threshold 2, level};
// index 0 is the only one with level 0, which means no acceleration.
constexpr AccelerationPreset kPresets[4] = {{0, 0, 0}, {7, 0, 1}, {4, 6, 2}, {4, 0, 1}};
constexpr const char* kMouseSchema = "org.gnome.desktop.peripherals.mouse";

class GnomeSink : public DesktopSettingsSink {
public:
    // Empty when the settings can be written; else why not. Needs the schema and somewhere to
    // write: a session bus for dconf, or a backend chosen explicitly (tests use the memory backend).
    static std::string unavailable() {
        // Any one of three counts as somewhere to write: a non-empty GSETTINGS_BACKEND, a
        // non-empty session bus address, or a bus socket under XDG_RUNTIME_DIR; the error_code
        // keeps exists from throwing.
        const char* backend = std::getenv("GSETTINGS_BACKEND");
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        const bool writable = (backend && *backend) || (bus && *bus) ||
                              (runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec));
        if (!writable) return "no session bus to reach GNOME's settings";
        const Gio* gio = Gio::get();
        if (gio == nullptr) return "GIO (libgio-2.0) cannot be loaded";
        GSettingsSchemaSource* src = gio->sourceGetDefault();
        // Recursive lookup (TRUE), so schemas from parent sources count; the schema is only probed
        // and released at once.
        GSettingsSchema* s = src ? gio->sourceLookup(src, kMouseSchema, TRUE) : nullptr;
        if (s == nullptr) return std::string("GNOME's schema ") + kMouseSchema + " is not installed";
        gio->schemaUnref(s);
        return {};
    }
    // Checked once per object; SessionSink builds a new one after each refresh, so every apply
    // checks again.
    GnomeSink() : unavailable_(unavailable()) {}

    bool setMouseAcceleration(const AccelerationPreset& p) override {
        return with([&](const Gio& gio, GSettings* g) {
            return gio.setString(g, "accel-profile", p[2] == 0 ? "flat" : "adaptive");
        });
    }
    // 1..20 with 10 as the middle maps onto GNOME's -1..1.
    bool setMouseSpeed(int speed) override {
        // For example, 15 gives 0.5, 1 gives -0.9 and 20 gives 1.0; speeds below 0 or above 20 are
        // clamped to -1 or 1.
        const double v = std::clamp((speed - 10) / 10.0, -1.0, 1.0);
        return with([&](const Gio& gio, GSettings* g) { return gio.setDouble(g, "speed", v); });
    }
    bool setWheelScrollLines(int) override { return false; }  // GNOME has no such setting
    bool setDoubleClickTime(int ms) override {
        return with([&](const Gio& gio, GSettings* g) { return gio.setInt(g, "double-click", ms); });
    }
    std::string desktopName() const override { return "GNOME"; }
    std::string limits() const override { return unavailable_; }

private:
    template <class F>
    bool with(F f) {
        // A non-empty reason also means Gio::get returned null or could not be used, so the
        // dereference below happens only when it loaded. Each call opens a fresh GSettings object,
        // runs one setter, syncs so the write goes out, and releases it.
        if (!unavailable_.empty()) return false;
        const Gio& gio = *Gio::get();
        GSettings* g = gio.settingsNew(kMouseSchema);
        const bool taken = f(gio, g);  // false: out of the key's range
        gio.sync();
        gio.objectUnref(g);
        return taken;
    }
    std::string unavailable_;
};

// X keeps one multiplier and one threshold for the pointer: speed and acceleration both go into
// them, so each setter applies the two together.
class XPointerSink : public DesktopSettingsSink {
public:
    bool setMouseAcceleration(const AccelerationPreset& p) override {
        preset_ = p;
        return apply();
    }
    bool setMouseSpeed(int speed) override {
        speed_ = speed;
        return apply();
    }
    bool setWheelScrollLines(int) override { return false; }  // the X server has no such setting
    std::string desktopName() const override { return "the X server"; }
    std::string limits() const override {
        return Xlib::get() ? "" : "libX11 cannot be loaded";
    }

private:
    // Opens the default display for each call and sends speed and acceleration together; the
    // answer is true once a display was opened.
    bool apply() {
        const Xlib* x = Xlib::get();
        if (x == nullptr) return false;
        Display* d = x->openDisplay(nullptr);
        if (d == nullptr) return false;
        const auto [num, den, threshold] = xPointerControl(speed_, preset_ ? &*preset_ : nullptr);
        x->changePointerControl(d, True, True, num, den, threshold);
        x->closeDisplay(d);
        return true;
    }

    // Both are kept between calls because X takes them in one request; until a speed arrives, the
    // default 10 gives a multiplier of 10/10, that is 1.
    std::optional<AccelerationPreset> preset_;
    int speed_ = 10;
};

// Another desktop on Wayland, or none: nothing is written, and the outcome says why.
class NoDesktopSink : public DesktopSettingsSink {
public:
    bool setMouseAcceleration(const AccelerationPreset&) override { return false; }
    bool setMouseSpeed(int) override { return false; }
    bool setWheelScrollLines(int) override { return false; }
    // desktopName stays empty, so an outcome from this sink reads "not applied:" followed by these
    // limits.
    std::string limits() const override {
        return "this session (" + SessionDescription() + ") keeps no pointer settings the suite can write";
    }
};

std::unique_ptr<DesktopSettingsSink> sinkFor(PointerTarget t) {
    switch (t) {
        case PointerTarget::Gnome: return std::make_unique<GnomeSink>();
        case PointerTarget::KdePlasma: return MakeKdePlasmaSink();
        case PointerTarget::Xfce: return MakeXfceSink();
        case PointerTarget::XServer: return std::make_unique<XPointerSink>();
        case PointerTarget::Nowhere: break;
    }
    // Nowhere falls through to here, as does any value the switch does not list.
    return std::make_unique<NoDesktopSink>();
}

// Chooses the session's sink at the first setting, in the thread that applies.
class SessionSink : public DesktopSettingsSink {
public:
    bool setMouseAcceleration(const AccelerationPreset& p) override { return sink().setMouseAcceleration(p); }
    bool setMouseSpeed(int v) override { return sink().setMouseSpeed(v); }
    bool setWheelScrollLines(int v) override { return sink().setWheelScrollLines(v); }
    bool setDoubleClickTime(int ms) override { return sink().setDoubleClickTime(ms); }
    // Before the first setter, or just after refresh, no sink is chosen, so the name and limits
    // read empty.
    std::string desktopName() const override { return chosen_ ? chosen_->desktopName() : ""; }
    std::string limits() const override { return chosen_ ? chosen_->limits() : ""; }
    // Dropping the sink makes the next setter choose again and rebuild the desktop's lookups, for
    // example a new KWin sink that sees a mouse plugged in since.
    void refresh() override { chosen_.reset(); }

private:
    DesktopSettingsSink& sink() {
        // The sink is chosen in whichever thread calls the first setter, so GIO loading and bus
        // queries happen there and not at construction.
        if (!chosen_) chosen_ = sinkFor(SessionPointerTarget());
        return *chosen_;
    }
    std::unique_ptr<DesktopSettingsSink> chosen_;
};

std::string joined(const std::vector<std::string>& items) {
    std::string s;
    // For example, {"a", "b"} gives "a, b", and an empty list gives an empty string.
    for (const std::string& i : items) s += (s.empty() ? "" : ", ") + i;
    return s;
}

}  // namespace

// Null for any value outside 0..3, which ApplyPointerSettings takes as "leave acceleration
// unchanged".
const AccelerationPreset* accelerationPreset(int a) { return a >= 0 && a <= 3 ? &kPresets[a] : nullptr; }

std::array<int, 3> xPointerControl(int speed, const AccelerationPreset* p) {
    // Level 1 uses threshold 1; level 2 and up use threshold 2 when it is positive, else threshold
    // 1.
    const int level = p ? (*p)[2] : 0;
    // The threshold at which the level's multiplier (1 + level) starts; without acceleration the
    // speed alone scales every movement beyond one pixel.
    const int threshold = level == 0 ? 1 : (level >= 2 && (*p)[1] > 0 ? (*p)[1] : (*p)[0]);
    const int s = std::clamp(speed, 1, 20);
    // The denominator is always 10. For example, speed 15 with preset {4,6,2} gives {45, 10, 6},
    // and with no preset {15, 10, 1}; speed 0 acts as 1 and speed 25 as 20.
    return {(1 + level) * s, 10, threshold};
}

std::shared_ptr<DesktopSettingsSink> systemDesktopSettingsSink() { return std::make_shared<SessionSink>(); }

std::string DescribePointerOutcome(const PointerOutcome& o) {
    if (!o.ran) return {};
    // Without a desktop name the text says "the desktop" for what was taken, and "not applied:"
    // when nothing was taken.
    const std::string who = o.desktop.empty() ? "the desktop" : o.desktop;
    std::string s;
    if (!o.applied.empty()) s = who + " took " + joined(o.applied);
    if (!o.notTaken.empty()) {
        s += s.empty() ? (o.desktop.empty() ? "not applied: " : who + " did not take ") : "; it did not take ";
        s += joined(o.notTaken);
    }
    // Limits are added in brackets even when every setting was taken.
    if (!o.limits.empty()) s += " (" + o.limits + ")";
    return s;
}

DesktopSettingsTarget desktopSettingsTarget() {
    DesktopSettingsTarget t;
    const std::string session = " for this session (" + SessionDescription() + ")";
    // Only describes and writes nothing, though the GNOME and X cases load GIO or libX11 to learn
    // whether they can be reached.
    switch (SessionPointerTarget()) {
        case PointerTarget::Gnome: {
            const std::string why = GnomeSink::unavailable();
            t.name = std::string("GNOME settings (") + kMouseSchema + ")" + session;
            t.reachable = why.empty();
            t.takes = "pointer speed, acceleration and double-click time";
            t.lacks = "wheel lines (GNOME has no such setting)";
            t.shortfall = why;
            break;
        }
        case PointerTarget::KdePlasma: return KdePlasmaTarget(session);
        case PointerTarget::Xfce: return XfceTarget(session);
        case PointerTarget::XServer:
            t.name = "the X server's pointer control" + session;
            t.reachable = Xlib::get() != nullptr;
            t.takes = "pointer speed and acceleration as one multiplier";
            t.lacks = "wheel lines and double-click time (plain X keeps neither)";
            if (!t.reachable) t.shortfall = "libX11 cannot be loaded";
            break;
        case PointerTarget::Nowhere:
            t.name = "no desktop" + session;
            // A temporary NoDesktopSink supplies the same text that its limits give after an
            // apply.
            t.shortfall = NoDesktopSink().limits();
            break;
    }
    return t;
}

PointerOutcome ApplyPointerSettings(DesktopSettingsSink& sink, const TPointerSettings& s, int doubleClickTime) {
    // Refresh comes first so that the sink looks the desktop and its devices up again for this
    // hand-over.
    sink.refresh();
    PointerOutcome o;
    // Files each setting under applied or notTaken according to the setter's answer, in the order
    // tried: acceleration, speed, wheel lines, double-click time.
    auto tell = [&](bool taken, std::string what) { (taken ? o.applied : o.notTaken).push_back(std::move(what)); };
    // An Acceleration outside 0..3 skips the setter, so it appears in neither list.
    if (const AccelerationPreset* p = accelerationPreset(s.Acceleration))
        tell(sink.setMouseAcceleration(*p), (*p)[2] == 0 ? "acceleration off" : "acceleration " + std::to_string(s.Acceleration));
    tell(sink.setMouseSpeed(s.PointerSpeed), "pointer speed " + std::to_string(s.PointerSpeed));
    tell(sink.setWheelScrollLines(s.WheelLines), "wheel lines " + std::to_string(s.WheelLines));
    // A double-click time of zero or less is neither handed over nor listed.
    if (doubleClickTime > 0)
        tell(sink.setDoubleClickTime(doubleClickTime), "double-click time " + std::to_string(doubleClickTime) + " ms");
    o.ran = true;
    // Name and limits are read after the setters, because SessionSink only knows its sink once a
    // setter has run.
    o.desktop = sink.desktopName();
    o.limits = sink.limits();
    return o;
}

TThreadCallFunction PointerSettingsMethod(std::shared_ptr<DesktopSettingsSink> sink,
                                          std::function<void(PointerOutcome)> done) {
    // The lambda holds the sink by shared_ptr, so the sink lives as long as the method does.
    return [sink, done](std::span<Byte> buffer) {
        // A buffer shorter than the three settings is ignored and done is not called.
        if (buffer.size() < sizeof(TPointerSettings)) return;
        DesktopPointerRequest r{};
        // A buffer that holds only TPointerSettings leaves DoubleClickTime at zero from the
        // value-initialised request, so no double-click time is handed over; bytes past the
        // request are not read.
        std::memcpy(&r, buffer.data(), std::min(buffer.size(), sizeof r));
        PointerOutcome o = ApplyPointerSettings(*sink, r.pointer, r.DoubleClickTime);
        if (done) done(std::move(o));
    };
}

}  // namespace orn
