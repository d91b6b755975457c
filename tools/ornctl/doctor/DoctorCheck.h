// The checks of "ornctl doctor". Each file in this folder registers its checks with one line:
//
//     static const orn::ornctl::RegisterDoctorChecks kMine{{order, "name", run}, ...};
//
// and the command runs them all in order, printing each finding as OK or a problem with its fix.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace orn::ornctl {

struct DoctorFinding {
    bool ok = true;
    std::string detail;  // what was found, one line or more
    std::string fix;     // for a problem: what to do about it
};

struct DoctorCheck {
    int order;         // position in the report (lower first)
    std::string name;  // "mouse", "udev rule", ...
    // One or more findings; a check never throws (a failure to look is itself a finding).
    std::function<std::vector<DoctorFinding>()> run;
};

struct RegisterDoctorChecks {
    RegisterDoctorChecks(std::initializer_list<DoctorCheck> checks);
};

// Every registered check, in order.
std::vector<DoctorCheck> DoctorChecks();

// Helpers for the checks: a problem, an OK.
inline DoctorFinding Problem(std::string detail, std::string fix) { return {false, std::move(detail), std::move(fix)}; }
inline DoctorFinding Fine(std::string detail) { return {true, std::move(detail), {}}; }

}  // namespace orn::ornctl
