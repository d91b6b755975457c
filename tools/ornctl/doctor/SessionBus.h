// The few session-bus questions the doctor asks, through GIO's D-Bus client. Never starts a bus.
#pragma once

#include <optional>
#include <string>

namespace orn::ornctl {

class SessionBus {
public:
    // Connects when the session announces a bus (DBUS_SESSION_BUS_ADDRESS or $XDG_RUNTIME_DIR/bus).
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool connected() const { return connection_ != nullptr; }
    // Why there is no connection.
    const std::string& error() const { return error_; }
    bool hasOwner(const std::string& name);
    // Named in the bus's activatable services (started on the first call).
    bool activatable(const std::string& name);
    // A boolean property; nothing when it cannot be read.
    std::optional<bool> boolProperty(const std::string& service, const std::string& path, const std::string& iface,
                                     const std::string& property);

    // A method that takes one string and answers one boolean; nothing when it cannot be called.
    std::optional<bool> callBool(const std::string& service, const std::string& path, const std::string& iface,
                                 const std::string& method, const std::string& argument);

    // The "state" the running GNOME Shell gives for an extension; nothing when it cannot say.
    std::optional<double> extensionState(const std::string& uuid);

private:
    void* connection_ = nullptr;  // GDBusConnection
    std::string error_;
};

}  // namespace orn::ornctl
