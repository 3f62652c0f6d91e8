#pragma once
// Text measurement in millimetres that does not depend on the output: fonts are measured
// unhinted at a fixed reference resolution (1200 dpi, that of the PDF output). Layout decides
// widths and line breaks with these figures once; every device then draws the same lines in
// the same boxes, with the same font at the same reference size, scaled to the device (a font
// sized for the device itself would be rounded to the device's whole pixels: at screen
// resolutions that makes text several percent wider or narrower than its box). Needs a
// QGuiApplication. UI thread only.

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/report/elements.h"

namespace platform::report {

// Makes "Arial" resolve to Liberation Sans (same metrics) where Arial is not installed.
// Idempotent; called by the engine before it measures or paints.
void installFontSubstitutions();

// Dots per inch of the reference resolution: text is measured in its pixels, and painted in
// them under a scale to the device.
inline constexpr int kTextReferenceDpi = 1200;

// The QFont that measures and draws `font`: its size in pixels of the reference resolution
// (the point size at kTextReferenceDpi, as Qt rounds it), style, no hinting. It is the same
// on every device; a painter draws it in reference pixels, scaled to the device.
QFont toQFont(const Font& font);

class TextMetrics {
  public:
    TextMetrics();
    ~TextMetrics();

    // Width of one line of text, millimetres.
    double width(const Font& font, const QString& text);
    // Distance from one line to the next, millimetres; the height of a one-line text.
    double lineHeight(const Font& font);
    // Where the glyphs of one line of `text` fall when it is drawn in `box` (millimetres) with
    // `alignment` at the top: the box that holds their ink, millimetres. A null rectangle when
    // that is not known from the measures alone (white space at either end, control or format
    // characters, characters the font lacks: another font draws them, at its own height) and
    // for an underlined font.
    QRectF ink(const Font& font, const QString& text, const QRectF& box, Qt::Alignment alignment);
    // `text` broken into lines no wider than `widthMm`: at line breaks in the text (empty
    // lines kept), at word boundaries, and inside words wider than the width.
    QStringList wrap(const Font& font, const QString& text, double widthMm);

  private:
    struct Entry;
    Entry& entry(const Font& font);
    std::vector<std::unique_ptr<Entry>> cache_;
};

}  // namespace platform::report
