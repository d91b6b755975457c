/*
 * Wraps a GIO session-bus connection for the doctor's checks and offers small blocking queries:
 * name ownership and activation, a boolean property, a boolean method, and an extension's state.
 * The constructor connects only when the environment announces a bus; otherwise connection_ stays
 * null and error_ explains why. Every query then returns false or an empty optional. Each call
 * waits up to 2000 ms, and a failed call gives the same result as no connection, so callers cannot
 * tell a timeout from an absent name.
 */
#include "tools/ornctl/doctor/SessionBus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>

namespace orn::ornctl {

namespace {
// connection_ is held as void*; each use casts it back here.
GDBusConnection* conn(void* p) { return static_cast<GDBusConnection*>(p); }

// Calls the bus daemon's own interface. A reply of another type, or any error, gives null, and the
// error is dropped.
GVariant* busCall(void* c, const char* method, GVariant* args, const char* type) {
    return g_dbus_connection_call_sync(conn(c), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, args, G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
                                       nullptr);
}
}  // namespace

SessionBus::SessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // A bus counts as announced by a non-empty DBUS_SESSION_BUS_ADDRESS, or by a socket at
    // $XDG_RUNTIME_DIR/bus. Without either, g_bus_get_sync is not tried.
    const bool announced = (address && *address) ||
                           (runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec));
    if (!announced) {
        error_ = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
        return;
    }
    GError* e = nullptr;
    // g_bus_get_sync returns the shared session connection with a new reference, which the
    // destructor drops.
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    if (!connection_) {
        error_ = std::string("the session bus does not answer: ") + (e ? e->message : "unknown error");
        if (e) g_error_free(e);
    }
}

SessionBus::~SessionBus() {
    if (connection_) g_object_unref(conn(connection_));
}

bool SessionBus::hasOwner(const std::string& name) {
    if (!connection_) return false;
    GVariant* r = busCall(connection_, "NameHasOwner", g_variant_new("(s)", name.c_str()), "(b)");
    if (!r) return false;
    gboolean has = FALSE;
    g_variant_get(r, "(b)", &has);
    g_variant_unref(r);
    // A failed call has already returned false, so the result here is the daemon's answer.
    return has;
}

bool SessionBus::activatable(const std::string& name) {
    if (!connection_) return false;
    // The whole list of names the bus can start on demand is fetched and searched linearly.
    GVariant* r = busCall(connection_, "ListActivatableNames", nullptr, "(as)");
    if (!r) return false;
    bool found = false;
    GVariantIter* it = nullptr;
    const gchar* n = nullptr;
    g_variant_get(r, "(as)", &it);
    // With "&s" each string points into the variant and is not freed here.
    while (g_variant_iter_loop(it, "&s", &n))
        if (name == n) found = true;
    g_variant_iter_free(it);
    g_variant_unref(r);
    return found;
}

std::optional<bool> SessionBus::boolProperty(const std::string& service, const std::string& path,
                                             const std::string& iface, const std::string& property) {
    if (!connection_) return std::nullopt;
    // Properties.Get returns the value boxed in a variant. A value that is not a boolean gives an
    // empty optional rather than false.
    GVariant* r = g_dbus_connection_call_sync(conn(connection_), service.c_str(), path.c_str(),
                                              "org.freedesktop.DBus.Properties", "Get",
                                              g_variant_new("(ss)", iface.c_str(), property.c_str()),
                                              G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!r) return std::nullopt;
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    std::optional<bool> out;
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) out = g_variant_get_boolean(v);
    g_variant_unref(v);
    g_variant_unref(r);
    return out;
}

std::optional<bool> SessionBus::callBool(const std::string& service, const std::string& path, const std::string& iface,
                                         const std::string& method, const std::string& argument) {
    if (!connection_) return std::nullopt;
    GVariant* r = g_dbus_connection_call_sync(conn(connection_), service.c_str(), path.c_str(), iface.c_str(),
                                              method.c_str(), g_variant_new("(s)", argument.c_str()),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!r) return std::nullopt;
    gboolean b = FALSE;
    g_variant_get(r, "(b)", &b);
    g_variant_unref(r);
    return b != FALSE;
}

std::optional<double> SessionBus::extensionState(const std::string& uuid) {
    if (!connection_) return std::nullopt;
    // GetExtensionInfo returns a dictionary, and the state is read as a double. An unknown uuid,
    // or a missing or non-double "state" entry, leaves the optional empty.
    GVariant* r = g_dbus_connection_call_sync(conn(connection_), "org.gnome.Shell", "/org/gnome/Shell",
                                              "org.gnome.Shell.Extensions", "GetExtensionInfo",
                                              g_variant_new("(s)", uuid.c_str()), G_VARIANT_TYPE("(a{sv})"),
                                              G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!r) return std::nullopt;
    // The reply tuple's only child is the dictionary itself.
    GVariant* info = g_variant_get_child_value(r, 0);
    std::optional<double> out;
    double state = 0;
    if (g_variant_lookup(info, "state", "d", &state)) out = state;
    g_variant_unref(info);
    g_variant_unref(r);
    return out;
}

}  // namespace orn::ornctl
