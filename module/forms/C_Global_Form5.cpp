/*
 * Draws the common tool bar look and builds the root window from it: a white strip at the top and
 * an empty client area below. The free functions style single widgets and are shared with other
 * windows, while the class puts their results into its layouts. Descendants add buttons and
 * dividers through the two add methods, and the order of those calls is the order on screen. On
 * its first show the window centres itself.
 */
#include "module/forms/C_Global_Form5.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "module/forms/ModuleWindows.h"

namespace module::toolbar {

namespace {

const QColor kNavy(0, 0, 128);
constexpr int kCaptionAir = 12;  // pixels around a caption, both sides together

}  // namespace

// The caption must be set before this call, because the width is measured from the button's text.
// A later, longer caption does not widen the button, as its size is fixed here.
void styleButton(QToolButton& button) {
    button.setAutoRaise(true);
    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Speed buttons: clicking one leaves the focus where it was.
    button.setFocusPolicy(Qt::NoFocus);
    // The bold font goes in before the measuring below; the plain font would give too small a
    // width.
    QFont font = button.font();
    font.setBold(true);
    button.setFont(font);
    // A caption wider in this machine's font than the design's widens its button, keeping
    // some air between neighbouring captions.
    const int caption = button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width();
    // A 50-pixel caption needs 62 and gets the standard 65; a 60-pixel caption gets 72.
    button.setFixedSize(std::max(kButtonWidth, caption + kCaptionAir), kButtonHeight);
    // Navy while enabled; a disabled button keeps the style's greyed text.
    QPalette palette = button.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ButtonText, kNavy);
        palette.setColor(group, QPalette::WindowText, kNavy);
    }
    button.setPalette(palette);
}

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    // Comes after setText, since styleButton measures the caption.
    styleButton(*button);
    return button;
}

QFrame* makeDivider(QWidget* parent, const QString& name) {
    auto* divider = new QFrame(parent);
    divider->setObjectName(name);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedSize(8, kButtonHeight);
    return divider;
}

QFrame* makeBevel(QWidget* parent) {
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(3);
    return bevel;
}

void paintWhite(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget.setPalette(palette);
    // A child widget does not paint its own background by default, so without this the white
    // palette entry would not show.
    widget.setAutoFillBackground(true);
}

}  // namespace module::toolbar

using module::toolbar::paintWhite;

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    // This sets minimum and maximum size alike, so a sizeable descendant has to lift both limits
    // before it can resize.
    setFixedSize(398, 210);
    module::showFocusAlways(*this);
    QPalette palette = this->palette();
    // Child widgets without a colour of their own inherit this one; a descendant that wants dark
    // text sets it again.
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFrameShape(QFrame::NoFrame);
    Panel_ToolBar->setFixedHeight(module::toolbar::kStripHeight);
    paintWhite(*Panel_ToolBar);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    paintWhite(*Panel_TopToolBar);
    strip->addWidget(Panel_TopToolBar);

    // 5 + 29 + 3 fills the 37-pixel strip; the 26-pixel buttons sit at its top.
    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(module::toolbar::kStripHeight - 5 - 3);
    paintWhite(*ToolBar1);
    toolLayout_ = new QHBoxLayout(ToolBar1);
    toolLayout_->setContentsMargins(0, 0, 0, 0);
    toolLayout_->setSpacing(0);
    // Left alignment keeps the buttons packed together instead of spread over the strip's width.
    toolLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    strip->addWidget(ToolBar1);

    // A one-pixel spacer that stays leftmost, because it enters the layout before the first button
    // can be added.
    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, module::toolbar::kButtonHeight);
    paintWhite(*Panel_Separator_1);
    toolLayout_->addWidget(Panel_Separator_1);

    Bevel_Panel = module::toolbar::makeBevel(Panel_ToolBar);
    strip->addWidget(Bevel_Panel);

    root->addWidget(Panel_ToolBar);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    clientLayout_ = new QVBoxLayout(client_);
    clientLayout_->setContentsMargins(0, 0, 0, 0);
    clientLayout_->setSpacing(0);
    // The stretch of 1 gives the client area the height left under the fixed strip when the window
    // grows.
    root->addWidget(client_, 1);
}

QToolButton* TF_Global_Form5::addToolButton(const QString& name, const QString& caption,
                                            const QString& hint) {
    // ToolBar1 becomes the parent and so owns the button; the returned pointer is for binding and
    // must not be deleted separately while the tool bar still uses it.
    QToolButton* button = module::toolbar::makeButton(ToolBar1, name, caption, hint);
    toolLayout_->addWidget(button);
    return button;
}

QFrame* TF_Global_Form5::addToolDivider(const QString& name) {
    QFrame* divider = module::toolbar::makeDivider(ToolBar1, name);
    toolLayout_->addWidget(divider);
    return divider;
}

void TF_Global_Form5::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centring happens once, so a window that is hidden, moved or shown again keeps the place it
    // has. Shows coming from the window system are passed over without using up that one time.
    if (centred_ || event->spontaneous()) return;
    centred_ = true;
    module::centreOnScreen(this);
}
