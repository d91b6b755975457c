/*
 * Turns the key events of one window into keyboard-hook records and hands them to a TuiHook. An
 * application-wide event filter, installed by the constructor and removed by the destructor, picks
 * out the presses and releases aimed at widgets of that window. Each event is translated through
 * its X keycode when the key table knows it, and otherwise through the Qt key tables here. The
 * record goes to the hook together with a bitmask of the held modifiers.
 */
#include "common/ui/WindowKeyCapture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

#include "keytap/XKeyMap.h"

namespace orn::ui {

namespace {

// A virtual-key code and whether the key counts as extended, for one Qt key.
struct QtKeyRow {
    int qtKey;
    std::uint8_t vk;
    bool extended;
};

// Keys of the main block by Qt key code, for events without an X keycode.
constexpr QtKeyRow kQtKeys[] = {
    {Qt::Key_Escape, 0x1B, false},    {Qt::Key_Tab, 0x09, false},       {Qt::Key_Backtab, 0x09, false},
    {Qt::Key_Backspace, 0x08, false}, {Qt::Key_Return, 0x0D, false},    {Qt::Key_Enter, 0x0D, true},
    {Qt::Key_Insert, 0x2D, true},     {Qt::Key_Delete, 0x2E, true},     {Qt::Key_Pause, 0x13, false},
    {Qt::Key_Print, 0x2C, true},      {Qt::Key_Home, 0x24, true},       {Qt::Key_End, 0x23, true},
    {Qt::Key_Left, 0x25, true},       {Qt::Key_Up, 0x26, true},         {Qt::Key_Right, 0x27, true},
    {Qt::Key_Down, 0x28, true},       {Qt::Key_PageUp, 0x21, true},     {Qt::Key_PageDown, 0x22, true},
    {Qt::Key_Shift, 0xA0, false},     {Qt::Key_Control, 0xA2, false},   {Qt::Key_Meta, 0x5B, true},
    {Qt::Key_Super_L, 0x5B, true},    {Qt::Key_Super_R, 0x5C, true},    {Qt::Key_Alt, 0xA4, false},
    {Qt::Key_AltGr, 0xA5, true},      {Qt::Key_CapsLock, 0x14, false},  {Qt::Key_NumLock, 0x90, true},
    {Qt::Key_ScrollLock, 0x91, false}, {Qt::Key_Menu, 0x5D, true},     {Qt::Key_Space, 0x20, false},
    {Qt::Key_Minus, 0xBD, false},     {Qt::Key_Equal, 0xBB, false},     {Qt::Key_BracketLeft, 0xDB, false},
    {Qt::Key_BracketRight, 0xDD, false}, {Qt::Key_Semicolon, 0xBA, false}, {Qt::Key_Apostrophe, 0xDE, false},
    {Qt::Key_QuoteLeft, 0xC0, false}, {Qt::Key_Backslash, 0xDC, false}, {Qt::Key_Comma, 0xBC, false},
    {Qt::Key_Period, 0xBE, false},    {Qt::Key_Slash, 0xBF, false},     {Qt::Key_VolumeMute, 0xAD, true},
    {Qt::Key_VolumeDown, 0xAE, true}, {Qt::Key_VolumeUp, 0xAF, true},   {Qt::Key_MediaNext, 0xB0, true},
    {Qt::Key_MediaPrevious, 0xB1, true}, {Qt::Key_MediaStop, 0xB2, true}, {Qt::Key_MediaPlay, 0xB3, true},
    {Qt::Key_MediaTogglePlayPause, 0xB3, true},
};

// The keypad, told apart by Qt's keypad modifier.
constexpr QtKeyRow kQtKeypad[] = {
    {Qt::Key_Asterisk, 0x6A, false}, {Qt::Key_Plus, 0x6B, false},  {Qt::Key_Minus, 0x6D, false},
    {Qt::Key_Slash, 0x6F, true},     {Qt::Key_Period, 0x6E, false}, {Qt::Key_Enter, 0x0D, true},
};

std::optional<std::pair<std::uint8_t, bool>> vkOfQtKey(int key, bool keypad) {
    // The keypad is tried first, so keypad minus, period, slash and so on take their keypad codes
    // rather than the main-block ones. Keypad digits map to consecutive codes starting at 0x60.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::pair<std::uint8_t, bool>(0x60 + (key - Qt::Key_0), false);
        for (const QtKeyRow& r : kQtKeypad)
            if (r.qtKey == key) return std::pair(r.vk, r.extended);
    }
    // Letters map to their upper-case character, for example Key_C gives 'A'+2 = 'C'. Function
    // keys are consecutive from 0x70, so F5 gives 0x74.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::pair<std::uint8_t, bool>('A' + (key - Qt::Key_A), false);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::pair<std::uint8_t, bool>('0' + (key - Qt::Key_0), false);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return std::pair<std::uint8_t, bool>(0x70 + (key - Qt::Key_F1), false);
    for (const QtKeyRow& r : kQtKeys)
        if (r.qtKey == key) return std::pair(r.vk, r.extended);
    return std::nullopt;
}

// Event time in milliseconds: the desktop's when the event has one, else a clock of our own.
std::uint32_t eventTime(const QKeyEvent& e) {
    // A timestamp of 0 counts as none. Larger values are cut to 32 bits.
    if (e.timestamp() != 0) return static_cast<std::uint32_t>(e.timestamp());
    // One clock, started at its first use, serves every event that has no timestamp. The +1 keeps
    // its value above 0 even in the first millisecond.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<std::uint32_t>(clock.elapsed() + 1);
}

bool inNumberBox(QObject* watched) {
    // Walks up the parents, so a key in a spin box's inner editor also counts as inside a number
    // box.
    for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(w)) return true;
    return false;
}

}  // namespace

std::optional<TKBDLLHOOKSTRUCT> KeyRecordOfEvent(const QKeyEvent& e) {
    TKBDLLHOOKSTRUCT k{};
    // A release sets the up flag; a press and anything else leaves the flags at 0.
    k.flags = e.type() == QEvent::KeyRelease ? LLKHF_UP : 0;
    k.time = eventTime(e);
    // A zero native scan code never uses the X table. Otherwise a mapped X keycode gives the
    // virtual key, scan code and extended flag all together.
    if (auto row = keytap::MapXKeycode(e.nativeScanCode()); row && e.nativeScanCode() != 0) {
        k.vkCode = row->vk;
        k.scanCode = row->scan;
        if (row->extended) k.flags |= LLKHF_EXTENDED;
        return k;
    }
    const auto vk = vkOfQtKey(e.key(), e.modifiers().testFlag(Qt::KeypadModifier));
    if (!vk) return std::nullopt;
    k.vkCode = vk->first;
    if (vk->second) k.flags |= LLKHF_EXTENDED;
    // The scan code is looked up from the virtual key; when that fails it stays 0.
    if (auto row = keytap::MapXKeycode(keytap::XKeycodeForVirtualKey(vk->first, vk->second))) k.scanCode = row->scan;
    return k;
}

int HeldModifiersOfEvent(const QKeyEvent& e) {
    const Qt::KeyboardModifiers m = e.modifiers();
    // Example: Ctrl+Shift gives 2|4 = 6.
    return (m.testFlag(Qt::AltModifier) ? 1 : 0) | (m.testFlag(Qt::ControlModifier) ? 2 : 0) |
           (m.testFlag(Qt::ShiftModifier) ? 4 : 0) | (m.testFlag(Qt::MetaModifier) ? 8 : 0);
}

// The window is the parent, so the capture is destroyed with it. The filter is application-wide
// because keys go to whichever widget has the focus.
TWindowKeyCapture::TWindowKeyCapture(QWidget* window, TuiHook& hook) : QObject(window), window_(window), hook_(hook) {
    qApp->installEventFilter(this);
}

TWindowKeyCapture::~TWindowKeyCapture() { qApp->removeEventFilter(this); }

bool TWindowKeyCapture::FeedsHook() const {
    // On X11 the hook sees the window's keys itself; elsewhere it sees none of them.
    return QGuiApplication::platformName() != QLatin1String("xcb") || !hook_.KeyboardHooked();
}

bool TWindowKeyCapture::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets of this window are captured, and number boxes are left out so that typing
    // reaches them.
    if (!window_ || !widget || widget->window() != window_ || inNumberBox(watched)) return false;
    // With no active_ function set, capture is always on.
    if (active_ && !active_()) return false;
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override keeps any shortcut from taking the key, and returning false lets
        // the key press itself still arrive here.
        event->accept();  // no shortcut acts while keys are captured
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt repeats a held key as release + press; the hook reports presses only.
    if (key->isAutoRepeat() && type == QEvent::KeyRelease) return true;
    if (FeedsHook()) {
        if (const auto record = KeyRecordOfEvent(*key)) hook_.ProcessWindowKey(*record, HeldModifiersOfEvent(*key));
    }
    // The event is consumed even when it is not passed to the hook, so the window's widgets never
    // see a captured key.
    return true;
}

}  // namespace orn::ui
