/*
 * Builds the monitor's fallback language data from one table of English source texts paired with
 * Chinese texts. build adds language "US", mapping every source text to itself, then "CH", mapping
 * it to the Chinese column. monitorBuiltInLanguages builds this once and returns the same object
 * on every call.
 */
#include "common/ui/MonitorLanguageTable.h"

namespace orn {

namespace {

struct Row {
    const char* source;
    const char* chinese;
};

// A row's source text is the key both languages are looked up by, so it must match exactly the
// text the monitor asks to translate.
constexpr Row kRows[] = {
    {"Config", "设置"},
    {"About", "关于"},
    {"Exit", "退出"},
    {"ORN Quellrider TZ740 Gaming Mouse Driver", "ORN Quellrider TZ740 游戏鼠标驱动程序"},
    {"ORN Quellrider TZ740 Gaming Mouse Monitor", "ORN Quellrider TZ740 游戏鼠标监控程序"},
    {"Hardware & Software Information:", "硬件与软件信息："},
    {"Hardware Core:1.00.00", "硬件核心：1.00.00"},
    {"Software Core:1.00.00", "软件核心：1.00.00"},
    {"Software Update Website:", "软件更新网站："},
    {"OK", "确定"},
    {"Profile1", "配置1"},
    {"Profile2", "配置2"},
    {"Profile3", "配置3"},
    {"Profile4", "配置4"},
    {"Profile5", "配置5"},
    {"DPI1", "DPI1"},
    {"DPI2", "DPI2"},
    {"DPI3", "DPI3"},
    {"DPI4", "DPI4"},
    {"DPI5", "DPI5"},
    {"Microphone muted", "麦克风已静音"},
    {"Microphone on", "麦克风已开启"},
    {"Open settings", "打开设置"},
    {"No tray was found, so the monitor runs without an icon; the icon appears when a tray does. Open the "
     "settings from the application menu; \"OrnMon --quit\" ends the monitor.",
     "未找到系统托盘，监控程序将在没有图标的情况下运行；托盘出现后图标即会显示。请从应用程序菜单打开设置；"
     "\"OrnMon --quit\" 可结束监控程序。"},
};

LanguageData build() {
    LanguageData data;
    // Swapping these two addLanguage calls would change which language a stored language position
    // selects.
    LanguageTable& us = data.addLanguage("US");
    for (const Row& row : kRows) us.lines[row.source] = row.source;
    LanguageTable& ch = data.addLanguage("CH");
    for (const Row& row : kRows) ch.lines[row.source] = row.chinese;
    return data;
}

}  // namespace

const LanguageData& monitorBuiltInLanguages() {
    static const LanguageData data = build();
    return data;
}

}  // namespace orn
