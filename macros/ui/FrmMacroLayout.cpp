// The layout of the macro manager: its controls, their places and captions, and the skin.
#include "macros/ui/FrmMacro.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>

#include "common/ui/ControlAccessible.h"
#include "common/ui/SkinButton.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiMenuEx.h"
#include "macros/ui/ActionItemDelegate.h"
#include "macros/ui/CheckImageButton.h"
#include "macros/ui/MacroListView.h"

namespace orn::ui {

namespace {

// Where the BUTTON and ELAPSED TIME columns begin, measured from the left edge of the action list.
// Both the header labels and TActionItemDelegate use these offsets, so the headers stay over the
// row text. For example, the BUTTON header spans 270+78=348 to 270+200=470, where ELAPSED TIME
// starts.
constexpr int kButtonColumn = 78;
constexpr int kTimeColumn = 200;

// Translates a UTF-8 literal into the current language. Every visible caption here goes through
// it.
QString T(const char* text) { return Translate(QString::fromUtf8(text)); }

// Plain text keeps a translated caption from being read as rich text. The style name picks the
// label's rule in the style file.
QLabel* label(QWidget* parent, const QString& text, const QRect& geometry, const char* style) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    setStyleName(l, QString::fromLatin1(style));
    return l;
}

// The pictures of the start and stop buttons: a red dot and a square.
QIcon recordIcon(bool stop) {
    // 22x22 matches the icon size that the start and stop buttons set below, so the picture is not
    // scaled.
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (stop) {
        p.setBrush(QColor(235, 235, 235));
        p.drawRoundedRect(QRectF(4, 4, 14, 14), 2, 2);
    } else {
        p.setBrush(QColor(240, 30, 10));
        p.drawEllipse(QRectF(3, 3, 16, 16));
    }
    return QIcon(pm);
}

}  // namespace

// Places every control at a fixed position inside the kWidth x kHeight (900x620) window. It has to
// run before assignSkin, which uses these pointers without checking them for null.
void TFrmMacro::buildControls() {
    // Style: the macro style file when it is there.
    applyStyleFile(this, kMacroStyleFile);
    setStyleName(this, QStringLiteral("macroback"));

    // It is created first because Qt stacks later children above earlier ones, so this background
    // stays under all the other controls.
    ImageBack = new QLabel(this);
    ImageBack->setObjectName(QStringLiteral("ImageBack"));
    ImageBack->setGeometry(0, 0, kWidth, kHeight);
    ImageBack->setScaledContents(true);

    LabelTitle = label(this, T("MACRO MANAGER"), QRect(24, 10, 400, 30), "macrotitle");
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    BtnMin = new SkinButton(QString(), this);
    BtnMin->setObjectName(QStringLiteral("BtnMin"));
    BtnMin->setAccessibleName(T("Minimize"));
    BtnMin->setToolTip(BtnMin->accessibleName());
    // With kWidth 900, Minimize sits at x 832 and Close at 862. Each is 24 wide, which leaves 6 px
    // between them and 14 px to the right edge.
    BtnMin->setGeometry(kWidth - 68, 12, 24, 24);
    BtnClose = new SkinButton(QString(), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAccessibleName(T("Close"));
    BtnClose->setToolTip(BtnClose->accessibleName());
    BtnClose->setGeometry(kWidth - 38, 12, 24, 24);

    // Each panel frame is created before the controls on it, so it is drawn above the background
    // but below them.
    auto panel = [this](const QRect& r) {
        auto* f = new QFrame(this);
        f->setGeometry(r);
        setStyleName(f, QStringLiteral("macropanel"));
        return f;
    };
    // Left: the macro list.
    panel(QRect(16, 50, 232, 500));
    // The caption's text also serves as the accessible name of the name box, so both translate
    // together.
    auto* select = label(this, T("SELECT:"), QRect(28, 58, 208, 22), "macropaneltitle");
    TextBoxSelectedMacroName = new QLineEdit(this);
    TextBoxSelectedMacroName->setObjectName(QStringLiteral("TextBoxSelectedMacroName"));
    TextBoxSelectedMacroName->setAccessibleName(select->text());
    // The box shows the current macro's name. Its length limit comes from TMacroManagerLogic, so
    // typed text can never exceed the logic's maximum name length.
    TextBoxSelectedMacroName->setReadOnly(true);
    TextBoxSelectedMacroName->setMaxLength(TMacroManagerLogic::kMaxMacroNameLength);
    TextBoxSelectedMacroName->setGeometry(28, 82, 208, 28);
    setStyleName(TextBoxSelectedMacroName, QStringLiteral("macrotextbox"));
    // The list fills y 136 to 468, and the 18 px scroll buttons sit just above it (116) and just
    // below it (470).
    IMGMACROLISTSCROLLUP = new QPushButton(QStringLiteral("\u25B2"), this);
    IMGMACROLISTSCROLLUP->setObjectName(QStringLiteral("IMGMACROLISTSCROLLUP"));
    IMGMACROLISTSCROLLUP->setAccessibleName(T("Scroll up"));
    IMGMACROLISTSCROLLUP->setGeometry(28, 116, 208, 18);
    ListBoxMacroList = new QListWidget(this);
    ListBoxMacroList->setObjectName(QStringLiteral("ListBoxMacroList"));
    ListBoxMacroList->setAccessibleName(T("Macro"));
    ListBoxMacroList->setGeometry(28, 136, 208, 332);
    ListBoxMacroList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Scrolling moves whole rows, so a row is never left half shown at the top.
    ListBoxMacroList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Qt shows no menu of its own here. A right click only emits customContextMenuRequested.
    ListBoxMacroList->setContextMenuPolicy(Qt::CustomContextMenu);
    setStyleName(ListBoxMacroList, QStringLiteral("macrolist"));
    IMGMACROLISTSCROLLDOWN = new QPushButton(QStringLiteral("\u25BC"), this);
    IMGMACROLISTSCROLLDOWN->setObjectName(QStringLiteral("IMGMACROLISTSCROLLDOWN"));
    IMGMACROLISTSCROLLDOWN->setAccessibleName(T("Scroll down"));
    IMGMACROLISTSCROLLDOWN->setGeometry(28, 470, 208, 18);
    for (QPushButton* b : {IMGMACROLISTSCROLLUP, IMGMACROLISTSCROLLDOWN}) {
        setStyleName(b, QStringLiteral("macrotoolbutton"));
        // Clicking a scroll arrow leaves the focus on the list. Without autoDefault, Enter never
        // presses these buttons.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    BSBTNNEWMACRO = new SkinButton(T("NEW"), this);
    BSBTNNEWMACRO->setObjectName(QStringLiteral("BSBTNNEWMACRO"));
    BSBTNNEWMACRO->setGeometry(28, 502, 100, 32);
    BSBTNDELETEMACRO = new SkinButton(T("DELETE"), this);
    BSBTNDELETEMACRO->setObjectName(QStringLiteral("BSBTNDELETEMACRO"));
    BSBTNDELETEMACRO->setGeometry(136, 502, 100, 32);
    BSBTNDELETEMACRO->setAccessibleName(T("Delete macro"));

    // Middle: the action editor.
    panel(QRect(258, 50, 372, 500));
    auto* editorTitle = label(this, T("MACRO ACTION EDITOR:"), QRect(270, 58, 350, 22), "macropaneltitle");
    const int listLeft = 270;
    // The three headers divide the 348 px list: STATUS 272–348, BUTTON 348–470 and ELAPSED TIME
    // 470–618 (width 348-200=148).
    label(this, T("STATUS"), QRect(listLeft + 2, 84, kButtonColumn - 2, 20), "macroheader");
    label(this, T("BUTTON"), QRect(listLeft + kButtonColumn, 84, kTimeColumn - kButtonColumn, 20), "macroheader");
    label(this, T("ELAPSED TIME (MS)"), QRect(listLeft + kTimeColumn, 84, 348 - kTimeColumn, 20), "macroheader");
    ListBoxMacroKey = new QListWidget(this);
    ListBoxMacroKey->setObjectName(QStringLiteral("ListBoxMacroKey"));
    ListBoxMacroKey->setAccessibleName(editorTitle->text());
    ListBoxMacroKey->setGeometry(listLeft, 106, 348, 330);
    ListBoxMacroKey->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate receives the same column offsets as the headers. Its parent is the list, so it
    // is destroyed together with the list.
    ListBoxMacroKey->setItemDelegate(new TActionItemDelegate(kButtonColumn, kTimeColumn, ListBoxMacroKey));
    setStyleName(ListBoxMacroKey, QStringLiteral("macroactionlist"));
    // As a child of the viewport, the box is positioned in the list's content coordinates, over
    // the row being edited. It stays hidden until an edit begins.
    DelayEdit = new QSpinBox(ListBoxMacroKey->viewport());
    DelayEdit->setObjectName(QStringLiteral("DELAYEDIT"));
    DelayEdit->setAccessibleName(T("ELAPSED TIME (MS)"));
    DelayEdit->setRange(1, 65535);
    // valueChanged is sent only on Enter, on focus loss or on the arrows, not on every keystroke,
    // so a half-typed number such as 2 on the way to 250 is never applied.
    DelayEdit->setKeyboardTracking(false);
    setStyleName(DelayEdit, QStringLiteral("macronumberbox"));
    DelayEdit->hide();

    BtnMacroStart = new ToggleButton(this);
    BtnMacroStart->setObjectName(QStringLiteral("BtnMacroStart"));
    BtnMacroStart->setAccessibleName(T("Start recording"));
    BtnMacroStart->setToolTip(BtnMacroStart->accessibleName());
    // The tag property tells the two buttons apart: 0 for start and 1 for stop.
    BtnMacroStart->setProperty("tag", 0);
    BtnMacroStart->setIcon(recordIcon(false));
    BtnMacroStart->setGeometry(270, 444, 44, 38);
    BtnMacroStop = new ToggleButton(this);
    BtnMacroStop->setObjectName(QStringLiteral("BtnMacroStop"));
    BtnMacroStop->setAccessibleName(T("Stop recording"));
    BtnMacroStop->setAccessibleDescription(T("Escape stops the recording and is not recorded."));
    BtnMacroStop->setToolTip(BtnMacroStop->accessibleName() + QStringLiteral(" (") +
                             BtnMacroStop->accessibleDescription() + QStringLiteral(")"));
    BtnMacroStop->setProperty("tag", 1);
    BtnMacroStop->setIcon(recordIcon(true));
    BtnMacroStop->setGeometry(320, 444, 44, 38);
    for (QPushButton* b : {BtnMacroStart, BtnMacroStop}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setIconSize(QSize(22, 22));
        setStyleName(b, QStringLiteral("macrostatebutton"));
    }
    // Nothing is recording when the window opens, so only start can be pressed.
    BtnMacroStop->setEnabled(false);

    // The error mark and the REACHED MAX caption together, hidden until the action list is full.
    // The caption's text gives the group its accessible name.
    LayoutActionsFull = new QWidget(this);
    LayoutActionsFull->setObjectName(QStringLiteral("LayoutActionsFull"));
    LayoutActionsFull->setGeometry(376, 450, 244, 26);
    auto* dot = new QLabel(LayoutActionsFull);
    dot->setGeometry(0, 6, 14, 14);
    dot->setPixmap(MacroErrorMark());
    auto* full = label(LayoutActionsFull, T("REACHED MAX"), QRect(20, 0, 224, 26), "macroreachedmax");
    LayoutActionsFull->setAccessibleName(full->text());
    LayoutActionsFull->hide();

    label(this, T("TOTAL ELAPSED TIME"), QRect(270, 492, 200, 22), "macrototal");
    // The value labels start at 0 and are right-aligned in x 474–564, so their digits line up
    // between the caption at 270 and the unit at 570.
    LabelAllDelayTime = label(this, QStringLiteral("0"), QRect(474, 492, 90, 22), "macrototal");
    LabelAllDelayTime->setObjectName(QStringLiteral("LabelAllDelayTime"));
    LabelAllDelayTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelAllDelayTime->setAccessibleName(T("TOTAL ELAPSED TIME"));
    label(this, T("MS"), QRect(570, 492, 56, 22), "macrototal");
    label(this, T("TOTAL ACTIONS"), QRect(270, 516, 200, 22), "macrototal");
    lableTotalActions = label(this, QStringLiteral("0"), QRect(474, 516, 90, 22), "macrototal");
    lableTotalActions->setObjectName(QStringLiteral("lableTotalActions"));
    lableTotalActions->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lableTotalActions->setAccessibleName(T("TOTAL ACTIONS"));
    label(this, T("ENTRIES"), QRect(570, 516, 56, 22), "macrototal");

    // Right: options and the action edit tool.
    panel(QRect(640, 50, 244, 500));
    label(this, T("OPTION:"), QRect(652, 58, 220, 22), "macropaneltitle");
    BtnAutoDelay = new TCheckImageButton(T("RECORD DELAYS BETWEEN ACTION"), this);
    BtnAutoDelay->setObjectName(QStringLiteral("BtnAutoDelay"));
    BtnAutoDelay->setGeometry(652, 84, 228, 26);
    BtnCustomDelay = new TCheckImageButton(T("INSERT DEFAULT DELAY"), this);
    BtnCustomDelay->setObjectName(QStringLiteral("BtnCustomDelay"));
    BtnCustomDelay->setGeometry(652, 114, 228, 26);
    NumBoxDelay = new QSpinBox(this);
    NumBoxDelay->setObjectName(QStringLiteral("NumBoxDelay"));
    NumBoxDelay->setAccessibleName(T("Default delay"));
    NumBoxDelay->setRange(1, 65535);
    // The default delay starts at 10 ms, within the same 1–65535 range as the per-row delay box.
    NumBoxDelay->setValue(10);
    NumBoxDelay->setGeometry(676, 144, 96, 26);
    label(this, T("MS"), QRect(778, 144, 90, 26), "macrototal");
    BtnMacroLoop = new TCheckImageButton(T("LOOPS TIMES(1-255)"), this);
    BtnMacroLoop->setObjectName(QStringLiteral("BtnMacroLoop"));
    BtnMacroLoop->setGeometry(652, 178, 228, 26);
    BoxMacroLoop = new QSpinBox(this);
    BoxMacroLoop->setObjectName(QStringLiteral("BoxMacroLoop"));
    BoxMacroLoop->setAccessibleName(T("Loop count"));
    BoxMacroLoop->setRange(1, 255);
    BoxMacroLoop->setValue(1);
    BoxMacroLoop->setGeometry(676, 208, 96, 26);
    BTNLOOPRUN = new TCheckImageButton(T("REPEAT RUN WHEN KEY DOWN"), this);
    BTNLOOPRUN->setObjectName(QStringLiteral("BTNLOOPRUN"));
    BTNLOOPRUN->setGeometry(652, 242, 228, 26);
    // The captions are long for the 228 px width, hence the smaller 11 px font. Each button's
    // caption also becomes its accessible name.
    for (TCheckImageButton* b : {BtnAutoDelay, BtnCustomDelay, BtnMacroLoop, BTNLOOPRUN}) {
        b->setAccessibleName(b->text());
        setStyleName(b, QStringLiteral("macrocheckbutton"));
        QFont f = b->font();
        f.setPixelSize(11);
        b->setFont(f);
    }
    for (QSpinBox* box : {NumBoxDelay, BoxMacroLoop}) {
        box->setKeyboardTracking(false);
        setStyleName(box, QStringLiteral("macronumberbox"));
    }
    // The starting option state before a macro is shown: delays are recorded, and both number
    // boxes are off until their options are checked.
    BtnAutoDelay->setChecked(true);
    NumBoxDelay->setEnabled(false);
    BoxMacroLoop->setEnabled(false);

    label(this, T("ACTION EDIT TOOL:"), QRect(652, 284, 220, 22), "macropaneltitle");
    // field points at the member that will receive the created button, so the loop fills each
    // member from the table.
    struct ToolSpec {
        SkinButton** field;
        const char* caption;
        const char* name;
    };
    const ToolSpec tools[] = {
        {&BSBTNInsertAction, "RECORD AFTER", "BSBTNInsertAction"},
        {&BtnToolDelete, "DELETE", "BtnToolDelete"},
        {&BtnToolMoveUp, "MOVE UP", "BtnToolMoveUp"},
        {&BtnToolMoveDown, "MOVE DOWN", "BtnToolMoveDown"},
        {&BtnToolCopy, "COPY", "BtnToolCopy"},
        {&BtnToolCut, "CUT", "BtnToolCut"},
        {&BtnToolPaste, "PASTE", "BtnToolPaste"},
        {&bsbtnMouseEvent, "MOUSE ACTION...", "bsbtnMouseEvent"},
    };
    // Eight is the number of entries in tools. The buttons form a two-column grid: x is 652 or 768
    // by i%2, and y is 310+36*(i/2). For example, i=5 (CUT) lands at x 768, y 382.
    for (int i = 0; i < 8; ++i) {
        auto* b = new SkinButton(T(tools[i].caption), this);
        b->setObjectName(QString::fromLatin1(tools[i].name));
        b->setGeometry(652 + (i % 2) * 116, 310 + (i / 2) * 36, 110, 30);
        QFont f = b->font();
        f.setPixelSize(11);
        b->setFont(f);
        *tools[i].field = b;
    }
    // Set after the loop so the tool's DELETE is not confused with the macro list's DELETE. The
    // final pass below keeps any name that is already set.
    BtnToolDelete->setAccessibleName(T("Delete action"));

    BTNOK = new SkinButton(T("OK"), this);
    BTNOK->setObjectName(QStringLiteral("BTNOK"));
    BTNOK->setGeometry(kWidth - 232, kHeight - 52, 94, 34);
    BTNCANCEL = new SkinButton(T("CANCEL"), this);
    BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
    BTNCANCEL->setGeometry(kWidth - 124, kHeight - 52, 94, 34);

    // Runs after every SkinButton exists, so a button created later would miss it. Empty
    // accessible names fall back to the caption, and no button presses on Enter. Minimize and
    // Close keep their own look instead of the macrobutton style.
    for (SkinButton* b : findChildren<SkinButton*>()) {
        if (b->accessibleName().isEmpty()) b->setAccessibleName(b->text());
        b->setAutoDefault(false);
        if (b != BtnMin && b != BtnClose) setStyleName(b, QStringLiteral("macrobutton"));
    }

    // Items are added in the order in which they are shown in the menu.
    uiMenuExMouseEvent = new TuiMenuEx(this);
    uiMenuExMouseEvent->Items().Add(T("LEFT BUTTON"));
    uiMenuExMouseEvent->Items().Add(T("RIGHT BUTTON"));
    uiMenuExMouseEvent->Items().Add(T("MIDDLE BUTTON"));
    uiMenuExMacroList = new TuiMenuEx(this);
    uiMenuExMacroList->Items().Add(T("RENAME"));
    uiMenuExMacroList->Items().Add(T("UP"));
    uiMenuExMacroList->Items().Add(T("DOWN"));
}

// Loads the background and the state images of the buttons from the image database. It needs the
// controls that buildControls created.
void TFrmMacro::assignSkin() {
    TImageDataBase& db = ImageDataBase();
    QPixmap back;
    db.AssignIMAGE(back, QStringLiteral("dlg-macro-back.png"), QStringLiteral("background"));
    ImageBack->setPixmap(back);
    const QString buttons = QStringLiteral("buttons");
    // OK and CANCEL share the same three state images.
    for (SkinButton* b : {BTNOK, BTNCANCEL})
        b->assignStateImages(db, QStringLiteral("ok-1.png"), QStringLiteral("ok-2.png"),
                             QStringLiteral("ok-3.png"), buttons);
    for (SkinButton* b : {BSBTNNEWMACRO, BSBTNDELETEMACRO})
        b->assignStateImages(db, QStringLiteral("Button-1.png"), QStringLiteral("Button-2.png"),
                             QStringLiteral("Button-3.png"), buttons);
    for (SkinButton* b : {BSBTNInsertAction, BtnToolDelete, BtnToolMoveUp, BtnToolMoveDown,
                          BtnToolCopy, BtnToolCut, BtnToolPaste, bsbtnMouseEvent})
        b->assignStateImages(db, QStringLiteral("ButtonTool-1.png"), QStringLiteral("ButtonTool-2.png"),
                             QStringLiteral("ButtonTool-3.png"), buttons);
    for (TCheckImageButton* b : {BtnAutoDelay, BtnCustomDelay, BtnMacroLoop, BTNLOOPRUN})
        b->assignStateImages(db, QStringLiteral("checkbox-1.png"), QStringLiteral("checkbox-2.png"),
                             QStringLiteral("checkbox-2.png"), QStringLiteral("controls"));
    BtnMin->assignStateImages(db, QStringLiteral("min-1.png"), QStringLiteral("min-3.png"),
                              QStringLiteral("min-2.png"), QStringLiteral("Buttons"));
    BtnClose->assignStateImages(db, QStringLiteral("Close-1.png"), QStringLiteral("Close-3.png"),
                                QStringLiteral("Close-2.png"), QStringLiteral("Buttons"));
}

}  // namespace orn::ui
