#include "module/forms/DateField.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace {

class SectionOnClick : public QObject {
  public:
    explicit SectionOnClick(QDateTimeEdit& edit) : QObject(&edit), edit_(&edit) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        // After the edit has placed the caret (and so chosen the section) for this click.
        QPointer<QDateTimeEdit> edit = edit_;
        QTimer::singleShot(0, this, [edit] {
            if (edit && edit->hasFocus() && edit->currentSection() != QDateTimeEdit::NoSection)
                edit->setSelectedSection(edit->currentSection());
        });
        return false;
    }

  private:
    QDateTimeEdit* edit_;
};

}  // namespace

void selectSectionOnClick(QDateTimeEdit& edit) {
    auto* filter = new SectionOnClick(edit);
    // The text part is the edit's line edit; the mouse events of the text go there.
    if (QLineEdit* text = edit.findChild<QLineEdit*>()) text->installEventFilter(filter);
    edit.installEventFilter(filter);
}
