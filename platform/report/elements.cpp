/*
 * Constructors that stamp each element with its kind, and the printable names of those kinds.
 * Every class passes its own ElementKind down to Element, which has no setter for it. Page layout
 * switches on that kind and then casts statically to the matching class, so kind and class must
 * agree. Text classes pass through TextElement, which also takes the initial sizing mode.
 */
#include "platform/report/elements.h"

namespace platform::report {

Element::Element(ElementKind kind, QString name, const QRectF& rect)
    : kind_(kind), name_(std::move(name)), rect_(rect) {}

TextElement::TextElement(ElementKind kind, QString name, const QRectF& rect, bool autoSize)
    : Element(kind, std::move(name), rect), autoSize_(autoSize) {}

Label::Label(QString name, const QRectF& rect)
    : TextElement(ElementKind::Label, std::move(name), rect, true) {}

// Starts with a fixed box, so a long value is clipped instead of running into the next column.
DataField::DataField(QString name, const QRectF& rect)
    : TextElement(ElementKind::DataField, std::move(name), rect, false) {}

Sum::Sum(QString name, const QRectF& rect)
    : TextElement(ElementKind::Sum, std::move(name), rect, false) {}

SystemValue::SystemValue(QString name, const QRectF& rect)
    : TextElement(ElementKind::SystemValue, std::move(name), rect, true) {}

Image::Image(QString name, const QRectF& rect)
    : Element(ElementKind::Image, std::move(name), rect) {}

Line::Line(QString name, const QRectF& rect) : Element(ElementKind::Line, std::move(name), rect) {}

Rectangle::Rectangle(QString name, const QRectF& rect)
    : Element(ElementKind::Rectangle, std::move(name), rect) {}

CheckBox::CheckBox(QString name, const QRectF& rect)
    : Element(ElementKind::CheckBox, std::move(name), rect) {}

QString kindName(ElementKind kind) {
    switch (kind) {
        case ElementKind::Label:
            return QStringLiteral("Label");
        case ElementKind::DataField:
            return QStringLiteral("DataField");
        case ElementKind::Sum:
            return QStringLiteral("Sum");
        case ElementKind::Image:
            return QStringLiteral("Image");
        case ElementKind::Line:
            return QStringLiteral("Line");
        case ElementKind::Rectangle:
            return QStringLiteral("Rectangle");
        case ElementKind::CheckBox:
            return QStringLiteral("CheckBox");
        case ElementKind::SystemValue:
            return QStringLiteral("SystemValue");
    }
    // Reached only by a value outside the enumeration. With no default case, compilers can warn
    // when a new kind has no name.
    return {};
}

}  // namespace platform::report
