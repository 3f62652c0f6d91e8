/*
 * Shows a report on screen in a modal window, with paging, zoom and printing. Execute() hands the
 * report to the viewer and runs the window; buttons, menu entries and the keys of the page box
 * then act on the viewer, and its pageChanged, statusChanged and zoomChanged signals bring the
 * result back to the page box, the status line and the zoom list. The menu's print and close
 * entries click the tool bar's buttons. Executed limits the page box to one generate() per
 * showing, and closing_ keeps that box from acting while the window shuts.
 */
#include "module/forms/U_Preview.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "module/forms/ModuleWindows.h"
#include "module/forms/ProgressoSaida.h"
#include "module/forms/TextFit.h"
#include "module/lookup/NumEdit.h"
#include "platform/report/report.h"
#include "platform/report/viewer/report_viewer.h"
#include "platform/report/viewer/thumbnail_strip.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"

using platform::report::ReportViewer;
using platform::ui::guardedConnect;

namespace {

// Must hold the 50-pixel buttons and groups plus the bar's margins of 2 above and below: 54 of 55.
constexpr int kToolBarHeight = 55;
constexpr int kBigButtonWidth = 65;
constexpr int kBigButtonHeight = 50;
constexpr int kPageButtonSize = 25;
constexpr int kScrollStepsPerPageKey = 10;

// The zoom list, in its order; a percentage of 0 stands for the mode alone.
struct ZoomEntry {
    const char* text;
    ReportViewer::ZoomMode mode;
    int percentage;
};
// The combo box is filled in this order, so an index in the list is also an index here. Entry 0
// must stay the page width, which FormShow selects. Two entries mean 100%; a search from the top
// finds "Tamanho Normal" first.
constexpr ZoomEntry kZoomEntries[] = {
    {"Largura da Página", ReportViewer::ZoomMode::PageWidth, 0},
    {"Página Inteira", ReportViewer::ZoomMode::WholePage, 0},
    {"Tamanho Normal", ReportViewer::ZoomMode::Percentage, 100},
    {"10%", ReportViewer::ZoomMode::Percentage, 10},
    {"25%", ReportViewer::ZoomMode::Percentage, 25},
    {"50%", ReportViewer::ZoomMode::Percentage, 50},
    {"75%", ReportViewer::ZoomMode::Percentage, 75},
    {"100%", ReportViewer::ZoomMode::Percentage, 100},
    {"150%", ReportViewer::ZoomMode::Percentage, 150},
};

// Whether the zoom entry stands for the viewer's zoom as it is.
bool entryMeans(const ZoomEntry& entry, const ReportViewer& viewer) {
    // The mode is compared as well as the number, so a page-width zoom never passes for a
    // percentage entry, whatever percentage the viewer reports with it.
    if (entry.percentage > 0)
        return viewer.zoomMode() == ReportViewer::ZoomMode::Percentage &&
               viewer.zoomPercentage() == entry.percentage;
    return viewer.zoomMode() == entry.mode;
}

// The page number the box holds. The box takes no decimal separator, but pasted text can still
// carry a fraction; that is an error of the user's input, not a page.
int pageOfValue(double value) {
    // The range is tested before the cast, which would be undefined for a value beyond int: 3
    // gives page 3, while 2.5 and 3000000000 both go on to the error. Whether the report has such
    // a page is not decided here.
    if (std::trunc(value) == value && std::abs(value) <= INT_MAX) return static_cast<int>(value);
    QLocale locale;
    // Without group separators the message shows 12345.5 as one plain number, with the decimal
    // sign of the user's locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    throw std::runtime_error("'" + locale.toString(value, 'g', 15).toStdString() +
                             "' is not a valid integer value");
}

QToolButton* makeSpeedButton(QWidget* parent, const QString& name, const QString& hint,
                             const QIcon& icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // Picture-only buttons are known by their tool tip, which names their key.
    button->setToolTip(hint);
    // With no caption on the button, a screen reader has only this name to read out.
    button->setAccessibleName(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    // Speed buttons leave the focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* makeBigButton(QWidget* parent, const QString& name, const QString& caption,
                           const QString& hint, const QIcon& icon) {
    // Starts as a speed button, so a big button takes no focus either: clicking it does not make
    // the page box lose the focus and run its exit handler.
    QToolButton* button = makeSpeedButton(parent, name, hint, icon);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(kBigButtonWidth, kBigButtonHeight);
    return button;
}

// A lowered panel of the tool bar: a title over a row of controls.
QFrame* makeGroup(QWidget* parent, const QString& name, int width, QLabel*& title,
                  const QString& titleName, const QString& caption, QHBoxLayout*& row) {
    // Hands back two things besides the panel: `title`, for the caller to tie to its control, and
    // `row`, still empty, for the controls. The panel owns both through its layout, so the caller
    // deletes neither.
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedSize(width, kBigButtonHeight);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(3, 1, 3, 2);
    column->setSpacing(1);
    title = new QLabel(caption, panel);
    title->setObjectName(titleName);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    row = new QHBoxLayout;
    row->setSpacing(0);
    // Centres the controls, so the width the panel has to spare is shared between both sides.
    row->setAlignment(Qt::AlignCenter);
    column->addLayout(row);
    return panel;
}

}  // namespace

// Builds all the controls and the menu first and connects them last: the handlers use widgets from
// every part of the window, and the starting values set while building (page 1, the first zoom)
// run none of them.
TF_Preview::TF_Preview(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The design size, centred, is what the window returns to from maximised.
    resize(979, 692);
    module::centreOnScreen(this);
    setWindowState(Qt::WindowMaximized);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    buildToolBar();
    root->addWidget(ToolBar1);

    // The viewer has to exist before the thumbnail strip, which is given it on construction,
    // although the strip stands to its left in the layout.
    ppViewer1 = new ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setPageSpacing(30);
    ppViewer1->setZoomPercentage(100);
    // Set after the percentage, so that the window starts at page width, in line with entry 0 of
    // the zoom list.
    ppViewer1->setZoomMode(ReportViewer::ZoomMode::PageWidth);
    // The page thumbnails, beside the page, for reports that ask for them.
    Miniaturas = new platform::report::ThumbnailStrip(ppViewer1, this);
    Miniaturas->setVisible(false);
    auto* area = new QHBoxLayout;
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    area->addWidget(Miniaturas);
    // The stretch of 1 gives the viewer the width that the thumbnails leave; with the strip hidden
    // it takes the whole row.
    area->addWidget(ppViewer1, 1);
    root->addLayout(area, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto* statusLine = new QHBoxLayout(Panel1);
    statusLine->setContentsMargins(2, 0, 2, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    statusLine->addWidget(L_Status, 1);
    root->addWidget(Panel1);

    buildMenu();

    guardedConnect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    guardedConnect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });
    guardedConnect(SpeedButton3, &QToolButton::clicked, this,
                   [this] { SpeedButton3Click(SpeedButton3); });
    guardedConnect(SpeedButton4, &QToolButton::clicked, this,
                   [this] { SpeedButton4Click(SpeedButton4); });
    guardedConnect(SpeedButton5, &QToolButton::clicked, this,
                   [this] { SpeedButton5Click(SpeedButton5); });
    guardedConnect(SpeedButton6, &QToolButton::clicked, this,
                   [this] { SpeedButton6Click(SpeedButton6); });
    // Entering the page box is what makes the viewer generate the report's pages, once per
    // showing; see NumEdit1Enter.
    guardedConnect(NumEdit1, &TNumEdit::OnEnter, this, [this] { NumEdit1Enter(NumEdit1); });
    // The window's own closing is not the user leaving the box.
    guardedConnect(NumEdit1, &TNumEdit::OnExit, this, [this] {
        if (!closing_) NumEdit1Exit(NumEdit1);
    });
    guardedConnect(
        NumEdit1, &TNumEdit::OnKeyDown, this,
        [this](int key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(NumEdit1, key, shift); });
    // Only a choice of the user changes the zoom; selecting an entry from code does not.
    guardedConnect(AdrockComboBox1, &QComboBox::activated, this,
                   [this] { AdrockComboBox1Change(AdrockComboBox1); });
    guardedConnect(ppViewer1, &ReportViewer::pageChanged, this,
                   [this] { ppViewer1PageChange(ppViewer1); });
    guardedConnect(ppViewer1, &ReportViewer::statusChanged, this,
                   [this] { ppViewer1StatusChange(ppViewer1); });
    guardedConnect(ppViewer1, &ReportViewer::zoomChanged, this,
                   [this] { ppViewer1ZoomChange(ppViewer1); });
    guardedConnect(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    guardedConnect(Irparapgina1, &QAction::triggered, this,
                   [this] { Irparapgina1Click(Irparapgina1); });
    guardedConnect(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(Zoom1); });
    guardedConnect(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });

    // The focusable controls must not keep the menu's shortcuts for themselves (the page box
    // would take Ctrl+Z as undo).
    for (QWidget* control :
         {static_cast<QWidget*>(NumEdit1), static_cast<QWidget*>(AdrockComboBox1),
          static_cast<QWidget*>(ppViewer1)})
        control->installEventFilter(this);
}

void TF_Preview::buildToolBar() {
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(kToolBarHeight);
    // The #ToolBar1 selector keeps the line to the bar itself; a rule without it would pass to the
    // frames and buttons inside.
    ToolBar1->setStyleSheet(
        QStringLiteral("#ToolBar1 { border-bottom: 1px solid palette(dark); }"));
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);

    QStyle* look = style();
    B_Sair = makeBigButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a janela"),
                           look->standardIcon(QStyle::SP_DialogCloseButton));
    // Takes the desktop theme's printer icon and falls back on a picture of the style where the
    // theme has none.
    B_Imprime =
        makeBigButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                      QStringLiteral("Imprimir o relatório"),
                      QIcon::fromTheme(QStringLiteral("document-print"),
                                       look->standardIcon(QStyle::SP_FileDialogDetailedView)));
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    ToolButton7->setFixedSize(8, kBigButtonHeight);

    QHBoxLayout* pages = nullptr;
    // The row needs 4 x 25 pixels for the buttons and 34 for the page box, 134 in all, which fits
    // the 155 of the panel with its side margins of 3.
    Panel2 = makeGroup(ToolBar1, QStringLiteral("Panel2"), 155, Label2, QStringLiteral("Label2"),
                       QStringLiteral("Paginação"), pages);
    SpeedButton3 = makeSpeedButton(Panel2, QStringLiteral("SpeedButton3"),
                                   QStringLiteral("Primeira página (Ctrl+Home)"),
                                   look->standardIcon(QStyle::SP_MediaSkipBackward));
    SpeedButton4 = makeSpeedButton(Panel2, QStringLiteral("SpeedButton4"),
                                   QStringLiteral("Página anterior (Page Up)"),
                                   look->standardIcon(QStyle::SP_MediaSeekBackward));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAccessibleName(QStringLiteral("Página"));
    NumEdit1->setFixedWidth(34);
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    // Set before the constructor connects the box, so this first value reaches no handler.
    NumEdit1->setValue(1);
    SpeedButton5 = makeSpeedButton(Panel2, QStringLiteral("SpeedButton5"),
                                   QStringLiteral("Próxima página (Page Down)"),
                                   look->standardIcon(QStyle::SP_MediaSeekForward));
    SpeedButton6 = makeSpeedButton(Panel2, QStringLiteral("SpeedButton6"),
                                   QStringLiteral("Última página (Ctrl+End)"),
                                   look->standardIcon(QStyle::SP_MediaSkipForward));
    for (QToolButton* button : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
        button->setFixedSize(kPageButtonSize, kPageButtonSize);
    pages->addWidget(SpeedButton3);
    pages->addWidget(SpeedButton4);
    pages->addWidget(NumEdit1);
    pages->addWidget(SpeedButton5);
    pages->addWidget(SpeedButton6);
    Label2->setBuddy(NumEdit1);

    QHBoxLayout* zoom = nullptr;
    Panel3 = makeGroup(ToolBar1, QStringLiteral("Panel3"), 138, Label3, QStringLiteral("Label3"),
                       QStringLiteral("Zoom"), zoom);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setAccessibleName(QStringLiteral("Zoom"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setFixedWidth(124);
    // A zoom that is no entry of the list (Ctrl with the wheel) shows as its placeholder text,
    // drawn like an entry.
    QPalette entryLook = AdrockComboBox1->palette();
    entryLook.setColor(QPalette::PlaceholderText, entryLook.color(QPalette::ButtonText));
    AdrockComboBox1->setPalette(entryLook);
    // Adds one item per table entry and nothing else: ppViewer1ZoomChange uses the current index
    // of the list directly as an index into kZoomEntries.
    for (const ZoomEntry& entry : kZoomEntries)
        AdrockComboBox1->addItem(QString::fromUtf8(entry.text));
    // The panel keeps its 7-pixel margins around a list widened to its longest entry.
    Panel3->setFixedWidth(
        std::max(Panel3->width(), module::textfit::fitToItems(*AdrockComboBox1) + 14));
    zoom->addWidget(AdrockComboBox1);
    Label3->setBuddy(AdrockComboBox1);

    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(ToolButton7);
    bar->addWidget(Panel2);
    bar->addWidget(Panel3);
    bar->addStretch(1);
}

void TF_Preview::buildMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action belongs to the menu and to the window alike. isMenuShortcut() names the actions
    // one by one, so a new entry with a shortcut has to be added there too, or a focused control
    // may keep its keys.
    auto item = [this](const QString& name, const QString& text, const QKeySequence& keys) {
        QAction* action = PopupMenu1->addAction(text);
        action->setObjectName(name);
        action->setShortcut(keys);
        addAction(action);  // the shortcut works anywhere in the window
        return action;
    };
    Imprime1 = item(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                    QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                        QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 =
        item(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N2 = PopupMenu1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Sair1 = item(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the window's own coordinates, while popup() expects those of the
    // screen.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
}

// The report is handed over by address, so it must live until this returns. The viewer gets it
// before the window shows, as FormShow and the page box's first focus come only while runModal()
// is running.
void TF_Preview::Execute(platform::report::Report& report) {
    ppViewer1->setReport(&report);
    Miniaturas->setVisible(report.showThumbnails());
    // Its destructor cancels the viewer's work on every way out, an exception from runModal()
    // included, before the caller can destroy the report.
    struct StopCounting {
        ReportViewer* viewer;
        ~StopCounting() { viewer->cancel(); }
    } stop{ppViewer1};
    platform::ui::services().runModal(*this);
}

// The Sair button, Escape and the title bar's close button all end here, since QDialog turns a
// close into reject(). The focus is taken away while closing_ is set, so the page box is left
// without its value being read: a fraction pasted there neither turns the page nor raises an error
// on the way out. The flag drops again at once, as the window can be shown another time.
void TF_Preview::done(int result) {
    closing_ = true;
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    closing_ = false;
    QDialog::done(result);
}

void TF_Preview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored. It
    // is no new showing, so Executed and the zoom list keep their state.
    if (event->spontaneous()) return;
    platform::ui::runGuarded(this, [this] { FormShow(this); });
}

// Prepares each showing: clearing Executed lets the page box generate again for the report just
// handed over. Selecting entry 0 from code emits no activated(), so AdrockComboBox1Change does not
// run.
void TF_Preview::FormShow(QObject*) {
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::B_SairClick(QObject*) { close(); }

void TF_Preview::B_ImprimeClick(QObject*) {
    // Stands outside the try block and lives for the whole run. Any error other than Cancelled
    // leaves this method, and unwinding removes the progress window and the wait cursor before the
    // guard around the handler deals with it.
    module::ProgressoSaida progresso(this, module::ProgressoSaida::Tarefa::Imprimindo);
    try {
        ppViewer1->print(progresso.funcao());
    } catch (const platform::report::Cancelled&) {
        // Stopped by the user: nothing more to say.
    }
}

// The four page buttons only move the viewer; the page box follows through pageChanged, so no
// handler here writes the number itself.
void TF_Preview::SpeedButton3Click(QObject*) { ppViewer1->firstPage(); }
void TF_Preview::SpeedButton4Click(QObject*) { ppViewer1->priorPage(); }
void TF_Preview::SpeedButton5Click(QObject*) { ppViewer1->nextPage(); }
void TF_Preview::SpeedButton6Click(QObject*) { ppViewer1->lastPage(); }

void TF_Preview::NumEdit1Enter(QObject*) {
    if (Executed) return;
    ppViewer1->generate();
    // Set after generate() has returned: if that throws, the next visit to the box tries again.
    Executed = true;
}

// Runs when the focus leaves the box and also on Enter, where the focus stays. A value that is no
// whole number throws in pageOfValue() before the viewer is asked for anything.
void TF_Preview::NumEdit1Exit(QObject*) { ppViewer1->goToPage(pageOfValue(NumEdit1->Value())); }

// Lets the user read the report from the page box: the keys move the viewer's scroll bars while
// the focus stays in the box. A scroll bar clamps what it is given to its range, so the sums below
// need no checks of their own.
void TF_Preview::NumEdit1KeyDown(QObject*, int key, Qt::KeyboardModifiers shift) {
    QScrollBar& vertical = *ppViewer1->verticalScrollBar();
    QScrollBar& horizontal = *ppViewer1->horizontalScrollBar();
    // The keypad flag tells where the key is, not a key held with it.
    const bool ctrlAlone = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            NumEdit1Exit(NumEdit1);
            break;
        case Qt::Key_PageUp:
            // Page Up turns the page only from the very top. With a single step of 20 a press
            // moves 10 x 20 = 200: from 150 the bar stops at 0, and the next press goes to the
            // prior page.
            if (vertical.value() == 0) {
                ppViewer1->priorPage();
                // The maximum is read after the page has turned, and landing at the bottom lets
                // upward reading go on where it left off.
                vertical.setValue(vertical.maximum());
            } else {
                vertical.setValue(vertical.value() -
                                  kScrollStepsPerPageKey * vertical.singleStep());
            }
            break;
        case Qt::Key_PageDown:
            // A page that fits the window whole has a maximum of 0, so there the value equals it
            // from the start and the first Page Down already turns the page.
            if (vertical.value() == vertical.maximum()) {
                ppViewer1->nextPage();
                vertical.setValue(0);
            } else {
                vertical.setValue(vertical.value() +
                                  kScrollStepsPerPageKey * vertical.singleStep());
            }
            break;
        case Qt::Key_Home:
            // Ctrl must be the sole modifier: Ctrl+Shift+Home goes to the top of the present page,
            // as Home does.
            if (ctrlAlone) {
                ppViewer1->firstPage();
            } else {
                vertical.setValue(0);
            }
            break;
        case Qt::Key_End:
            if (ctrlAlone) {
                ppViewer1->lastPage();
            } else {
                vertical.setValue(vertical.maximum());
            }
            break;
        case Qt::Key_Up:
            vertical.setValue(vertical.value() - vertical.singleStep());
            break;
        case Qt::Key_Down:
            vertical.setValue(vertical.value() + vertical.singleStep());
            break;
        case Qt::Key_Left:
            horizontal.setValue(horizontal.value() - horizontal.singleStep());
            break;
        case Qt::Key_Right:
            horizontal.setValue(horizontal.value() + horizontal.singleStep());
            break;
        default:
            break;
    }
}

// Page turns from the buttons, the keys and a typed number all come back to the box here, with the
// page the viewer really shows rather than the one asked for.
void TF_Preview::ppViewer1PageChange(QObject*) { NumEdit1->setValue(ppViewer1->pageNumber()); }

void TF_Preview::ppViewer1StatusChange(QObject*) { L_Status->setText(ppViewer1->statusText()); }

void TF_Preview::ppViewer1ZoomChange(QObject*) {
    const int current = AdrockComboBox1->currentIndex();
    // Keeps the user's entry while it still fits. After choosing "100%", entry 7, the search below
    // would otherwise stop at entry 2 and change the list to "Tamanho Normal".
    if (current >= 0 && entryMeans(kZoomEntries[current], *ppViewer1)) return;
    for (int i = 0; i < static_cast<int>(std::size(kZoomEntries)); ++i) {
        if (!entryMeans(kZoomEntries[i], *ppViewer1)) continue;
        AdrockComboBox1->setCurrentIndex(i);
        return;
    }
    // A zoom of 130 fits no entry and shows as "130%"; the last % stays, as no digit follows it.
    // The placeholder appears only with no entry selected, hence the index of -1.
    AdrockComboBox1->setPlaceholderText(QStringLiteral("%1%").arg(ppViewer1->zoomPercentage()));
    AdrockComboBox1->setCurrentIndex(-1);
}

void TF_Preview::AdrockComboBox1Change(QObject*) {
    const QString chosen = AdrockComboBox1->currentText();
    for (const ZoomEntry& entry : kZoomEntries) {
        // Finds the entry by its text, so the texts in the table must differ from one another.
        if (chosen != QString::fromUtf8(entry.text)) continue;
        if (entry.percentage > 0) {
            ppViewer1->setZoomPercentage(entry.percentage);
        } else {
            ppViewer1->setZoomMode(entry.mode);
        }
        break;
    }
    // Gives the keys back to the page box, so that the arrows and Page Down scroll the report
    // again instead of changing the zoom. The first time in a showing, this also starts the
    // generating of the pages.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// Goes through the button, so the menu entry and Ctrl+P do nothing while the button is disabled.
void TF_Preview::Imprime1Click(QObject*) { B_Imprime->click(); }

// Only moves the focus; the page turns once the user presses Enter or leaves the box.
void TF_Preview::Irparapgina1Click(QObject*) { NumEdit1->setFocus(Qt::ShortcutFocusReason); }

void TF_Preview::Zoom1Click(QObject*) { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }

void TF_Preview::Sair1Click(QObject*) { B_Sair->click(); }

bool TF_Preview::isMenuShortcut(const QKeyEvent& event) const {
    // Holds the key with its modifiers, and the comparison is exact: Ctrl+P matches, Ctrl+Shift+P
    // does not.
    const QKeySequence pressed(event.keyCombination());
    for (const QAction* action : {Imprime1, Irparapgina1, Zoom1, Sair1})
        if (action->shortcut() == pressed) return true;
    return false;
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    // Qt offers a shortcut key to the focused control first, and a control that accepts this event
    // gets the key as ordinary input. Returning true hides the event from the control and ignore()
    // leaves it unaccepted, so the menu's action runs: Ctrl+Z goes to the zoom list. Both steps
    // are needed.
    if (event->type() == QEvent::ShortcutOverride &&
        isMenuShortcut(*static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
