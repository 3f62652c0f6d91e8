#pragma once
// Controls placed at stored pixel positions, made to fit the texts they carry with the fonts of
// the machine they run on: a font wider than the one the positions were drawn for grows the
// control (or, for a caption, moves it left towards its free side) instead of cutting the text.
//
//   QLabel* caption = new QLabel("Caminho", area);
//   placeCaption(*caption, {23, 71}, edit);   // ends 4 px before `edit`, and is its buddy
//   fitToText(*checkBox);                     // as wide as its indicator and caption need
//   new ElidedLabel(area);                    // a text longer than its room ends in "…"
//
// Sizes in pixels. UI thread only.

#include <QLabel>
#include <QPoint>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace module::textfit {

// The room between a caption and the field it names.
inline constexpr int kCaptionGap = 4;

// Sizes `label` to its text and puts it at `stored`; when it would then run into `field` (on the
// same row, to its right), it moves left so that it ends kCaptionGap pixels before the field,
// never further left than x = 0. `field` becomes the label's buddy and takes its text, without
// the & mark, as its accessible name.
void placeCaption(QLabel& label, QPoint stored, QWidget* field);

// Grows a check box, radio button or text button to the size its text needs (never shrinks).
void fitToText(QAbstractButton& button);

// Widens `combo` so that its longest item shows whole (never narrows it); the new width.
int fitToItems(QComboBox& combo);

// A one-line label of fixed width for texts of any length (a product's description beside its
// code): what does not fit ends in "…", and the tool tip then shows the whole text. Carries the
// property "elides".
class ElidedLabel : public QLabel {
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    // The text as drawn in the label's present width.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace module::textfit
