#pragma once
// TF_Global_Form5: the layout root of the consult windows. A top-level window, 398 x 210 and
// fixed in size, centred on the screen when first shown, with the white tool bar strip at the
// top (Panel_ToolBar, 37 pixels high) whose ToolBar1 holds the window's buttons. The client
// area under the strip is clientArea(); descendants put their controls there.
//
//   class TF_Mine : public TF_Single_Form5 {           // usually through a descendant
//       ...
//       B_Imprime = addToolButton("B_Imprime", "&Imprime", "Imprimir o relatório");
//   };
//
// Sizes are in pixels and, as for every window of the family, are those of the whole client
// area, tool bar strip included.
//
// UI thread only.

#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

// The tool bar look shared by consult and report windows and the lookups: flat speed buttons
// 65 x 26 (wider when the caption needs it) with bold navy captions, greyed when disabled, that
// never take the focus.
namespace module::toolbar {

inline constexpr int kStripHeight = 37;
inline constexpr int kButtonWidth = 65;
inline constexpr int kButtonHeight = 26;

// Gives `button` the look above.
void styleButton(QToolButton& button);
// A flat button named `name` with the look above, its caption (with its & mnemonic) and tool tip.
QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QString& hint);
// The thin vertical divider between groups of buttons.
QFrame* makeDivider(QWidget* parent, const QString& name);
// The 3-pixel sunken line under the tool bar ("Bevel_Panel").
QFrame* makeBevel(QWidget* parent);
// Gives `widget` the tool bar's white background.
void paintWhite(QWidget& widget);

}  // namespace module::toolbar

class TF_Global_Form5 : public QWidget {
    Q_OBJECT
  public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // Components (objectName as the member name).
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QWidget* Panel_Separator_1 = nullptr;

    // The area under the tool bar strip; its layout is a zero-margin vertical box.
    QWidget* clientArea() const { return client_; }
    QVBoxLayout* clientLayout() const { return clientLayout_; }

    // Adds a flat tool bar button after the ones already there.
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint);
    // Adds a divider after the buttons already there.
    QFrame* addToolDivider(const QString& name);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* client_ = nullptr;
    QVBoxLayout* clientLayout_ = nullptr;
    QHBoxLayout* toolLayout_ = nullptr;
    bool centred_ = false;
};
