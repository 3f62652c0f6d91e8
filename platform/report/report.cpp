/*
 * Keeps a report's definition consistent while it is built and starts runs from it. Bands hold a
 * reference to their Report, and adopt() goes through it to check a new element's name against the
 * whole report, not just one band. That check, like every lookup by name, walks the list that
 * bands() builds afresh on each call. Element, group and device names are compared without regard
 * to letter case.
 */
#include "platform/report/report.h"

#include <algorithm>

#include "platform/report/document.h"

namespace platform::report {

QSizeF PageSetup::pageSize() const {
    // paperSize is always given upright, so A4 in landscape becomes 297 x 210.
    return orientation == Orientation::Portrait ? paperSize : paperSize.transposed();
}

QRectF PageSetup::printableRect() const {
    // The default A4 portrait page with margins of 6.35 gives a rectangle at (6.35, 6.35)
    // measuring 197.3 x 284.3.
    return QRectF(QPointF(0, 0), pageSize()).marginsRemoved(margins);
}

Band::Band(Report& report, BandKind kind) : report_(report), kind_(kind) {}

void Band::adopt(std::unique_ptr<Element> element) {
    // Checked before the element is stored, so a refused name leaves the band unchanged.
    report_.checkNewName(element->name());
    elements_.push_back(std::move(element));
}

namespace {
auto findIn(std::vector<std::unique_ptr<Element>>& elements, const Element& element) {
    // Matches by address, so an element of another band is refused.
    auto it = std::find_if(elements.begin(), elements.end(),
                           [&](const auto& e) { return e.get() == &element; });
    if (it == elements.end())
        throw ReportError("element " + element.name().toStdString() + " is not in this band");
    return it;
}
}  // namespace

void Band::sendToBack(const Element& element) {
    auto it = findIn(elements_, element);
    // With c chosen, a, b, c, d becomes c, a, b, d: the others keep their relative order.
    std::rotate(elements_.begin(), it, it + 1);
}

void Band::bringToFront(const Element& element) {
    auto it = findIn(elements_, element);
    // With b chosen, a, b, c, d becomes a, c, d, b.
    std::rotate(it, it + 1, elements_.end());
}

Group::Group(Report& report, QString name, QString breakField)
    : name_(std::move(name)),
      breakField_(std::move(breakField)),
      header_(report, BandKind::GroupHeader),
      footer_(report, BandKind::GroupFooter) {}

Report::Report()
    : header_(*this, BandKind::Header),
      detail_(*this, BandKind::Detail),
      pageSummary_(*this, BandKind::PageSummary),
      footer_(*this, BandKind::Footer) {}

Report::~Report() = default;

Group& Report::addGroup(const QString& name, const QString& breakField) {
    if (groupLevel(name) >= 0) throw ReportError("duplicate group name: " + name.toStdString());
    // Each group is allocated on its own, so references returned earlier stay valid when the
    // vector grows. Its index is its level.
    groups_.push_back(std::unique_ptr<Group>(new Group(*this, name, breakField)));
    return *groups_.back();
}

int Report::groupLevel(const QString& name) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i]->name().compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

std::vector<const Band*> Report::bands() const {
    std::vector<const Band*> all{&header_};
    for (const auto& group : groups_) all.push_back(&group->header());
    all.push_back(&detail_);
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) all.push_back(&(*it)->footer());
    all.push_back(&pageSummary_);
    all.push_back(&footer_);
    return all;
}

Element* Report::findElement(const QString& name) const {
    for (const Band* band : bands())
        for (const auto& element : band->elements())
            if (element->name().compare(name, Qt::CaseInsensitive) == 0) return element.get();
    return nullptr;
}

void Report::checkNewName(const QString& name) const {
    if (name.isEmpty()) throw ReportError("a report element needs a name");
    if (findElement(name))
        throw ReportError("duplicate report element name: " + name.toStdString());
}

std::unique_ptr<Document> Report::start() {
    // Runs before the Document is built, so the run starts from the changed report; if the handler
    // throws, no Document is made.
    if (beforePrint_) beforePrint_();
    return std::make_unique<Document>(*this);
}

namespace {
QString deviceName(Device device) {
    switch (device) {
        case Device::Screen:
            return QStringLiteral("Screen");
        case Device::Printer:
            return QStringLiteral("Printer");
        case Device::PdfFile:
            return QStringLiteral("PDFFile");
    }
    return {};
}
}  // namespace

QString Report::deviceType() const { return deviceName(device_); }

void Report::setDeviceType(const QString& name) {
    // A new Device must be added here as well as in deviceName(), or its name is refused. An
    // unknown name leaves device_ as it was.
    for (Device device : {Device::Screen, Device::Printer, Device::PdfFile}) {
        if (deviceName(device).compare(name, Qt::CaseInsensitive) == 0) {
            device_ = device;
            return;
        }
    }
    throw ReportError("unknown report device: " + name.toStdString());
}

}  // namespace platform::report
