#pragma once
// DateField: a date box in which a clerk types the date as it is written, "dd/mm/yyyy", with
// or without the separators, and gets exactly the date typed or a clear refusal.
//
//   auto* validade = new module::DateField(parent);
//   validade->setRefusal("Data de Validade inválida!");
//   validade->setDate(QDate::currentDate());
//   if (validade->date().isValid()) ...
//
// The text has three sections, day, month and year. Entering the box (Tab, Shift+Tab) selects
// the day; a click selects the section under the mouse. Digits fill the selected section; a full
// section (or a first digit no other can follow: a day from 4, a month from 2) passes on to the
// next by itself, and a separator typed right after that is taken as already done, so "1/11/2026",
// "01/11/2026" and "01112026" all give 1 November 2026. A separator ('/', '.', '-', space) or the
// arrow keys move between sections; Up and Down step the date by the section's unit; one Tab
// leaves the box, Enter is left to the window. A day or month of one digit is read with a leading
// zero, a year of two digits in the 2000s.
//
// Leaving the box with a text that is no date (31/02/2025, a section left empty) shows its
// refusal and keeps the focus in the box with the text as typed, so the clerk
// can correct it. When the window takes the focus away itself (a report request clears it), no
// message is shown: date() is invalid and the request's own validation names the field.
//
// UI thread only.

#include <QDate>
#include <QLineEdit>
#include <QString>

namespace module {

// The date of a typed text: day, month and year in that order, the year in four digits, separated
// by '/', '.', '-' or nothing ("01/11/2026", "1/11/2026", "01112026"); surrounding blanks are
// ignored. An invalid QDate for anything else, an impossible date (31/02/2025) included. The
// window's date boxes and the batch report read dates through this one function.
QDate parseTypedDate(const QString& text);

class DateField : public QLineEdit {
    Q_OBJECT

  public:
    explicit DateField(QWidget* parent = nullptr);

    // The date shown; an invalid QDate while the text is no date.
    QDate date() const;
    void setDate(const QDate& date);
    // The message shown when the clerk leaves the box with a text that is no date.
    void setRefusal(const QString& message) { refusal_ = message; }
    // The section the next digit goes to: 0 day, 1 month, 2 year.
    int currentSection() const { return section_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QString sectionText(int section) const;
    void setSectionText(int section, const QString& digits);
    void enterSection(int section, bool byItself = false);
    void closeSection();
    void typeDigit(QChar digit);
    void typeSeparator();
    void step(int amount);
    void selectCurrentSection();
    void refuse();

    QString refusal_;
    QString typed_;  // digits typed into the current section since it was entered
    int section_ = 0;
    bool passedOnByItself_ = false;  // the section was entered by the one before filling up
    bool reclaiming_ = false;
};

}  // namespace module
