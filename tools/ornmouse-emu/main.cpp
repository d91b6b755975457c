// ornmouse-emu: an emulated mouse that the programs find beside real devices while it runs.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/device/EmuTransport.h"
#include "common/device/EmuWire.h"
#include "common/device/emu/EmuServer.h"
#include "common/storage/ProgramVersion.h"
#include "tools/ornmouse-emu/UhidDevice.h"

namespace {

using namespace orn;

// Holds the server's stop descriptor. It is set before the handlers are installed, so a signal
// always writes to it.
int gStopFd = -1;

// Does only one write of an 8-byte value, which is allowed inside a signal handler. The result is
// ignored because nothing can be reported from here.
void onSignal(int) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(gStopFd, &one, sizeof one);
}

void usage(std::ostream& o) {
    o << "usage: ornmouse-emu run [--log FILE] [--uhid] [--refuse-write ADDRESS]... [--ignore-write ADDRESS]...\n"
         "                         [--refuse-read ADDRESS]...\n"
         "                                                serve an emulated mouse until stopped; it refuses\n"
         "                                                every write to memory ADDRESS (e.g. 0x0190), takes\n"
         "                                                but does not store the writes to an ignored ADDRESS,\n"
         "                                                and refuses the reads of a refused-read ADDRESS\n"
         "       ornmouse-emu press K [--socket PATH]     send input report 7 with key bit K (0..23)\n"
         "       ornmouse-emu profile P [--socket PATH]   switch to profile P (0..4) and send report 8\n"
         "       ornmouse-emu dump FILE [--socket PATH]   write the mouse's memory (65536 bytes) to FILE\n"
         "The running mice are found in " << emuwire::emuSocketFolder(false).string() << ".\n";
}

// The running emulators that answer (devices and control-only sockets).
std::vector<std::filesystem::path> runningEmulators() {
    // A directory error lands in ec and gives an empty list instead of throwing.
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(emuwire::emuSocketFolder(false), ec)) {
        const auto ext = e.path().extension();
        // Only files with a device-socket or control-socket suffix are probed.
        if (ext != emuwire::kSocketSuffix && ext != emuwire::kControlSuffix) continue;
        const std::uint8_t probe[] = {emuwire::kInfo};
        // Each socket is probed with a kInfo request. A refused connection marks a socket left
        // behind by an emulator that is gone. Any other result, even another error, counts as
        // running.
        if (emuRequest(e.path(), probe) != ECONNREFUSED) out.push_back(e.path());
    }
    return out;
}

// base 0 takes 0x... as hexadecimal.
int parseNumber(const std::string& s, int lo, int hi, const char* what, int base = 10) {
    // Rejects empty text, trailing characters and values outside lo..hi, then ends the process
    // with status 2 instead of returning. With base 0, "0x0190" gives 400. "12a" fails on the
    // trailing 'a'.
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, base);
    if (s.empty() || *end != '\0' || v < lo || v > hi) {
        std::cerr << "ornmouse-emu: " << what << " must be a number from " << lo << " to " << hi << "\n";
        std::exit(2);
    }
    return static_cast<int>(v);
}

// An unknown option, or an option whose value is missing at the end, prints the usage and returns
// 2 before anything is created.
int run(const std::vector<std::string>& args) {
    EmuServer::Options o;
    bool uhid = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--log" && i + 1 < args.size()) {
            o.logFile = args[++i];
        } else if (args[i] == "--refuse-write" && i + 1 < args.size()) {
            // Addresses take decimal or 0x-hexadecimal and must fit in 16 bits. Each option may
            // repeat and adds one address.
            o.refuseWritesTo.push_back(static_cast<std::uint16_t>(parseNumber(args[++i], 0, 0xFFFF, "ADDRESS", 0)));
        } else if (args[i] == "--ignore-write" && i + 1 < args.size()) {
            o.ignoreWritesTo.push_back(static_cast<std::uint16_t>(parseNumber(args[++i], 0, 0xFFFF, "ADDRESS", 0)));
        } else if (args[i] == "--refuse-read" && i + 1 < args.size()) {
            o.refuseReadsFrom.push_back(static_cast<std::uint16_t>(parseNumber(args[++i], 0, 0xFFFF, "ADDRESS", 0)));
        } else if (args[i] == "--uhid") {
            uhid = true;
        } else {
            usage(std::cerr);
            return 2;
        }
    }
    std::unique_ptr<UhidDevice> kernel;
    if (uhid) {
        if (!UhidDevice::available()) {
            std::cerr << "ornmouse-emu: /dev/uhid does not exist on this machine (load the uhid module)\n";
            return 1;
        }
        // Throws std::runtime_error when the device cannot be created; main turns that into exit
        // status 1.
        kernel = std::make_unique<UhidDevice>();
        o.listed = false;
        // The server is created with listed off, and its input reports go to the kernel device.
        // The lambda captures kernel by reference. That stays valid because kernel is declared
        // before server and so is destroyed after it.
        o.inputSink = [&kernel](std::span<const std::uint8_t> r) { kernel->sendInput(r); };
    }
    EmuServer server(o);
    // Each time the uhid descriptor becomes readable, the server calls serve, which answers one
    // kernel event.
    if (kernel) server.watch(kernel->fd(), [&] { kernel->serve(server); });
    gStopFd = server.stopFd();
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::cerr << "ornmouse-emu: serving " << (kernel ? "a kernel HID device, controlled through " : "")
              << server.socketPath().string() << "\n";
    // Blocks until a stop request arrives, for example a signal writing to the stop descriptor;
    // the process then exits with 0.
    server.run();
    return 0;
}

// Sends one request to a running emulator. press and profile send a command byte and one number;
// dump sends kDump followed by the file path bytes.
int control(const std::string& cmd, const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    std::filesystem::path socket;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--socket" && i + 1 < args.size())
            socket = args[++i];
        else
            rest.push_back(args[i]);
    }
    // Exactly one argument besides --socket and its value is required; anything else prints usage
    // and returns 2.
    if (rest.size() != 1) {
        usage(std::cerr);
        return 2;
    }
    std::vector<std::uint8_t> req;
    if (cmd == "press") {
        req = {emuwire::kPress, static_cast<std::uint8_t>(parseNumber(rest[0], 0, 23, "K"))};
    } else if (cmd == "profile") {
        req = {emuwire::kProfile, static_cast<std::uint8_t>(parseNumber(rest[0], 0, 4, "P"))};
    } else {
        // The path is made absolute, so it does not depend on this command's working directory.
        const std::string file = std::filesystem::absolute(rest[0]).string();
        req = {emuwire::kDump};
        req.insert(req.end(), file.begin(), file.end());
    }
    // Without --socket, exactly one answering emulator must exist. None gives status 1; several
    // give status 2 and ask for --socket.
    if (socket.empty()) {
        const auto running = runningEmulators();
        if (running.empty()) {
            std::cerr << "ornmouse-emu: no emulated mouse is running (start one with 'ornmouse-emu run')\n";
            return 1;
        }
        if (running.size() > 1) {
            std::cerr << "ornmouse-emu: " << running.size() << " emulated mice are running; choose one with --socket\n";
            return 2;
        }
        socket = running.front();
    }
    // emuRequest returns an errno value, or 0 on success, which is printed through strerror.
    if (const int e = emuRequest(socket, req)) {
        std::cerr << "ornmouse-emu: " << cmd << " failed: " << std::strerror(e) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // --version and --help are recognised only as the first argument.
    if (!args.empty() && args[0] == "--version") {
        std::cout << orn::VersionLine("ornmouse-emu");
        return 0;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        // No arguments at all is a usage error: the text goes to stderr with status 2. Asking for
        // help prints to stdout with 0.
        usage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (args[0] == "run") return run(rest);
        if (args[0] == "press" || args[0] == "profile" || args[0] == "dump") return control(args[0], rest);
    } catch (const std::exception& e) {
        std::cerr << "ornmouse-emu: " << e.what() << "\n";
        return 1;
    }
    // Reached when the first word names no command.
    std::cerr << "ornmouse-emu: unknown command \"" << args[0] << "\"\n";
    usage(std::cerr);
    return 2;
}
