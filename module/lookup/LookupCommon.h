#pragma once
// What the lookup dialogs share: the style of a lookup, sorting at the clause markers
// (module/lookup/ClauseMarkers.h), the keys of the dialogs' context menus, and the pieces of
// their window layout.
//
// UI thread only.

#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "module/lookup/ClauseMarkers.h"
#include "platform/db/query.h"
#include "platform/grid/data_grid_view.h"
#include "platform/grid/query_table_model.h"
#include "platform/ui/guard.h"

// The Qt classes of the lookup dialogs' components.
class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLineEdit;
class QKeyCombination;
class QMenu;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Whether a lookup dialog offers its search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace module::lookup {

// ---- statement text ------------------------------------------------------------------------

// Sorts the wrapped query of `grid` by the field of `column`, ascending, keeping the filter,
// then opens it. Shows the SQL-wait cursor meanwhile.
void sortByTitle(platform::grid::DataGridView& grid, int column);

// ---- keys of the context menus -------------------------------------------------------------

// Gives the commands of context menus their shortcut keys the way the dialogs expect: a key
// pressed anywhere in the window goes first to the menus, from the focused control up to the
// window; the first enabled command with that shortcut in the menu of the closest control that
// has one runs, and the control never sees the key. Keys without a command go on as usual.
class MenuShortcuts : public QObject {
  public:
    explicit MenuShortcuts(QWidget* janela);

    // `menu` becomes the context menu of `controle`.
    void attach(QWidget* controle, QMenu* menu);
    // Watches the keys of the window and of every control it holds now; call after building it.
    void install();
    // Runs the command for `tecla` as seen from `foco`; false when no menu has one.
    bool trigger(QWidget* foco, QKeyCombination tecla) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* janela_;
    QHash<const QWidget*, QMenu*> menus_;
};

// ---- selection of the search text at showing --------------------------------------------

// Keeps the whole text of a search box selected while its window is being shown. FormShow gives
// the box the focus and selects its text while the window is not active yet; the activation and
// the focus-in it brings come afterwards, in an order that depends on the platform's event
// queue, and a line edit drops its selection when its window is activated while it does not
// hold the focus. So, from selectAll() on, every focus-in of the box and every activation of the
// window while the box has the focus selects the whole text again, until the user presses a key
// or a mouse button in the box, the focus moves to another control, or the window hides.
class SelectionOnShow : public QObject {
  public:
    // Watches `janela` and `caixa`; call after the window's other event filters are installed.
    SelectionOnShow(QWidget* janela, QLineEdit* caixa);

    // Selects the whole text and keeps it selected as above.
    void selectAll();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* janela_;
    QLineEdit* caixa_;
    bool armada_ = false;
};

// ---- layout --------------------------------------------------------------------------------

// The white tool bar along the top of a dialog, with a rule at its bottom.
QFrame* makeTopBar(QWidget* janela);
// Adds `controle` after the controls already on a tool bar made by makeTopBar.
void addToBar(QWidget* barra, QWidget* controle);
// A tool bar button with the window bases' look (toolbar::makeButton), added to the bar.
QToolButton* makeToolBarButton(QWidget* barra, const QString& nome, const QString& texto);
// A menu command with a name, a caption and a shortcut.
QAction* makeCommand(QMenu* menu, const QString& nome, const QString& texto, const QString& atalho);

// The three letter-case radio buttons of the word search, "&Maiúsculas" checked.
struct CaseRadios {
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    LetterCase letterCase() const;
};
CaseRadios makeCaseRadios(QWidget* painel);

// The word-search panel: column list, operator list, search box and letter-case buttons.
struct SearchPanel {
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    CaseRadios caseRadios;
    // The condition line for the panel's column, operator, case mode and text.
    QString condition() const;
    // Panel1, ComboBox1, ComboBox2, Word_Search, RadioMaiuscula, RadioMinuscula, RadioIdentico,
    // for the dialog's members of those names.
    std::tuple<QFrame*, QComboBox*, QComboBox*, QLineEdit*, QRadioButton*, QRadioButton*,
               QRadioButton*>
    components() const;
};
SearchPanel makeSearchPanel(QWidget* janela, const QStringList& operadores);
// A button of a panel that never takes the focus: flat, named `nome`, its caption and, when
// not empty, its tool tip.
QToolButton* makePanelButton(QWidget* painel, const QString& nome, const QString& texto,
                             const QString& dica = QString());

// The white tool bar (pnlBarra) with its "&OK" (B_OK) and "&Cancela" (B_Cancela) buttons.
struct OkCancelBar {
    QFrame* pnlBarra = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    std::tuple<QFrame*, QToolButton*, QToolButton*> components() const {
        return {pnlBarra, B_OK, B_Cancela};
    }
};
OkCancelBar makeOkCancelBar(QWidget* janela);

// The rows grid of a lookup dialog, named `nome`, showing `modelo`.
platform::grid::DataGridView* makeGrid(QWidget* janela, const QString& nome,
                                       platform::grid::QueryTableModel* modelo);

// The context menus of a lookup dialog. PopupMenu1, the grid's: Pesquisar1 (caption
// `textoPesquisar`, F3), a separator, OK1 ("OK", Enter or Return) and Cancela1 ("Cancela", Esc).
// PopupMenu2, the search panel's: one command named `nomeLocalizar`, caption `textoLocalizar`,
// on Enter or Return.
struct LookupMenus {
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar = nullptr;
    // In the order of the fields above.
    std::tuple<QMenu*, QAction*, QAction*, QAction*, QMenu*, QAction*> components() const {
        return {PopupMenu1, Pesquisar1, OK1, Cancela1, PopupMenu2, Localizar};
    }
};
LookupMenus makeMenus(QWidget* janela, const QString& textoPesquisar, const QString& nomeLocalizar,
                      const QString& textoLocalizar);

// The window's layout, without margins or spacing: the tool bar, the search panel and the grid
// (which takes the room left), top to bottom.
QVBoxLayout* stackLayout(QWidget* janela, QWidget* barra, QWidget* painel, QWidget* grade);

// The menus' shortcut routing of `janela` (MenuShortcuts): each menu becomes the context menu of
// its control, in the order given, then the routing is installed on the window as built now.
MenuShortcuts* makeMenuShortcuts(QWidget* janela,
                                 std::initializer_list<std::pair<QWidget*, QMenu*>> menus);

// ---- handlers and showing ------------------------------------------------------------------

// Connects B_OK and OK1 to `confirma`, B_Cancela and Cancela1 to `cancela`, each through the
// exception guard with `janela` as the connections' context.
void connectOkCancel(QWidget* janela, QToolButton* B_OK, QToolButton* B_Cancela, QAction* OK1,
                     QAction* Cancela1, const std::function<void()>& confirma,
                     const std::function<void()>& cancela);

// Connects the word-search commands of a dialog that has them to its handlers of the same
// names, each through the exception guard: B_Localiza (B_LocalizaClick), Pesquisar1
// (Pesquisar1Click), Localizar1 (Localizar1Click) and the text of Word_Search
// (Word_SearchChange).
template <class Dialogo>
void connectSearch(Dialogo* d) {
    using platform::ui::guardedConnect;
    guardedConnect(d->B_Localiza, &QToolButton::clicked, d, [d] { d->B_LocalizaClick(); });
    guardedConnect(d->Pesquisar1, &QAction::triggered, d, [d] { d->Pesquisar1Click(); });
    guardedConnect(d->Localizar1, &QAction::triggered, d, [d] { d->Localizar1Click(); });
    guardedConnect(d->Word_Search, &QLineEdit::textChanged, d, [d] { d->Word_SearchChange(); });
}

// Shows `janela` modally. When the user confirms: `aoConfirmar` (if any) runs and the result is
// the value of column `campoResultado` (1-based) of the current row of `query`; otherwise a
// null variant. The query is closed afterwards, also when showing fails.
QVariant runLookup(QDialog& janela, platform::db::Query& query, int campoResultado,
                   const std::function<void()>& aoConfirmar = {});

// What a lookup dialog does once shown: centres it on its screen, then runs its FormShow,
// exceptions going to the application's exception handler.
void onShown(QWidget* janela, const std::function<void()>& formShow);

// The field names of an open query, in column order.
QStringList fieldNames(platform::db::Query& query);

}  // namespace module::lookup
