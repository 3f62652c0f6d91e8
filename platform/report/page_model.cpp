/*
 * Searches a page's items by name in drawing order; the pointers returned point into that vector,
 * so they hold only while it stays unchanged.
 */
#include "platform/report/page_model.h"

namespace platform::report {

const PageItem* PageModel::find(const QString& name) const {
    for (const PageItem& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

std::vector<const PageItem*> PageModel::findAll(const QString& name) const {
    std::vector<const PageItem*> found;
    for (const PageItem& item : items)
        if (item.name == name) found.push_back(&item);
    return found;
}

}  // namespace platform::report
