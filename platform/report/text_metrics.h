#pragma once
// Text measurement in millimetres that does not depend on the output: fonts are measured
// unhinted at a fixed reference resolution (1200 dpi, that of the PDF output). Layout decides
// widths and line breaks with these figures once; every device then draws the same lines in
// the same boxes. Needs a QGuiApplication. UI thread only.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/report/elements.h"

namespace platform::report {

// Makes "Arial" resolve to Liberation Sans (same metrics) where Arial is not installed.
// Idempotent; called by the engine before it measures or paints.
void installFontSubstitutions();

// The QFont that draws `font` on a device: point size, style, no hinting.
QFont toQFont(const Font& font);

class TextMetrics {
  public:
    TextMetrics();
    ~TextMetrics();

    // Width of one line of text, millimetres.
    double width(const Font& font, const QString& text);
    // Distance from one line to the next, millimetres; the height of a one-line text.
    double lineHeight(const Font& font);
    // `text` broken into lines no wider than `widthMm`: at line breaks in the text (empty
    // lines kept), at word boundaries, and inside words wider than the width.
    QStringList wrap(const Font& font, const QString& text, double widthMm);

  private:
    struct Entry;
    Entry& entry(const Font& font);
    std::vector<std::unique_ptr<Entry>> cache_;
};

}  // namespace platform::report
