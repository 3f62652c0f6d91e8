#pragma once
// The printable elements of a report band. Positions and sizes are millimetres from the top
// left corner of the band; line weights are points. Every element has a name, unique within
// its report, by which window code finds it (Report::element<Label>("ppTxtEmpresa")).
// Elements are plain values owned by their band; setting a property between runs changes
// the next run (and pages laid out later in a running one).

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

namespace platform::report {

enum class ElementKind { Label, DataField, Sum, Image, Line, Rectangle, CheckBox, SystemValue };

// A text font. "Arial" is drawn with Liberation Sans, which has the same metrics.
struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const Font&) const = default;
};

class Element {
  public:
    Element(ElementKind kind, QString name, const QRectF& rect);
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    ElementKind kind() const { return kind_; }
    const QString& name() const { return name_; }

    // Millimetres from the band's top left corner.
    QRectF rect() const { return rect_; }
    void setRect(const QRectF& rect) { rect_ = rect; }

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

  private:
    ElementKind kind_;
    QString name_;
    QRectF rect_;
    bool visible_ = true;
};

// What the text elements share: font, horizontal alignment, sizing and wrapping.
class TextElement : public Element {
  public:
    const Font& font() const { return font_; }
    void setFont(const Font& font) { font_ = font; }

    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }

    // An auto-sized element takes the width and height of its text (one line per text line);
    // it keeps its left edge when left-aligned, its right edge when right-aligned and its
    // centre when centred. A fixed-size one keeps its box and clips the text to it.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize) { autoSize_ = autoSize; }

    // Breaks long text into lines at word boundaries (inside a word when it is wider than the
    // box); line breaks in the text are kept, empty lines included.
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool wrap) { wordWrap_ = wrap; }

    // With word wrap: the element grows downwards to hold all its lines and its band grows
    // with it.
    bool stretch() const { return stretch_; }
    void setStretch(bool stretch) { stretch_ = stretch; }

  protected:
    TextElement(ElementKind kind, QString name, const QRectF& rect, bool autoSize);

  private:
    Font font_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    bool stretch_ = false;
};

// Fixed text. Auto-sized unless set otherwise.
class Label : public TextElement {
  public:
    Label(QString name, const QRectF& rect);

    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

  private:
    QString caption_;
};

// The value of a field of the current row. Numbers use `displayFormat` as a number picture
// (empty: plain number); date-times use it as a date-time pattern (empty: the report's date
// format, followed by its time format when the time of day is not midnight). Keeps its width.
class DataField : public TextElement {
  public:
    DataField(QString name, const QRectF& rect);

    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& field) { fieldName_ = field; }

    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format) { displayFormat_ = format; }

  private:
    QString fieldName_;
    QString displayFormat_;
};

// The sum of a number field over the rows printed so far, counted from the start of the run
// or, with a reset group, from the start of that group's current instance. NULL counts as 0.
class Sum : public TextElement {
  public:
    Sum(QString name, const QRectF& rect);

    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& field) { fieldName_ = field; }

    // The name of the group whose break resets the sum; empty: never reset.
    const QString& resetGroup() const { return resetGroup_; }
    void setResetGroup(const QString& group) { resetGroup_ = group; }

    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format) { displayFormat_ = format; }

  private:
    QString fieldName_;
    QString resetGroup_;
    QString displayFormat_;
};

enum class SystemValueKind {
    PrintDateTime,     // date and time of the run, by the display format
    PageNumber,        // "7"
    PageCount,         // "12"
    PageNumberOfCount  // "Page 7 of 12"
};

// A value that the engine knows. Auto-sized unless set otherwise.
class SystemValue : public TextElement {
  public:
    SystemValue(QString name, const QRectF& rect);

    SystemValueKind valueKind() const { return valueKind_; }
    void setValueKind(SystemValueKind kind) { valueKind_ = kind; }

    // For PrintDateTime: a date-time pattern; empty: the report's date and time formats.
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format) { displayFormat_ = format; }

  private:
    SystemValueKind valueKind_ = SystemValueKind::PrintDateTime;
    QString displayFormat_;
};

// A picture. Stretched: fills the box, proportions not kept. Otherwise drawn at its own size
// (from its dots per metre, 96 dpi when unset), or scaled down to fit keeping proportions
// when `keepAspect` is on; placed at the top left or, when centred, in the middle of the box.
// Always clipped to the box. An empty image draws nothing.
class Image : public Element {
  public:
    Image(QString name, const QRectF& rect);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image) { image_ = image; }

    bool stretch() const { return stretch_; }
    void setStretch(bool stretch) { stretch_ = stretch; }
    bool keepAspect() const { return keepAspect_; }
    void setKeepAspect(bool keep) { keepAspect_ = keep; }
    bool center() const { return center_; }
    void setCenter(bool center) { center_ = center; }

  private:
    QImage image_;
    bool stretch_ = false;
    bool keepAspect_ = false;
    bool center_ = false;
};

// A straight line along one edge of its box.
class Line : public Element {
  public:
    enum class Position { Top, Bottom, Left, Right };

    Line(QString name, const QRectF& rect);

    double weight() const { return weight_; }  // points
    void setWeight(double points) { weight_ = points; }
    Position position() const { return position_; }
    void setPosition(Position position) { position_ = position; }
    QColor color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }

  private:
    double weight_ = 0.75;
    Position position_ = Position::Top;
    QColor color_ = Qt::black;
};

// An outlined box, filled when the fill colour is not transparent.
class Rectangle : public Element {
  public:
    Rectangle(QString name, const QRectF& rect);

    double weight() const { return weight_; }  // points
    void setWeight(double points) { weight_ = points; }
    QColor penColor() const { return penColor_; }
    void setPenColor(const QColor& color) { penColor_ = color; }
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color) { fillColor_ = color; }

  private:
    double weight_ = 0.75;
    QColor penColor_ = Qt::black;
    QColor fillColor_ = Qt::transparent;
};

// A square box at the left of its element box, ticked or not. With a field name the tick
// follows the current row (true, or a non-zero number); otherwise `checked`.
class CheckBox : public Element {
  public:
    CheckBox(QString name, const QRectF& rect);

    bool isChecked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }
    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& field) { fieldName_ = field; }
    QColor color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }

  private:
    bool checked_ = false;
    QString fieldName_;
    QColor color_ = Qt::black;
};

// "Label", "DataField", ...
QString kindName(ElementKind kind);

}  // namespace platform::report
