#pragma once
// Bands and groups of a report definition. A band is a horizontal strip of the page with a
// height in millimetres and the elements printed in it, drawn in the order they were added
// (later ones on top). Bands and groups belong to their Report.

#include <QString>
#include <memory>
#include <vector>

#include "platform/report/elements.h"

namespace platform::report {

class Report;

enum class BandKind { Header, GroupHeader, Detail, GroupFooter, PageSummary, Footer };

class Band {
  public:
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }

    // Millimetres. A band whose elements stretch may print taller.
    double height() const { return height_; }
    void setHeight(double mm) { height_ = mm; }

    // An invisible band takes no space and prints nothing.
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // Adds an element of class T (Label, DataField, Sum, ...) named `name`, which must be
    // unique in the report (ReportError otherwise). `rect` in millimetres from the band's top
    // left corner. The band owns the element; the reference lives as long as the report.
    template <class T>
    T& add(const QString& name, const QRectF& rect) {
        auto element = std::make_unique<T>(name, rect);
        T& ref = *element;
        adopt(std::move(element));
        return ref;
    }

    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }

    // Z-order: drawn first (under the others) or last.
    void sendToBack(const Element& element);
    void bringToFront(const Element& element);

  private:
    friend class Report;
    friend class Group;
    Band(Report& report, BandKind kind);
    void adopt(std::unique_ptr<Element> element);

    Report& report_;
    BandKind kind_;
    double height_ = 0.0;
    bool visible_ = true;
    std::vector<std::unique_ptr<Element>> elements_;
};

// A group breaks the detail rows into runs of equal values of its break field. Groups nest in
// the order they were added to the report, the first one outermost.
class Group {
  public:
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    const QString& name() const { return name_; }

    const QString& breakField() const { return breakField_; }
    void setBreakField(const QString& field) { breakField_ = field; }

    // Kept together: a group that does not fit in the rest of a page starts on the next page,
    // unless it does not fit on a whole page either.
    bool keepTogether() const { return keepTogether_; }
    void setKeepTogether(bool keep) { keepTogether_ = keep; }

    // Printed before the group's first row and after its last one (also for one row).
    Band& header() { return header_; }
    const Band& header() const { return header_; }
    Band& footer() { return footer_; }
    const Band& footer() const { return footer_; }

  private:
    friend class Report;
    Group(Report& report, QString name, QString breakField);

    QString name_;
    QString breakField_;
    bool keepTogether_ = false;
    Band header_;
    Band footer_;
};

}  // namespace platform::report
