#include "macros/ui/FrmMacro.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <cstring>
#include <exception>

#include "common/input/uiHook.h"
#include "common/records/WideText.h"
#include "common/ui/QtEventLoop.h"
#include "common/ui/SkinButton.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/SkinnedDialog.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiMenuEx.h"
#include "common/ui/WarningDialog.h"
#include "common/ui/WindowKeyCapture.h"
#include "macros/ui/TFrmCreat.h"
#include "macros/ui/ActionItemDelegate.h"
#include "macros/ui/CheckImageButton.h"

namespace orn::ui {

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 620;
constexpr int kButtonColumn = 78;
constexpr int kTimeColumn = 200;
constexpr int kErrorRole = Qt::UserRole + 3;

QString T(const char* text) { return Translate(QString::fromUtf8(text)); }
QString fromWide(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
std::u16string toWide(const QString& s) { return s.toStdU16String(); }

QLabel* label(QWidget* parent, const QString& text, const QRect& geometry, const char* style) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    setStyleName(l, QString::fromLatin1(style));
    return l;
}

QPixmap errorMark() {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 30, 10));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(7, 3), QPointF(7, 8));
    p.drawPoint(QPointF(7, 10.5));
    return pm;
}

// The pictures of the start and stop buttons: a red dot and a square.
QIcon recordIcon(bool stop) {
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

TFrmMacro::TFrmMacro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFrmMacro"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(T("MACRO MANAGER"));
    setAccessibleName(windowTitle());
    AskNewMacroName = [this](QWidget* host) {
        QString name;
        ShowCreateMacroDialog(FMacroPath, name, host);
        return name;
    };
    FLoop = std::make_unique<QtEventLoop>();
    FHook = std::make_unique<TuiHook>(*FLoop, this);
    buildControls();
    assignSkin();
    wireHandlers();
    FHook->OnRecordKeyboardMacroKeyEx = [this](int, int key, int state, int extended, TDateTime,
                                               int totalTime, const std::string&, const std::string&,
                                               const TMacroKeyList&) {
        const int at = FLogic ? FLogic->PreviewEntry(state, key, extended, totalTime) : -1;
        showActions();
        if (at >= 0 && at < ListBoxMacroKey->count()) ListBoxMacroKey->scrollToItem(ListBoxMacroKey->item(at));
    };
    FHook->OnStopRecordKeyboardMacroKey = [this](const TMacroKeyList& list) {
        if (FLogic) FLogic->ConvertRecording(list);
    };
    setIdleControls(true);
}

TFrmMacro::~TFrmMacro() {
    if (Recording()) stopRecording();
}

void TFrmMacro::buildControls() {
    // Style: the macro style file when it is there.
    applyStyleFile(this, kMacroStyleFile);
    setStyleName(this, QStringLiteral("macroback"));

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
    BtnMin->setGeometry(kWidth - 68, 12, 24, 24);
    BtnClose = new SkinButton(QString(), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAccessibleName(T("Close"));
    BtnClose->setToolTip(BtnClose->accessibleName());
    BtnClose->setGeometry(kWidth - 38, 12, 24, 24);

    auto panel = [this](const QRect& r) {
        auto* f = new QFrame(this);
        f->setGeometry(r);
        setStyleName(f, QStringLiteral("macropanel"));
        return f;
    };
    // Left: the macro list.
    panel(QRect(16, 50, 232, 500));
    auto* select = label(this, T("SELECT:"), QRect(28, 58, 208, 22), "macropaneltitle");
    TextBoxSelectedMacroName = new QLineEdit(this);
    TextBoxSelectedMacroName->setObjectName(QStringLiteral("TextBoxSelectedMacroName"));
    TextBoxSelectedMacroName->setAccessibleName(select->text());
    TextBoxSelectedMacroName->setReadOnly(true);
    TextBoxSelectedMacroName->setMaxLength(TMacroManagerLogic::kMaxMacroNameLength);
    TextBoxSelectedMacroName->setGeometry(28, 82, 208, 28);
    setStyleName(TextBoxSelectedMacroName, QStringLiteral("macrotextbox"));
    IMGMACROLISTSCROLLUP = new QPushButton(QStringLiteral("\u25B2"), this);
    IMGMACROLISTSCROLLUP->setObjectName(QStringLiteral("IMGMACROLISTSCROLLUP"));
    IMGMACROLISTSCROLLUP->setAccessibleName(T("Scroll up"));
    IMGMACROLISTSCROLLUP->setGeometry(28, 116, 208, 18);
    ListBoxMacroList = new QListWidget(this);
    ListBoxMacroList->setObjectName(QStringLiteral("ListBoxMacroList"));
    ListBoxMacroList->setAccessibleName(T("Macro"));
    ListBoxMacroList->setGeometry(28, 136, 208, 332);
    ListBoxMacroList->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxMacroList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ListBoxMacroList->setContextMenuPolicy(Qt::CustomContextMenu);
    setStyleName(ListBoxMacroList, QStringLiteral("macrolist"));
    IMGMACROLISTSCROLLDOWN = new QPushButton(QStringLiteral("\u25BC"), this);
    IMGMACROLISTSCROLLDOWN->setObjectName(QStringLiteral("IMGMACROLISTSCROLLDOWN"));
    IMGMACROLISTSCROLLDOWN->setAccessibleName(T("Scroll down"));
    IMGMACROLISTSCROLLDOWN->setGeometry(28, 470, 208, 18);
    for (QPushButton* b : {IMGMACROLISTSCROLLUP, IMGMACROLISTSCROLLDOWN}) {
        setStyleName(b, QStringLiteral("macrotoolbutton"));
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
    label(this, T("STATUS"), QRect(listLeft + 2, 84, kButtonColumn - 2, 20), "macroheader");
    label(this, T("BUTTON"), QRect(listLeft + kButtonColumn, 84, kTimeColumn - kButtonColumn, 20), "macroheader");
    label(this, T("ELAPSED TIME (MS)"), QRect(listLeft + kTimeColumn, 84, 348 - kTimeColumn, 20), "macroheader");
    ListBoxMacroKey = new QListWidget(this);
    ListBoxMacroKey->setObjectName(QStringLiteral("ListBoxMacroKey"));
    ListBoxMacroKey->setAccessibleName(editorTitle->text());
    ListBoxMacroKey->setGeometry(listLeft, 106, 348, 330);
    ListBoxMacroKey->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxMacroKey->setItemDelegate(new TActionItemDelegate(kButtonColumn, kTimeColumn, ListBoxMacroKey));
    setStyleName(ListBoxMacroKey, QStringLiteral("macroactionlist"));
    DelayEdit = new QSpinBox(ListBoxMacroKey->viewport());
    DelayEdit->setObjectName(QStringLiteral("DELAYEDIT"));
    DelayEdit->setAccessibleName(T("ELAPSED TIME (MS)"));
    DelayEdit->setRange(1, 65535);
    DelayEdit->setKeyboardTracking(false);
    setStyleName(DelayEdit, QStringLiteral("macronumberbox"));
    DelayEdit->hide();

    BtnMacroStart = new QPushButton(this);
    BtnMacroStart->setObjectName(QStringLiteral("BtnMacroStart"));
    BtnMacroStart->setAccessibleName(T("Start recording"));
    BtnMacroStart->setToolTip(BtnMacroStart->accessibleName());
    BtnMacroStart->setProperty("tag", 0);
    BtnMacroStart->setIcon(recordIcon(false));
    BtnMacroStart->setGeometry(270, 444, 44, 38);
    BtnMacroStop = new QPushButton(this);
    BtnMacroStop->setObjectName(QStringLiteral("BtnMacroStop"));
    BtnMacroStop->setAccessibleName(T("Stop recording"));
    BtnMacroStop->setToolTip(BtnMacroStop->accessibleName());
    BtnMacroStop->setProperty("tag", 1);
    BtnMacroStop->setIcon(recordIcon(true));
    BtnMacroStop->setGeometry(320, 444, 44, 38);
    for (QPushButton* b : {BtnMacroStart, BtnMacroStop}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setIconSize(QSize(22, 22));
        setStyleName(b, QStringLiteral("macrostatebutton"));
    }
    BtnMacroStop->setEnabled(false);

    LayoutActionsFull = new QWidget(this);
    LayoutActionsFull->setObjectName(QStringLiteral("LayoutActionsFull"));
    LayoutActionsFull->setGeometry(376, 450, 244, 26);
    auto* dot = new QLabel(LayoutActionsFull);
    dot->setGeometry(0, 6, 14, 14);
    dot->setPixmap(errorMark());
    auto* full = label(LayoutActionsFull, T("REACHED MAX"), QRect(20, 0, 224, 26), "macroreachedmax");
    LayoutActionsFull->setAccessibleName(full->text());
    LayoutActionsFull->hide();

    label(this, T("TOTAL ELAPSED TIME"), QRect(270, 492, 200, 22), "macrototal");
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
    BtnAutoDelay->setChecked(true);
    NumBoxDelay->setEnabled(false);
    BoxMacroLoop->setEnabled(false);

    label(this, T("ACTION EDIT TOOL:"), QRect(652, 284, 220, 22), "macropaneltitle");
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
    for (int i = 0; i < 8; ++i) {
        auto* b = new SkinButton(T(tools[i].caption), this);
        b->setObjectName(QString::fromLatin1(tools[i].name));
        b->setGeometry(652 + (i % 2) * 116, 310 + (i / 2) * 36, 110, 30);
        QFont f = b->font();
        f.setPixelSize(11);
        b->setFont(f);
        *tools[i].field = b;
    }
    BtnToolDelete->setAccessibleName(T("Delete action"));

    BTNOK = new SkinButton(T("OK"), this);
    BTNOK->setObjectName(QStringLiteral("BTNOK"));
    BTNOK->setGeometry(kWidth - 232, kHeight - 52, 94, 34);
    BTNCANCEL = new SkinButton(T("CANCEL"), this);
    BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
    BTNCANCEL->setGeometry(kWidth - 124, kHeight - 52, 94, 34);

    for (SkinButton* b : findChildren<SkinButton*>()) {
        if (b->accessibleName().isEmpty()) b->setAccessibleName(b->text());
        b->setAutoDefault(false);
        if (b != BtnMin && b != BtnClose) setStyleName(b, QStringLiteral("macrobutton"));
    }

    uiMenuExMouseEvent = new TuiMenuEx(this);
    uiMenuExMouseEvent->Items().Add(T("LEFT BUTTON"));
    uiMenuExMouseEvent->Items().Add(T("RIGHT BUTTON"));
    uiMenuExMouseEvent->Items().Add(T("MIDDLE BUTTON"));
    uiMenuExMacroList = new TuiMenuEx(this);
    uiMenuExMacroList->Items().Add(T("RENAME"));
    uiMenuExMacroList->Items().Add(T("UP"));
    uiMenuExMacroList->Items().Add(T("DOWN"));
}

void TFrmMacro::assignSkin() {
    TImageDataBase& db = ImageDataBase();
    QPixmap back;
    db.AssignIMAGE(back, QStringLiteral("dlg-macro-back.png"), QStringLiteral("background"));
    ImageBack->setPixmap(back);
    const QString buttons = QStringLiteral("buttons");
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

void TFrmMacro::wireHandlers() {
    connect(BtnClose, &QPushButton::clicked, this, [this] {
        if (Recording()) stopRecording();
        done(kDialogCancel);
    });
    connect(BtnMin, &QPushButton::clicked, this, [this] {
        if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) main->showMinimized();
        showMinimized();
    });
    connect(ListBoxMacroList, &QListWidget::itemSelectionChanged, this, [this] { macroListSelectionChanged(); });
    connect(ListBoxMacroList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item && item->isSelected() && !FFilling) macroListSelectionChanged();
    });
    connect(ListBoxMacroList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (Recording() || !ListBoxMacroList->isEnabled()) return;
        QListWidgetItem* item = ListBoxMacroList->itemAt(at);
        if (item == nullptr) return;
        ListBoxMacroList->setCurrentItem(item);
        uiMenuExMacroList->ShowMainMenu(0, ListBoxMacroList, vgPlacementMouse);
    });
    uiMenuExMacroList->OnItemsClick = [this](TuiMenuItemEx*, const QString&, std::uint32_t id, const void*, int) {
        MacroListMenuClick(static_cast<int>(id));
    };
    connect(ListBoxMacroKey, &QListWidget::itemSelectionChanged, this, [this] { actionListSelectionChanged(); });
    connect(ListBoxMacroKey, &QListWidget::itemDoubleClicked, this, [this] { beginDelayEdit(); });
    DelayEdit->installEventFilter(this);
    connect(DelayEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (FDelayEditOpen) applyDelayEdit(v);
    });
    connect(TextBoxSelectedMacroName, &QLineEdit::returnPressed, this, [this] { endRename(true); });
    TextBoxSelectedMacroName->installEventFilter(this);

    connect(IMGMACROLISTSCROLLUP, &QPushButton::clicked, this, [this] { scrollMacroList(-1); });
    connect(IMGMACROLISTSCROLLDOWN, &QPushButton::clicked, this, [this] { scrollMacroList(1); });
    connect(BSBTNNEWMACRO, &QPushButton::clicked, this, [this] { newMacro(); });
    connect(BSBTNDELETEMACRO, &QPushButton::clicked, this, [this] { deleteMacro(); });
    for (QPushButton* b : {BtnMacroStart, BtnMacroStop})
        connect(b, &QPushButton::clicked, this, [this, b] { BtnMacroStartStopClick(b->property("tag").toInt()); });

    connect(BtnAutoDelay, &QCheckBox::clicked, this, [this](bool on) {
        if (FLogic) FLogic->SetAutoDelay(on);
        showOptions();
    });
    connect(BtnCustomDelay, &QCheckBox::clicked, this, [this](bool on) {
        if (FLogic) FLogic->SetCustomDelay(on);
        showOptions();
    });
    connect(NumBoxDelay, &QSpinBox::valueChanged, this, [this](int v) {
        if (FLogic && !FFilling) FLogic->SetCustomDelayValue(v);
    });
    connect(BtnMacroLoop, &QCheckBox::clicked, this, [this](bool on) {
        if (FLogic) FLogic->SetLoop(on);
        showOptions();
        showActions();
    });
    connect(BTNLOOPRUN, &QCheckBox::clicked, this, [this](bool on) {
        if (FLogic) FLogic->SetLoopRun(on);
        showOptions();
        showActions();
    });
    connect(BoxMacroLoop, &QSpinBox::valueChanged, this, [this](int v) {
        if (!FLogic || FFilling) return;
        FLogic->SetLoopCount(v);
        showActions();
    });

    connect(BSBTNInsertAction, &QPushButton::clicked, this, [this] { recordAfter(); });
    connect(BtnToolDelete, &QPushButton::clicked, this, [this] { actionTool(TActionTool::Delete); });
    connect(BtnToolMoveUp, &QPushButton::clicked, this, [this] { actionTool(TActionTool::MoveUp); });
    connect(BtnToolMoveDown, &QPushButton::clicked, this, [this] { actionTool(TActionTool::MoveDown); });
    connect(BtnToolCopy, &QPushButton::clicked, this, [this] { actionTool(TActionTool::Copy); });
    connect(BtnToolCut, &QPushButton::clicked, this, [this] { actionTool(TActionTool::Cut); });
    connect(BtnToolPaste, &QPushButton::clicked, this, [this] { actionTool(TActionTool::Paste); });
    connect(bsbtnMouseEvent, &QPushButton::clicked, this, [this] {
        uiMenuExMouseEvent->ShowMainMenu(0, bsbtnMouseEvent, vgPlacementLeft);
    });
    uiMenuExMouseEvent->OnItemsClick = [this](TuiMenuItemEx*, const QString&, std::uint32_t id, const void*, int) {
        MouseEventMenuClick(static_cast<int>(id));
    };

    connect(BTNOK, &QPushButton::clicked, this, [this] { okClick(); });
    connect(BTNCANCEL, &QPushButton::clicked, this, [this] { cancelClick(); });
}

void TFrmMacro::AttachMacroSet(TuiMacroSetClass& macroSet) {
    FMacroSetClass = &macroSet;
    FOpenedWith = macroSet.CurrentMacroKeyInfoList();
    FLogic = std::make_unique<TMacroManagerLogic>(macroSet);
    fillMacroList();
}

bool TFrmMacro::SelectMacroByName(const QString& name) {
    if (!FLogic || name.isEmpty()) return false;
    const int i = FMacroSetClass->CurrentMacroClass().IndexOfMacroName(toWide(name));
    if (i < 0) return false;
    FLogic->SelectMacro(i);
    fillMacroList();
    return true;
}

QString TFrmMacro::CurrentMacroName() const {
    return FLogic ? fromWide(FLogic->CurrentMacroName()) : QString();
}

bool TFrmMacro::Recording() const { return FLogic && FLogic->Recording(); }

void TFrmMacro::fillMacroList() {
    FFilling = true;
    ListBoxMacroList->clear();
    ListBoxMacroList->setEnabled(false);
    const std::vector<std::u16string> names = FLogic ? FLogic->MacroNames() : std::vector<std::u16string>{};
    const std::vector<bool> errors = FLogic ? FLogic->ErrorMarks() : std::vector<bool>{};
    const QPixmap mark = errorMark();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(fromWide(names[i]), ListBoxMacroList);
        item->setData(kErrorRole, errors[i]);
        if (errors[i]) {
            // The error mark (binding name "ERRORICON").
            item->setIcon(QIcon(mark));
            item->setData(Qt::AccessibleDescriptionRole, T("has errors"));
        }
    }
    FFilling = false;
    if (names.empty()) {
        TextBoxSelectedMacroName->clear();
        BSBTNDELETEMACRO->setEnabled(false);
        showActions();
        return;
    }
    ListBoxMacroList->setEnabled(!Recording());
    const int current = FLogic->CurrentMacro();
    if (current >= 0) {
        FFilling = true;
        ListBoxMacroList->setCurrentRow(current);
        FFilling = false;
        ListBoxMacroList->scrollToItem(ListBoxMacroList->item(current));
    }
    if (isVisible()) ListBoxMacroList->setFocus();
    macroListSelectionChanged();
}

void TFrmMacro::macroListSelectionChanged() {
    if (FFilling || !FLogic) return;
    const QList<QListWidgetItem*> selected = ListBoxMacroList->selectedItems();
    if (selected.isEmpty()) {
        BSBTNDELETEMACRO->setEnabled(false);
        TextBoxSelectedMacroName->clear();
        return;
    }
    BSBTNDELETEMACRO->setEnabled(!Recording());
    const int row = ListBoxMacroList->row(selected.first());
    if (row != FLogic->CurrentMacro()) FLogic->SelectMacro(row);
    else FLogic->ShowMacro();
    showMacro();
}

void TFrmMacro::showMacro() {
    const QList<QListWidgetItem*> selected = ListBoxMacroList->selectedItems();
    if (!FRenaming) TextBoxSelectedMacroName->setText(selected.isEmpty() ? QString() : selected.first()->text());
    const bool wasEnabled = ListBoxMacroList->isEnabled();
    ListBoxMacroList->setEnabled(false);
    showOptions();
    showActions();
    ListBoxMacroList->setEnabled(wasEnabled);
    // Errors are repaired by every edit: the mark follows the record.
    const std::vector<bool> errors = FLogic->ErrorMarks();
    for (int i = 0; i < ListBoxMacroList->count() && i < static_cast<int>(errors.size()); ++i) {
        QListWidgetItem* item = ListBoxMacroList->item(i);
        if (item->data(kErrorRole).toBool() == errors[static_cast<std::size_t>(i)]) continue;
        item->setData(kErrorRole, errors[static_cast<std::size_t>(i)]);
        item->setIcon(errors[static_cast<std::size_t>(i)] ? QIcon(errorMark()) : QIcon());
        item->setData(Qt::AccessibleDescriptionRole,
                      errors[static_cast<std::size_t>(i)] ? T("has errors") : QString());
    }
}

void TFrmMacro::showOptions() {
    if (!FLogic) return;
    FFilling = true;
    const TRecordOptions& o = FLogic->Options();
    BTNLOOPRUN->setChecked(FLogic->LoopRun());
    BtnMacroLoop->setChecked(o.Loop);
    BoxMacroLoop->setValue(o.LoopCount);
    BtnAutoDelay->setChecked(o.AutoDelay);
    BtnCustomDelay->setChecked(o.CustomDelay);
    NumBoxDelay->setValue(o.CustomDelayValue);
    const bool idle = !Recording();
    BoxMacroLoop->setEnabled(idle && o.Loop);
    NumBoxDelay->setEnabled(idle && o.CustomDelay);
    FFilling = false;
}

void TFrmMacro::showActions() {
    hideDelayEdit();
    FFilling = true;
    ListBoxMacroKey->clear();
    if (FLogic) {
        for (const TActionItem& a : FLogic->Items()) {
            QString text;
            QString state;
            switch (a.Kind) {
            case TActionItemKind::Delay: text = QString::number(a.Delay); break;
            case TActionItemKind::KeyDown:
            case TActionItemKind::KeyUp:
                text = QLatin1Char(' ') + QString::fromStdString(a.Name);
                break;
            case TActionItemKind::MouseDown:
            case TActionItemKind::MouseUp:
                text = QLatin1Char(' ') + Translate(QString::fromStdString(a.Name));
                break;
            }
            if (a.Kind == TActionItemKind::KeyDown || a.Kind == TActionItemKind::MouseDown) state = T("Down");
            if (a.Kind == TActionItemKind::KeyUp || a.Kind == TActionItemKind::MouseUp) state = T("Up");
            auto* item = new QListWidgetItem(text, ListBoxMacroKey);
            item->setData(kActionKindRole, static_cast<int>(a.Kind));
            item->setData(kActionPreviewRole, a.Preview);
            item->setData(Qt::AccessibleTextRole,
                          a.Kind == TActionItemKind::Delay ? text + QLatin1Char(' ') + T("ms")
                                                           : text.trimmed() + QLatin1Char(' ') + state);
        }
        const int selected = FLogic->SelectedAction();
        if (!FLogic->Recording() && selected >= 0 && selected < ListBoxMacroKey->count())
            ListBoxMacroKey->setCurrentRow(selected);
    }
    FFilling = false;
    showTotals();
}

void TFrmMacro::showTotals() {
    LabelAllDelayTime->setText(QString::number(FLogic ? FLogic->TotalDelay() : 0));
    lableTotalActions->setText(QString::number(ListBoxMacroKey->count()));
    // Read out as caption, value and unit.
    LabelAllDelayTime->setAccessibleName(T("TOTAL ELAPSED TIME") + ' ' + LabelAllDelayTime->text() + ' ' + T("MS"));
    lableTotalActions->setAccessibleName(T("TOTAL ACTIONS") + ' ' + lableTotalActions->text() + ' ' + T("ENTRIES"));
    LayoutActionsFull->setVisible(FLogic && FLogic->ReachedMax());
}

void TFrmMacro::actionListSelectionChanged() {
    if (FFilling || !FLogic || Recording()) return;
    FLogic->SelectAction(ListBoxMacroKey->currentRow());
}

void TFrmMacro::beginDelayEdit() {
    if (!FLogic || Recording()) return;
    QListWidgetItem* item = ListBoxMacroKey->currentItem();
    if (item == nullptr ||
        static_cast<TActionItemKind>(item->data(kActionKindRole).toInt()) != TActionItemKind::Delay)
        return;
    auto* delegate = static_cast<TActionItemDelegate*>(ListBoxMacroKey->itemDelegate());
    const QRect r = delegate->timeRect(ListBoxMacroKey->visualItemRect(item));
    DelayEdit->setGeometry(r.adjusted(0, 1, -2, -1));
    FDelayEditOpen = false;
    DelayEdit->setValue(item->text().toInt());
    FDelayEditOpen = true;
    DelayEdit->show();
    DelayEdit->setFocus();
    DelayEdit->selectAll();
}

void TFrmMacro::applyDelayEdit(int value) {
    const int row = ListBoxMacroKey->currentRow();
    hideDelayEdit();
    if (!FLogic || !FLogic->SetDelay(row, value)) return;
    showActions();
    ListBoxMacroKey->setFocus();
}

void TFrmMacro::hideDelayEdit() {
    FDelayEditOpen = false;
    if (DelayEdit->isVisible()) DelayEdit->hide();
}

void TFrmMacro::newMacro() {
    if (!FLogic || Recording()) return;
    if (FLogic->IsFull()) {
        ShowWarningDialog(T("Warning"), T("Too many macros to be create!"), {}, this);
        return;
    }
    const QString name = AskNewMacroName ? AskNewMacroName(this) : QString();
    const TNewMacroResult r = FLogic->NewMacro(toWide(name));
    if (r == TNewMacroResult::Created || r == TNewMacroResult::Selected) fillMacroList();
}

void TFrmMacro::deleteMacro() {
    if (!FLogic || !FLogic->HasCurrentMacro() || Recording()) return;
    if (ShowWarningDialog(T("Delete this macro?"), T("Are you sure you want to delete this macro?"), {}, this) ==
        kDialogCancel)
        return;
    const QList<QListWidgetItem*> selected = ListBoxMacroList->selectedItems();
    const int row = selected.isEmpty() ? FLogic->CurrentMacro() : ListBoxMacroList->row(selected.first());
    FLogic->DeleteMacro(row);
    fillMacroList();
}

void TFrmMacro::actionTool(TActionTool tool) {
    if (!FLogic || Recording()) return;
    FLogic->ApplyTool(tool);
    showMacro();
}

void TFrmMacro::MouseEventMenuClick(int itemId) {
    if (!FLogic || Recording()) return;
    FLogic->InsertMouseClick(itemId);
    showMacro();
}

void TFrmMacro::setIdleControls(bool idle) {
    // While recording only the stop button responds.
    for (QWidget* w : std::initializer_list<QWidget*>{
             BSBTNNEWMACRO, BSBTNInsertAction, BtnToolDelete, BtnToolMoveUp, BtnToolMoveDown,
             BtnToolCopy, BtnToolCut, BtnToolPaste, bsbtnMouseEvent, BtnAutoDelay, BtnCustomDelay,
             BtnMacroLoop, BTNLOOPRUN, BtnMacroStart, ListBoxMacroKey, IMGMACROLISTSCROLLUP,
             IMGMACROLISTSCROLLDOWN})
        w->setEnabled(idle);
    BSBTNDELETEMACRO->setEnabled(idle && FLogic && FLogic->HasCurrentMacro());
    ListBoxMacroList->setEnabled(idle && ListBoxMacroList->count() > 0);
    if (FLogic) {
        NumBoxDelay->setEnabled(idle && FLogic->Options().CustomDelay);
        BoxMacroLoop->setEnabled(idle && FLogic->Options().Loop);
    }
    BtnMacroStop->setEnabled(!idle);
    BtnMacroStop->setChecked(!idle);
    BtnMacroStart->setChecked(!idle);
}

void TFrmMacro::BtnMacroStartStopClick(int tag) {
    if (tag == 1) {
        stopRecording();
        return;
    }
    if (!FLogic || !FLogic->StartRecording()) {
        BtnMacroStart->setChecked(false);  // nothing selected: the button springs back
        return;
    }
    beginRecording();
}

void TFrmMacro::recordAfter() {
    if (!FLogic || Recording()) return;
    if (!FLogic->StartRecordAfter()) {
        showTotals();  // shows "REACHED MAX" when the macro is full
        return;
    }
    beginRecording();
}

void TFrmMacro::beginRecording() {
    hideDelayEdit();
    showActions();
    FHook->RecordKeyboardMacroKeyEx();
    // Where the hook library cannot capture (Wayland), the keys this window receives are recorded;
    // either way they do not act on the controls while recording.
    FKeyCapture = std::make_unique<TWindowKeyCapture>(this, *FHook);
    setIdleControls(false);
    BtnMacroStop->setFocus();
}

void TFrmMacro::stopRecording() {
    if (!Recording()) return;
    FHook->StopRecordKeyboardMacroKeyEx();
    FLogic->FinishRecording();
    FKeyCapture.reset();
    setIdleControls(true);
    showMacro();
}

void TFrmMacro::okClick() {
    stopRecording();
    if (FMacroSetClass != nullptr) {
        try {
            FMacroSetClass->SaveMacroSetDB();
        } catch (const std::exception& e) {
            // Nothing is lost: the edits stay in the database and the window stays open.
            ShowWarningDialog(T("Error"), QString::fromStdString(e.what()), {}, this);
            return;
        }
    }
    done(kDialogOK);
}

void TFrmMacro::cancelClick() {
    stopRecording();
    if (ShowWarningDialog(T("Warning"), T("Do you want to leave macro manager without saving?"), {}, this) ==
        kDialogOK)
        done(kDialogCancel);
}

void TFrmMacro::reject() {
    // Escape and the window manager's close: as the close button.
    if (Recording()) stopRecording();
    done(kDialogCancel);
}

void TFrmMacro::done(int result) {
    if (FMacroSetClass != nullptr) {
        const std::vector<TMACROKEYINFO>& now = FMacroSetClass->CurrentMacroKeyInfoList();
        FNeedUpdate = now.size() != FOpenedWith.size() ||
                      !std::equal(now.begin(), now.end(), FOpenedWith.begin(), [](const auto& a, const auto& b) {
                          return std::memcmp(&a, &b, sizeof a) == 0;
                      });
    }
    QDialog::done(result);
}

void TFrmMacro::scrollMacroList(int direction) {
    QScrollBar* bar = ListBoxMacroList->verticalScrollBar();
    bar->setValue(bar->value() + direction);  // scrolling is per item
}

void TFrmMacro::MacroListMenuClick(int itemId) {
    if (!FLogic || Recording()) return;
    const int row = ListBoxMacroList->currentRow();
    if (row < 0) return;
    switch (itemId) {
    case 1:
        beginRename();
        break;
    case 2:
        FLogic->SelectMacro(row);
        FLogic->MoveMacroUp(row);
        fillMacroList();
        break;
    case 3:
        FLogic->SelectMacro(row);
        FLogic->MoveMacroDown(row);
        fillMacroList();
        break;
    default:
        break;
    }
}

void TFrmMacro::beginRename() {
    if (!FLogic || !FLogic->HasCurrentMacro()) return;
    FRenaming = true;
    TextBoxSelectedMacroName->setReadOnly(false);
    TextBoxSelectedMacroName->setFocus();
    TextBoxSelectedMacroName->selectAll();
}

void TFrmMacro::endRename(bool apply) {
    if (!FRenaming) return;
    const QString name = TextBoxSelectedMacroName->text();
    if (apply && FLogic && fromWide(FLogic->CurrentMacroName()) != name) {
        if (!FLogic->RenameMacro(FLogic->CurrentMacro(), toWide(name))) {
            const QString why = name.isEmpty() ? T("Please enter a macro name.")
                                               : T("A macro of this name already exists!");
            FRenameWarning = true;
            ShowWarningDialog(T("Warning"), why, {}, this);
            FRenameWarning = false;
            TextBoxSelectedMacroName->setFocus();
            TextBoxSelectedMacroName->selectAll();
            return;
        }
    }
    FRenaming = false;
    TextBoxSelectedMacroName->setReadOnly(true);
    fillMacroList();
}

bool TFrmMacro::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == DelayEdit && type == QEvent::FocusOut && FDelayEditOpen) {
        // Losing the focus hides the box without applying.
        hideDelayEdit();
        return false;
    }
    if (watched == TextBoxSelectedMacroName && FRenaming) {
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            endRename(false);
            return true;
        }
        if (type == QEvent::FocusOut && !FRenameWarning) endRename(false);
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

int ShowMacroManager(TuiMacroSetClass& macroSet, QString& macroName, bool& needUpdate, QWidget* parent) {
    auto* form = new TFrmMacro(parent);
    form->FCreateByOther = true;
    form->AttachMacroSet(macroSet);
    form->SelectMacroByName(macroName);
    const int result = form->exec();
    needUpdate = form->FNeedUpdate;
    if (result == kDialogOK) macroName = form->CurrentMacroName();
    delete form;
    return result;
}

}  // namespace orn::ui
