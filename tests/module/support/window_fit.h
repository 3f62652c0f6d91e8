#pragma once
// Checks that the texts of a shown window fit their controls with the fonts of this machine:
// every visible label, button, check box, radio button, group box title and combo box item
// must fit the room its control gives it (font metrics against the rectangle the style draws
// the text in), stay inside its parent, and keep clear of the visible controls beside it.
//
//   const QStringList faults = windowfit::faults(window);   // window shown
//   EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
//
// A control that elides its text on purpose carries the property "elides" (true) and is
// checked for overlaps only. UI thread only.

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <optional>
#include <vector>

namespace windowfit {

// The text as drawn: single & marks a mnemonic and is not shown, && shows one &.
inline QString shownText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

inline QString describe(const QWidget* w) {
    return QStringLiteral("%1 (%2)").arg(
        w->objectName().isEmpty() ? QStringLiteral("<unnamed>") : w->objectName(),
        QString::fromLatin1(w->metaObject()->className()));
}

inline QString rectText(const QRect& r) {
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Controls whose inside is drawn by Qt itself and not checked further.
inline bool isLeaf(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w);
}

inline bool elides(const QWidget* w) { return w->property("elides").toBool(); }

struct Checked {
    QRect ink;          // where the control draws, in its own coordinates
    bool text = false;  // the ink is a text of the control
};

// Room for `needed` inside `room`; a fault text when it does not fit.
inline void fits(QStringList& faults, const QWidget* w, const QString& text, QSize needed,
                 QRect room) {
    if (elides(w)) return;
    if (needed.width() > room.width() || needed.height() > room.height())
        faults << QStringLiteral("%1: \"%2\" needs %3x%4 px, has %5x%6")
                      .arg(describe(w), text)
                      .arg(needed.width())
                      .arg(needed.height())
                      .arg(room.width())
                      .arg(room.height());
}

inline std::optional<Checked> checkLabel(QStringList& faults, const QLabel* label) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return std::nullopt;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    QSize needed;
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        if (label->wordWrap()) document.setTextWidth(room.width());
        needed = document.size().toSize();
    } else if (label->wordWrap()) {
        needed = label->fontMetrics()
                     .boundingRect(QRect(0, 0, room.width(), 100000),
                                   Qt::TextWordWrap | Qt::TextShowMnemonic, label->text())
                     .size();
    } else {
        needed = label->fontMetrics().size(Qt::TextShowMnemonic, label->text());
    }
    fits(faults, label, shownText(label->text()), needed, room);
    const QRect ink =
        QStyle::alignedRect(label->layoutDirection(), label->alignment(), needed, room);
    return Checked{ink, true};
}

inline std::optional<Checked> checkCheckable(QStringList& faults, QAbstractButton* b, bool radio) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    QStyle* style = b->style();
    const QRect indicator = style->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b);
    const QRect room = style->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
    if (b->text().isEmpty()) return Checked{indicator, false};
    QSize needed = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    if (!b->icon().isNull()) needed.rwidth() += b->iconSize().width() + 4;
    fits(faults, b, shownText(b->text()), needed, room);
    const QRect text =
        QStyle::alignedRect(b->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, needed, room);
    return Checked{indicator.united(text), true};
}

inline std::optional<Checked> checkButton(QStringList& faults, QAbstractButton* b) {
    if (b->text().isEmpty()) return Checked{b->rect(), false};
    QStyle* style = b->style();
    QSize needed = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    QRect room = b->rect();
    if (auto* tool = qobject_cast<QToolButton*>(b)) {
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        room = room.adjusted(frame, frame, -frame, -frame);
        const Qt::ToolButtonStyle look = tool->toolButtonStyle();
        if (look == Qt::ToolButtonIconOnly) return Checked{b->rect(), false};
        if (!b->icon().isNull() && look != Qt::ToolButtonTextOnly) {
            const QSize icon = b->icon().actualSize(b->iconSize());
            if (look == Qt::ToolButtonTextUnderIcon)
                needed.rheight() += icon.height() + 3;
            else
                needed.rwidth() += icon.width() + 4;
        }
    } else {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        if (!b->icon().isNull()) needed.rwidth() += b->iconSize().width() + 4;
    }
    fits(faults, b, shownText(b->text()), needed, room);
    return Checked{b->rect(), false};
}

inline void checkCombo(QStringList& faults, const QComboBox* combo) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    opt.subControls = QStyle::SC_All;
    // The style draws the item one pixel in from each side of the edit field.
    const QRect room =
        combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
            .adjusted(1, 0, -1, 0);
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        QSize needed = combo->fontMetrics().size(Qt::TextSingleLine, text);
        if (!combo->itemIcon(i).isNull()) needed.rwidth() += combo->iconSize().width() + 4;
        fits(faults, combo, text, needed, room);
    }
}

inline void checkGroupBox(QStringList& faults, const QGroupBox* box) {
    if (box->title().isEmpty()) return;
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (box->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect room =
        box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    fits(faults, box, shownText(box->title()),
         box->fontMetrics().size(Qt::TextShowMnemonic, box->title()),
         room.intersected(box->rect()));
}

// Checks `w` itself; what it draws, in its own coordinates, or nothing for a plain container.
inline std::optional<Checked> checkOne(QStringList& faults, QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return checkLabel(faults, label);
    if (auto* radio = qobject_cast<QRadioButton*>(w)) return checkCheckable(faults, radio, true);
    if (auto* check = qobject_cast<QCheckBox*>(w)) return checkCheckable(faults, check, false);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return checkButton(faults, button);
    if (auto* combo = qobject_cast<QComboBox*>(w)) checkCombo(faults, combo);
    if (auto* box = qobject_cast<QGroupBox*>(w)) checkGroupBox(faults, box);
    return std::nullopt;
}

// Checks the visible children of `parent` and their descendants; returns the ink of `parent`'s
// children (a plain container counts as the union of its own children's ink), in `parent`'s
// coordinates.
inline QRect checkChildren(QStringList& faults, QWidget* parent) {
    struct Item {
        QWidget* widget;
        QRect ink;  // in parent's coordinates
        bool text;
    };
    std::vector<Item> items;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisible()) continue;
        std::optional<Checked> own = checkOne(faults, w);
        QRect ink;
        bool text = false;
        if (own) {
            ink = own->ink.translated(w->pos());
            text = own->text;
        } else if (isLeaf(w)) {
            ink = w->geometry();
        } else {
            // A container: a framed or painted one counts whole, a plain one by its contents.
            const QRect inner = checkChildren(faults, w).translated(w->pos());
            auto* frame = qobject_cast<QFrame*>(w);
            const bool painted =
                w->autoFillBackground() || (frame && frame->frameShape() != QFrame::NoFrame);
            ink = painted ? w->geometry() : inner;
        }
        if (ink.isEmpty()) continue;
        if (text && !parent->rect().contains(ink))
            faults << QStringLiteral("%1: text at %2 leaves its parent %3 (%4)")
                          .arg(describe(w), rectText(ink), describe(parent),
                               rectText(parent->rect()));
        items.push_back({w, ink, text});
    }
    QRect all;
    for (size_t i = 0; i < items.size(); ++i) {
        all = all.united(items[i].ink);
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& a = items[i];
            const Item& b = items[j];
            if (!a.text && !b.text) continue;
            // A text keeps a pixel of air from its neighbours: touching reads as running into them.
            const QRect grownA = a.text ? a.ink.adjusted(-1, 0, 1, 0) : a.ink;
            const QRect grownB = b.text ? b.ink.adjusted(-1, 0, 1, 0) : b.ink;
            if (grownA.intersects(b.ink) || grownB.intersects(a.ink))
                faults << QStringLiteral("%1 at %2 overlaps %3 at %4")
                              .arg(describe(a.widget), rectText(a.ink), describe(b.widget),
                                   rectText(b.ink));
        }
    }
    return all;
}

inline QStringList faults(QWidget& window) {
    QStringList found;
    checkChildren(found, &window);
    return found;
}

}  // namespace windowfit
