/*
 * Hands the mouse's pointer settings to KDE Plasma on Wayland. GIO's D-Bus client is loaded at run
 * time, KWin's input devices are listed over the session bus, and those that are pointers but not
 * touchpads are kept. MakeKWinPointerSink builds the sink only when a bus, GIO and at least one
 * such device are there. The sink sets each value on every kept device through the Properties
 * interface and writes the entries to kcminputrc for the devices that took it. It owns the bus
 * connection and releases it when destroyed.
 */
#include "common/desktop/KWinPointerSink.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/desktop/DynamicSymbol.h"
#include "common/desktop/KcmInputRc.h"
#include "common/storage/AtomicFile.h"
#include "common/storage/Paths.h"

namespace orn {

namespace {

constexpr const char* kService = "org.kde.KWin";
constexpr const char* kManagerPath = "/org/kde/KWin/InputDevice";
constexpr const char* kManagerInterface = "org.kde.KWin.InputDeviceManager";
constexpr const char* kDeviceInterface = "org.kde.KWin.InputDevice";
// Each D-Bus call waits at most two seconds for KWin to answer.
constexpr int kTimeoutMs = 2000;

// GIO's D-Bus client, opened only when settings are handed over (as the GNOME settings are).
struct GDBus {
    decltype(&g_bus_get_sync) busGet = nullptr;
    decltype(&g_dbus_connection_call_sync) call = nullptr;
    GVariant* (*variantNew)(const gchar*, ...) = nullptr;
    void (*variantGet)(GVariant*, const gchar*, ...) = nullptr;
    decltype(&g_variant_new_double) newDouble = nullptr;
    decltype(&g_variant_new_boolean) newBoolean = nullptr;
    decltype(&g_variant_unref) unref = nullptr;
    decltype(&g_variant_is_of_type) isOfType = nullptr;
    decltype(&g_variant_get_boolean) getBoolean = nullptr;
    decltype(&g_variant_get_uint32) getUint32 = nullptr;
    decltype(&g_variant_get_string) getString = nullptr;
    decltype(&g_variant_get_strv) getStrv = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;

    static const GDBus* get() {
        // The library is loaded once per process, on the first call, through a function-local
        // static; a missing library or any missing function makes every call return null.
        static const GDBus* api = []() -> const GDBus* {
            void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
            static GDBus d;
            d.busGet = symbol<GDBusConnection*(GBusType, GCancellable*, GError**)>(lib, "g_bus_get_sync");
            d.call = symbol<GVariant*(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                      GVariant*, const GVariantType*, GDBusCallFlags, gint, GCancellable*,
                                      GError**)>(lib, "g_dbus_connection_call_sync");
            d.variantNew = symbol<GVariant*(const gchar*, ...)>(lib, "g_variant_new");
            d.variantGet = symbol<void(GVariant*, const gchar*, ...)>(lib, "g_variant_get");
            d.newDouble = symbol<GVariant*(gdouble)>(lib, "g_variant_new_double");
            d.newBoolean = symbol<GVariant*(gboolean)>(lib, "g_variant_new_boolean");
            d.unref = symbol<void(GVariant*)>(lib, "g_variant_unref");
            d.isOfType = symbol<gboolean(GVariant*, const GVariantType*)>(lib, "g_variant_is_of_type");
            d.getBoolean = symbol<gboolean(GVariant*)>(lib, "g_variant_get_boolean");
            d.getUint32 = symbol<guint32(GVariant*)>(lib, "g_variant_get_uint32");
            d.getString = symbol<const gchar*(GVariant*, gsize*)>(lib, "g_variant_get_string");
            d.getStrv = symbol<const gchar**(GVariant*, gsize*)>(lib, "g_variant_get_strv");
            d.free = symbol<void(gpointer)>(lib, "g_free");
            d.objectUnref = symbol<void(gpointer)>(lib, "g_object_unref");
            d.errorFree = symbol<void(GError*)>(lib, "g_error_free");
            // All fifteen functions must be found; a partial set is refused as a whole.
            const bool complete = d.busGet && d.call && d.variantNew && d.variantGet && d.newDouble && d.newBoolean &&
                                  d.unref && d.isOfType && d.getBoolean && d.getUint32 && d.getString &&
                                  d.getStrv && d.free && d.objectUnref && d.errorFree;
            return complete ? &d : nullptr;
        }();
        return api;
    }
};

// A connection is only tried when the bus address is in the environment or a socket named bus
// exists in the runtime directory.
bool sessionBusAnnounced() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return (address && *address) ||
           (runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec));
}

// sysName names the device's object under the manager path; name, vendor and product build its
// kcminputrc group header, and they stay empty or zero when KWin does not report them.
struct Device {
    std::string sysName, name;
    unsigned vendor = 0, product = 0;
};

class KWinSink : public DesktopSettingsSink {
public:
    KWinSink(const GDBus& d, GDBusConnection* c, std::vector<Device> devices)
        : d_(d), c_(c), devices_(std::move(devices)) {}
    ~KWinSink() override { d_.objectUnref(c_); }

    bool setMouseAcceleration(const AccelerationPreset& p) override {
        // Element 2 of the preset chooses the profile: zero gives flat, anything else adaptive.
        // Both properties are set, so exactly one of them is on; the file gets "1" for flat and
        // "2" for adaptive.
        const bool flat = p[2] == 0;
        return each([&](const Device& dev) {
            return set(dev, "pointerAccelerationProfileFlat", d_.newBoolean(flat)) &&
                   set(dev, "pointerAccelerationProfileAdaptive", d_.newBoolean(!flat));
        }, {{"PointerAccelerationProfile", flat ? "1" : "2"}});
    }
    bool setMouseSpeed(int speed) override {
        const double v = KWinPointerAcceleration(speed);
        char text[16];
        // Three decimals are kept in the file, so 0.5 is written as "0.500".
        std::snprintf(text, sizeof text, "%.3f", v);
        return each([&](const Device& dev) { return set(dev, "pointerAcceleration", d_.newDouble(v)); },
                    {{"PointerAcceleration", text}});
    }
    bool setWheelScrollLines(int lines) override {
        const double v = KWinScrollFactor(lines);
        char text[16];
        // %g drops trailing zeros, so 2.0 is written as "2".
        std::snprintf(text, sizeof text, "%g", v);
        return each([&](const Device& dev) { return set(dev, "scrollFactor", d_.newDouble(v)); },
                    {{"ScrollFactor", text}});
    }
    std::string desktopName() const override { return "KDE Plasma (KWin)"; }

private:
    template <class F>
    bool each(F write, const std::vector<std::pair<std::string, std::string>>& persist) {
        bool taken = false;
        std::vector<const Device*> written;
        for (const Device& dev : devices_)
            if (write(dev)) {
                taken = true;
                written.push_back(&dev);
            }
        if (!written.empty()) keep(written, persist);
        return taken;
    }

    bool set(const Device& dev, const char* property, GVariant* value) {
        const std::string path = std::string(kManagerPath) + "/" + dev.sysName;
        GError* e = nullptr;
        // The new tuple takes the floating value, and the call takes the tuple, so neither is
        // released here.
        GVariant* r = d_.call(c_, kService, path.c_str(), "org.freedesktop.DBus.Properties", "Set",
                              d_.variantNew("(ssv)", kDeviceInterface, property, value), nullptr,
                              G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &e);
        // The error's message is dropped; only the null reply marks the failure.
        if (e) d_.errorFree(e);
        if (!r) return false;
        d_.unref(r);
        return true;
    }

    // Plasma applies kcminputrc at login and when a device appears: the settings outlive the session.
    void keep(const std::vector<const Device*>& devs, const std::vector<std::pair<std::string, std::string>>& entries) {
        // The file is read whole; a missing file reads as empty text, so the entries start a new
        // file.
        const std::filesystem::path file = configHome() / "kcminputrc";
        std::string text;
        {
            std::ifstream in(file);
            std::ostringstream s;
            s << in.rdbuf();
            text = s.str();
        }
        // Every device that took the value gets the same entries, each in its own group.
        for (const Device* dev : devs) text = SetKConfigEntries(text, LibinputGroupHeader(dev->vendor, dev->product, dev->name), entries);
        try {
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            // A failed write is only reported on stderr and does not change the result, because
            // the live setting was already taken.
            writeFileIfChanged(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "note: the KDE settings file was not updated: %s\n", ex.what());
        }
    }

    const GDBus& d_;
    GDBusConnection* c_;
    std::vector<Device> devices_;
};

// One property of a device, or null.
GVariant* getProperty(const GDBus& d, GDBusConnection* c, const std::string& path, const char* iface, const char* name) {
    GError* e = nullptr;
    GVariant* r = d.call(c, kService, path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                         d.variantNew("(ss)", iface, name), reinterpret_cast<const GVariantType*>("(v)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs,
                         nullptr, &e);
    if (e) d.errorFree(e);
    if (!r) return nullptr;
    GVariant* v = nullptr;
    // Taking out the "v" child gives a new reference, so the reply can be released before the
    // value is returned.
    d.variantGet(r, "(v)", &v);
    d.unref(r);
    return v;
}

}  // namespace

// Speed 10 gives 0.0 and speed 15 gives 0.5; 0 or below gives -1.0, and 20 or above gives 1.0.
double KWinPointerAcceleration(int speed) { return std::clamp((speed - 10) / 10.0, -1.0, 1.0); }

// Three lines give 1.0 and six give 2.0; zero lines are raised to 0.1, and anything above 60 lines
// stays at 20.0.
double KWinScrollFactor(int wheelLines) { return std::clamp(wheelLines / 3.0, 0.1, 20.0); }

std::unique_ptr<DesktopSettingsSink> MakeKWinPointerSink() {
    // Null means no KWin sink: no session bus, no GIO, or no connection.
    if (!sessionBusAnnounced()) return nullptr;
    const GDBus* d = GDBus::get();
    if (!d) return nullptr;
    GError* e = nullptr;
    GDBusConnection* c = d->busGet(G_BUS_TYPE_SESSION, nullptr, &e);
    if (e) d->errorFree(e);
    if (!c) return nullptr;
    std::vector<Device> devices;
    // A manager that does not answer leaves the device list empty, and then no sink is built.
    if (GVariant* names = getProperty(*d, c, kManagerPath, kManagerInterface, "devicesSysNames")) {
        gsize n = 0;
        const gchar** list = d->getStrv(names, &n);
        for (gsize i = 0; i < n; ++i) {
            const std::string path = std::string(kManagerPath) + "/" + list[i];
            // A property that is missing or not a boolean reads as false.
            auto flag = [&](const char* name) {
                GVariant* v = getProperty(*d, c, path, kDeviceInterface, name);
                const bool on = v && d->isOfType(v, G_VARIANT_TYPE_BOOLEAN) && d->getBoolean(v);
                if (v) d->unref(v);
                return on;
            };
            // A device is kept only when pointer is true and touchpad is not, so touchpads keep
            // their own settings.
            if (!flag("pointer") || flag("touchpad")) continue;
            Device dev;
            dev.sysName = list[i];
            if (GVariant* v = getProperty(*d, c, path, kDeviceInterface, "name")) {
                if (d->isOfType(v, G_VARIANT_TYPE_STRING)) dev.name = d->getString(v, nullptr);
                d->unref(v);
            }
            // A vendor or product of another type than uint32 stays 0.
            for (auto [field, property] : {std::pair{&dev.vendor, "vendor"}, std::pair{&dev.product, "product"}})
                if (GVariant* v = getProperty(*d, c, path, kDeviceInterface, property)) {
                    if (d->isOfType(v, G_VARIANT_TYPE_UINT32)) *field = d->getUint32(v);
                    d->unref(v);
                }
            devices.push_back(std::move(dev));
        }
        // The strings belong to names and only the array is freed, so the array goes first and
        // names is released after it.
        d->free(list);
        d->unref(names);
    }
    // With no device the connection is released here, since no sink will own it.
    if (devices.empty()) {
        d->objectUnref(c);
        return nullptr;
    }
    return std::make_unique<KWinSink>(*d, c, std::move(devices));
}

}  // namespace orn
