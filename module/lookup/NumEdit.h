#pragma once
// TNumEdit: the single-line edit box of numeric codes and numbers. It keeps the number as text,
// lets the user type only what forms a number with `Decimals` digits after the separator,
// toggles the sign on the minus key, shows thousands separators while it does not have the
// focus, can check a range when the focus leaves, and exposes the number as `Value`.
//
//   auto* edtProduto = new TNumEdit(this);
//   edtProduto->setObjectName("edtProduto");
//   edtProduto->setDecimals(0);
//   guardedConnect(edtProduto, &TNumEdit::OnExit, this, [this] { edtProdutoExit(edtProduto); });
//
// The decimal and thousands separators are those of the regional settings (the default
// QLocale), read at every use; the minus sign is always "-". Rejected keys beep through the UI
// services. UI thread only.

#include <QChar>
#include <QLineEdit>
#include <QString>

// The edit box's number texts and key filter, without the widget.
namespace module::numedit {

QChar decimalSeparator();
QString thousandsSeparator();

// Fixed notation: rounded to `decimals` digits, regional decimal separator, no thousands
// separators, "-" in front of negative numbers (never "-0,00").
QString fixedText(double value, int decimals);
// Fixed notation with thousands separators in the integer part.
QString separatedText(double value, int decimals);

// The number in any text: the digits and the first decimal separator count, everything else
// (thousands separators, blanks, letters, minus signs) is skipped; a "-" as first character
// makes the number negative. Empty text reads as 0.
double valueOfText(const QString& text);

struct EditState {
    QString text;
    int selStart = 0;   // caret, or start of the selection
    int selLength = 0;  // 0: no selection
};

struct KeyOutcome {
    QChar key;  // the character the native edit gets; null: swallowed
    QString text;
    int caret = 0;
    bool textChanged = false;
    bool caretMoved = false;  // setting the caret also drops the selection
    bool beep = false;
};

// Filters one typed character (control characters: 3 Ctrl+C, 8 Backspace, 22 Ctrl+V,
// 24 Ctrl+X) against the box's state, its decimals and its current value; the outcome says what
// to change before the character, if any is left, goes on to the native edit.
KeyOutcome filterKey(QChar key, const EditState& state, int decimals, double value);

}  // namespace module::numedit

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(quint8 Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)

  public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // The text's number; 0 while the text is the control's objectName (a placeholder name).
    double Value() const;
    // Writes the number in fixed notation; selects all when focused.
    void setValue(double value);

    quint8 Decimals() const { return FDecimals; }
    // Rewrites the text from the current value with the new count.
    void setDecimals(quint8 decimals);

    // Range for the exit check; both 0: no check.
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double value) { FMaxValue = value; }
    double MinValue() const { return FMinValue; }
    void setMinValue(double value) { FMinValue = value; }

    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool show);

    // Alignment of the edited and the painted text (right by default). Hides
    // QLineEdit::setAlignment to also select all when focused.
    void setAlignment(Qt::Alignment alignment);

    // The text painted while the control does not have the focus.
    QString paintedText() const;

  signals:
    void OnEnter();
    void OnExit();
    // Every key press, before the box filters it; the box still gets the key.
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The range check failed. Without a connection the box beeps instead.
    void OnOutOfRange(TNumEdit* sender);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    module::numedit::EditState editState() const;
    bool inRange() const;
    void passOn(QChar key, QKeyEvent& event);
    QRect textArea() const;
    bool fitsWidth(const QString& candidate) const;
    QString withSelectionReplaced(const QString& insert) const;

    quint8 FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool entered_ = false;       // between the enter and the exit handling
    bool focusByMouse_ = false;  // the focus came with the mouse press now being delivered
};
