#include "common/ui/MonitorLanguageTable.h"

namespace orn {

namespace {

struct Row {
    const char* source;
    const char* chinese;
};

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
};

LanguageData build() {
    LanguageData data;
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
