#include "common/desktop/PointerSettings.h"

#include "common/desktop/DynamicSymbol.h"
#include "common/desktop/KWinPointerSink.h"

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
    decltype(&g_settings_sync) sync = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;

    // Null when the library or one of its functions is missing. Loaded once, never unloaded.
    static const Gio* get() {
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
            g.sync = symbol<void()>(lib, "g_settings_sync");
            g.objectUnref = symbol<void(gpointer)>(lib, "g_object_unref");
            const bool complete = g.sourceGetDefault && g.sourceLookup && g.schemaUnref && g.settingsNew &&
                                  g.setString && g.setDouble && g.sync && g.objectUnref;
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
        const bool writable = (backend && *backend) || (bus && *bus) ||
                              (runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec));
        if (!writable) return false;
        const Gio* gio = Gio::get();
        if (gio == nullptr) return false;
        GSettingsSchemaSource* src = gio->sourceGetDefault();
        if (src == nullptr) return false;
        GSettingsSchema* s = gio->sourceLookup(src, kMouseSchema, TRUE);
        if (s == nullptr) return false;
        gio->schemaUnref(s);
        return true;
    }
    bool setMouseAcceleration(const AccelerationPreset& p) override {
        with([&](const Gio& gio, GSettings* g) {
            gio.setString(g, "accel-profile", p[2] == 0 ? "flat" : "adaptive");
        });
        return true;
    }
    // 1..20 with 10 as the middle maps onto GNOME's -1..1.
    bool setMouseSpeed(int speed) override {
        const double v = std::clamp((speed - 10) / 10.0, -1.0, 1.0);
        with([&](const Gio& gio, GSettings* g) { gio.setDouble(g, "speed", v); });
        return true;
    }
    bool setWheelScrollLines(int) override { return false; }  // GNOME has no such setting
    std::string desktopName() const override { return "GNOME"; }

private:
    template <class F>
    void with(F f) {
        const Gio& gio = *Gio::get();  // available() made sure it loaded
        GSettings* g = gio.settingsNew(kMouseSchema);
        f(gio, g);
        gio.sync();
        gio.objectUnref(g);
    }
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
    std::string desktopName() const override { return "X server"; }

private:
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

    std::optional<AccelerationPreset> preset_;
    int speed_ = 10;
};

bool hasXDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

class CompositeSink : public DesktopSettingsSink {
public:
    std::vector<std::unique_ptr<DesktopSettingsSink>> sinks;
    PointerSettingsNote note;
    // Chooses the sinks at the first setting, in the thread that applies: looking for GNOME loads
    // GIO, which the caller's thread should not wait for.
    std::function<void(CompositeSink&)> choose;

    bool setMouseAcceleration(const AccelerationPreset& p) override {
        return told(each([&](DesktopSettingsSink& s) { return s.setMouseAcceleration(p); }), "the acceleration");
    }
    bool setMouseSpeed(int v) override {
        return told(each([&](DesktopSettingsSink& s) { return s.setMouseSpeed(v); }),
                    "the pointer speed (" + std::to_string(v) + ")");
    }
    bool setWheelScrollLines(int v) override {
        return told(each([&](DesktopSettingsSink& s) { return s.setWheelScrollLines(v); }),
                    "the wheel lines (" + std::to_string(v) + " per notch)");
    }

private:
    template <class F>
    bool each(F f) {
        if (choose) std::exchange(choose, nullptr)(*this);
        bool taken = false;
        for (auto& s : sinks) taken = f(*s) || taken;
        return taken;
    }
    bool told(bool taken, const std::string& what) {
        if (taken) return true;
        if (sinks.empty() && notedNoDesktop_) return false;
        notedNoDesktop_ = sinks.empty();
        const std::string text =
            sinks.empty() ? "pointer settings not applied: no desktop session (GNOME, KDE Plasma or X) to take them"
                          : what + " not applied: the desktop (" + names() + ") has no such setting";
        if (note)
            note(text);
        else
            std::fprintf(stderr, "note: %s\n", text.c_str());
        return false;
    }
    std::string names() const {
        std::string n;
        for (const auto& s : sinks) {
            if (!n.empty()) n += ", ";
            n += s->desktopName();
        }
        return n;
    }
    bool notedNoDesktop_ = false;
};

}  // namespace

const AccelerationPreset* accelerationPreset(int a) { return a >= 0 && a <= 3 ? &kPresets[a] : nullptr; }

std::array<int, 3> xPointerControl(int speed, const AccelerationPreset* p) {
    const int level = p ? (*p)[2] : 0;
    // The threshold at which the level's multiplier (1 + level) starts; without acceleration the
    // speed alone scales every movement beyond one pixel.
    const int threshold = level == 0 ? 1 : (level >= 2 && (*p)[1] > 0 ? (*p)[1] : (*p)[0]);
    const int s = std::clamp(speed, 1, 20);
    return {(1 + level) * s, 10, threshold};
}

std::shared_ptr<DesktopSettingsSink> systemDesktopSettingsSink(PointerSettingsNote note) {
    auto c = std::make_shared<CompositeSink>();
    c->note = std::move(note);
    c->choose = [](CompositeSink& self) {
        if (GnomeSink::available()) self.sinks.push_back(std::make_unique<GnomeSink>());
        if (auto kwin = MakeKWinPointerSink()) self.sinks.push_back(std::move(kwin));
        if (hasXDisplay()) self.sinks.push_back(std::make_unique<XPointerSink>());
    };
    return c;
}

std::vector<DesktopSettingsTarget> desktopSettingsTargets() {
    std::vector<DesktopSettingsTarget> t;
    if (GnomeSink::available())
        t.push_back({std::string("GNOME settings (") + kMouseSchema + ")", "pointer speed and acceleration (it has no wheel-lines setting)"});
    if (MakeKWinPointerSink())
        t.push_back({"KDE Plasma (KWin's input devices, kept in kcminputrc)", "pointer speed, acceleration and wheel lines"});
    if (hasXDisplay()) t.push_back({"the X server's pointer control", "pointer speed and acceleration as one multiplier (no wheel lines)"});
    return t;
}

void ApplyPointerSettings(DesktopSettingsSink& sink, const TPointerSettings& s) {
    if (const AccelerationPreset* p = accelerationPreset(s.Acceleration)) sink.setMouseAcceleration(*p);
    sink.setMouseSpeed(s.PointerSpeed);
    sink.setWheelScrollLines(s.WheelLines);
}

TThreadCallFunction PointerSettingsMethod(std::shared_ptr<DesktopSettingsSink> sink) {
    return [sink](std::span<Byte> buffer) {
        if (buffer.size() < sizeof(TPointerSettings)) return;
        TPointerSettings s;
        std::memcpy(&s, buffer.data(), sizeof s);
        ApplyPointerSettings(*sink, s);
    };
}

}  // namespace orn
