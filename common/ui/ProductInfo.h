// Product settings of this build, shown on the INFO page and the monitor's about page.
#pragma once

namespace orn {

inline constexpr char kProductName[] = "ORN Quellrider TZ740";
inline constexpr char kProductModel[] = "TZ740";
inline constexpr char kProductClass[] = "Gaming Mouse";
// Followed by the project's version (ProgramVersion()), the one every program's --version prints.
inline constexpr char kVersionPrefix[] = "Version Number ";
inline constexpr char kSupportAddress[] = "https://support.orn.example/tz740";
inline constexpr char kCompanyAddress[] = "https://www.orn.example/";
inline constexpr char kSupportMail[] = "support@orn.example";
inline constexpr char kSupportPhone[] = "+1 555 0100";

}  // namespace orn
