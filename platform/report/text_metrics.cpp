#include "platform/report/text_metrics.h"

#include <QHash>
#include <QImage>
#include <QRawFont>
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

// Whether the ink of `text` drawn in a line box can be told from the font's measures alone: the
// line's baseline is then at the font's ascent and its alignment is by the measured advance.
// White space at an end (alignment leaves it out or in by rules of its own), tabs, control and
// format characters, and characters another font must draw (the line takes that font's ascent)
// cannot.
bool inkIsMeasurable(const QRawFont& font, const QString& text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::category(c)) {
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Other_Surrogate:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                return false;
            default:
                break;
        }
        if (!font.supportsCharacter(c)) return false;
    }
    return true;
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
    QRawFont raw;         // the font alone, without the fonts that stand in for it
    double lineHeightMm;  // asked for every text placed: kept rather than asked of the font
    // Widths of the texts measured so far: labels measure the same text on every page.
    QHash<QString, double> widthsMm;
    // Ink of the texts measured so far, millimetres from the left end of the baseline; null
    // when not measurable.
    QHash<QString, QRectF> inksMm;
};

TextMetrics::TextMetrics() = default;
TextMetrics::~TextMetrics() = default;

TextMetrics::Entry& TextMetrics::entry(const Font& font) {
    for (auto& e : cache_)
        if (sameShape(e->font, font)) return *e;
    QFont qfont = toQFont(font);
    QFontMetricsF metrics(qfont, &referenceDevice());
    cache_.push_back(std::make_unique<Entry>(Entry{font,
                                                   qfont,
                                                   metrics,
                                                   QRawFont::fromFont(qfont),
                                                   metrics.lineSpacing() * kMmPerReferencePixel,
                                                   {},
                                                   {}}));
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

QRectF TextMetrics::ink(const Font& font, const QString& text, const QRectF& box,
                        Qt::Alignment alignment) {
    Entry& e = entry(font);
    auto known = e.inksMm.constFind(text);
    if (known == e.inksMm.constEnd()) {
        constexpr qsizetype kMostInks = 4096;
        if (e.inksMm.size() >= kMostInks) e.inksMm.clear();
        QRectF ink;
        // An underline is left to the clip: a device smooths a clipped one a shade otherwise,
        // even when the clip takes none of it away.
        if (!font.underline && inkIsMeasurable(e.raw, text)) {
            const QRectF pixels = e.metrics.tightBoundingRect(text);
            ink = QRectF(pixels.topLeft() * kMmPerReferencePixel,
                         pixels.size() * kMmPerReferencePixel);
        }
        known = e.inksMm.insert(text, ink);
    }
    if (known->isNull()) return {};
    double left = box.left();
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double slack = box.width() - width(font, text);
        left += alignment & Qt::AlignRight ? slack : slack / 2;
    }
    return known->translated(left, box.top() + e.metrics.ascent() * kMmPerReferencePixel);
}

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
