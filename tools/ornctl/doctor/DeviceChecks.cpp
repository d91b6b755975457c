// doctor: the mouse found and openable, the udev rule installed and tagging its node.
#include <grp.h>
#include <libudev.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/device/DeviceProtocol.h"
#include "common/device/MouseAccess.h"
#include "common/device/TuiHIDData.h"
#include "tools/ornctl/doctor/DoctorCheck.h"

namespace orn::ornctl {
namespace {

namespace fs = std::filesystem;

// This file name is looked for in each rule folder by udevRule and is named in its fixes.
constexpr const char* kRuleName = "70-orn-mouse.rules";
constexpr const char* kTrigger =
    "as root: udevadm control --reload && udevadm trigger --subsystem-match=hidraw --action=change; "
    "or plug the mouse in again";

// Both the effective group and the supplementary groups are compared. A negative return from
// getgroups leaves the loop empty, so only the effective group then counts.
bool inGroup(gid_t gid) {
    if (getegid() == gid) return true;
    gid_t groups[256];
    const int n = getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == gid) return true;
    return false;
}

// "crw-rw----+ root:root, this user through an ACL (the seat's uaccess)" for a device node.
std::string nodeAccess(const std::string& path) {
    struct stat st {};
    // On stat failure the whole text is the errno message, which then appears inside the caller's
    // brackets.
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    // A socket is taken to be an emulated mouse. Anything else that is not a character device
    // stops here.
    if (!S_ISCHR(st.st_mode)) return S_ISSOCK(st.st_mode) ? "an emulated mouse's socket" : "not a device node";
    // getxattr with a null buffer returns the attribute's size, so a positive result means an
    // access ACL exists. It is shown as a trailing '+' after the mode.
    const bool acl = ::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
    std::string mode = "c";
    const char* rwx = "rwxrwxrwx";
    // Each of the nine permission bits is tested by shifting 0400 right by i. For example, i=3
    // tests 0040 (group read) and writes rwx[3], which is 'r'.
    for (int i = 0; i < 9; ++i) mode += (st.st_mode & (0400 >> i)) ? rwx[i] : '-';
    if (acl) mode += '+';
    const passwd* pw = ::getpwuid(st.st_uid);
    const group* gr = ::getgrgid(st.st_gid);
    // Unknown ids fall back to numbers, e.g. uid 1000 with no passwd entry shows as "1000".
    std::string owner = (pw ? pw->pw_name : std::to_string(st.st_uid)) + ":" + (gr ? gr->gr_name : std::to_string(st.st_gid));
    std::string via;
    // The first matching reason wins, in this order: root, owner, group membership with a group
    // read or write bit (060), an ACL, else the bits for everyone.
    if (::geteuid() == 0)
        via = "this user is root";
    else if (st.st_uid == ::geteuid())
        via = "this user owns it";
    else if (inGroup(st.st_gid) && (st.st_mode & 060))
        via = "this user through the group " + owner.substr(owner.find(':') + 1);
    else if (acl)
        via = "this user through an ACL (the seat's uaccess)";
    else
        via = "this user through the permissions for everyone";
    return mode + " " + owner + ", " + via;
}

std::vector<DoctorFinding> mouse() {
    TuiHIDData hid;
    // Every interface that exposes the mouse's vendor collection is tried. Finding none gives a
    // single problem.
    const auto found = hid.interfacesWith(MouseCollection());
    if (found.empty())
        return {Problem("no mouse found (no device with the vendor collection FFA0:0001)",
                        "plug the mouse in; 'ornctl devices --verbose' shows what is looked for")};
    std::vector<DoctorFinding> out;
    for (const auto& i : found) {
        int error = 0;
        // open reports failure through error as an errno value. EACCES and EPERM are read as a
        // permission problem; any other value is shown with its strerror text.
        if (hid.transport().open(i.info.path, error)) {
            out.push_back(Fine(i.info.path + " opens for reading and writing (" + nodeAccess(i.info.path) + ")"));
        } else if (error == EACCES || error == EPERM) {
            out.push_back(Problem(i.info.path + " is there, but this user may not open it (" + nodeAccess(i.info.path) + ")",
                                  "log in at the computer itself (not remotely); check the udev rule below; " +
                                      std::string(kTrigger)));
        } else {
            out.push_back(Problem(i.info.path + " is there, but cannot be opened: " + std::strerror(error),
                                  "close other programs that use the mouse, or plug it in again"));
        }
    }
    return out;
}

// The folders udev reads rules from, most overriding first, and one it does not read that a
// plain CMake install under /usr/local fills.
const char* const kRuleFolders[] = {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d",
                                    "/lib/udev/rules.d"};
// Checked only when none of kRuleFolders holds the rule, to explain why a rule that is installed
// is still not read.
constexpr const char* kUnreadFolder = "/usr/local/lib/udev/rules.d";

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<DoctorFinding> udevRule() {
    std::error_code ec;
    fs::path rule;
    // The first folder in kRuleFolders holding the rule wins, which follows the override order. ec
    // absorbs filesystem errors, so an unreadable folder counts as not having the rule.
    for (const char* folder : kRuleFolders)
        if (fs::exists(fs::path(folder) / kRuleName, ec)) {
            rule = fs::path(folder) / kRuleName;
            break;
        }
    const std::string install = std::string("install ") + kRuleName + " into /etc/udev/rules.d, then " + kTrigger;
    if (rule.empty()) {
        if (fs::exists(fs::path(kUnreadFolder) / kRuleName, ec))
            return {Problem(std::string(kUnreadFolder) + "/" + kRuleName + " is installed, but udev does not read that folder",
                            std::string("copy it to /etc/udev/rules.d, then ") + kTrigger)};
        return {Problem("not installed (udev gives the mouse's node to root only)", install)};
    }
    // The first release's rule handed a backslash to the shell and never matched.
    if (slurp(rule).find("tr -d \\040") != std::string::npos)
        return {Problem(rule.string() + " is an old rule that never matches", "replace it with this release's; " + install)};
    // From here the rule counts as installed. Each hidraw node of the mouse is then checked for
    // the tag.
    std::vector<DoctorFinding> out{Fine("installed: " + rule.string())};

    TuiHIDData hid;
    udev* u = udev_new();
    for (const auto& i : hid.interfacesWith(MouseCollection())) {
        // Only /dev/hidraw nodes have a hidraw sysname to look up. If udev_new failed, every
        // interface is skipped and only the installed finding remains.
        if (i.info.path.rfind("/dev/hidraw", 0) != 0 || u == nullptr) continue;
        // The sysname is the node's file name; for example, /dev/hidraw3 gives hidraw3.
        const std::string name = fs::path(i.info.path).filename();
        udev_device* d = udev_device_new_from_subsystem_sysname(u, "hidraw", name.c_str());
        // A node that udev does not know adds no finding.
        if (d == nullptr) continue;
        // Only a positive return means the tag is set; 0 or a negative error both count as
        // missing.
        if (udev_device_has_tag(d, "uaccess") > 0)
            out.push_back(Fine(i.info.path + " carries the uaccess tag the rule gives"));
        else
            out.push_back(Problem(i.info.path + " lacks the uaccess tag the rule gives", kTrigger));
        udev_device_unref(d);
    }
    if (u) udev_unref(u);
    return out;
}

// Orders 10 and 20 put the mouse first and the rule second, ahead of the desktop checks at 30 and
// above.
const RegisterDoctorChecks kDeviceChecks{
    {10, "mouse", mouse},
    {20, "udev rule", udevRule},
};

}  // namespace
}  // namespace orn::ornctl
