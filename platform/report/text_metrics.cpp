#include "platform/report/text_metrics.h"

#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::report {

namespace {

constexpr int kReferenceDpi = kTextReferenceDpi;
constexpr double kMmPerReferencePixel = 25.4 / kReferenceDpi;

const QPaintDevice& referenceDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(kReferenceDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

bool sameShape(const Font& a, const Font& b) {
    return a.family == b.family && a.pointSize == b.pointSize && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline;
}

}  // namespace

void installFontSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] { QFont::insertSubstitution("Arial", "Liberation Sans"); });
}

QFont toQFont(const Font& font) {
    installFontSubstitutions();
    QFont qfont(font.family);
    // Whole pixels, as Qt rounds a point size on a device of this resolution.
    qfont.setPixelSize(
        std::max(1, static_cast<int>(std::lround(font.pointSize * kReferenceDpi / 72.0))));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

struct TextMetrics::Entry {
    Font font;
    QFont qfont;
    QFontMetricsF metrics;
    double lineHeightMm;  // asked for every text placed: kept rather than asked of the font
    // Widths of the texts measured so far: labels measure the same text on every page.
    QHash<QString, double> widthsMm;
};

TextMetrics::TextMetrics() = default;
TextMetrics::~TextMetrics() = default;

TextMetrics::Entry& TextMetrics::entry(const Font& font) {
    for (auto& e : cache_)
        if (sameShape(e->font, font)) return *e;
    QFont qfont = toQFont(font);
    QFontMetricsF metrics(qfont, &referenceDevice());
    cache_.push_back(std::make_unique<Entry>(
        Entry{font, qfont, metrics, metrics.lineSpacing() * kMmPerReferencePixel, {}}));
    return *cache_.back();
}

double TextMetrics::width(const Font& font, const QString& text) {
    Entry& e = entry(font);
    const auto known = e.widthsMm.constFind(text);
    if (known != e.widthsMm.constEnd()) return *known;
    constexpr qsizetype kMostWidths = 4096;  // texts that all differ do not pile up
    if (e.widthsMm.size() >= kMostWidths) e.widthsMm.clear();
    const double width = e.metrics.horizontalAdvance(text) * kMmPerReferencePixel;
    e.widthsMm.insert(text, width);
    return width;
}

double TextMetrics::lineHeight(const Font& font) { return entry(font).lineHeightMm; }

QStringList TextMetrics::wrap(const Font& font, const QString& text, double widthMm) {
    Entry& e = entry(font);
    const double widthPx = widthMm / kMmPerReferencePixel;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');

    QStringList lines;
    for (const QString& paragraph : normalized.split(u'\n')) {
        if (paragraph.isEmpty() || e.metrics.horizontalAdvance(paragraph) <= widthPx) {
            lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, e.qfont, &referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.endsWith(u' ')) part.chop(1);
            lines.append(part);
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace platform::report
