/*
 * Builds the shared parts of search dialogs and carries the user's choices between the controls
 * and the query. The make functions create named widgets and menus, and MenuShortcuts turns key
 * presses into menu commands by walking up from the focused control. SearchPanel::condition()
 * turns the panel's state into a WHERE line, while sortByTitle() rewrites the sort clause and
 * reopens the query. runLookup() shows the dialog, reads the chosen field and closes the query.
 * Setup order matters: controls first, then the shortcut routing, and SelectionOnShow last,
 * because Qt runs the most recently installed event filter first.
 */
#include "module/lookup/LookupCommon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>

#include "module/forms/C_Global_Form5.h"
#include "module/forms/ModuleWindows.h"
#include "platform/grid/query_table_model.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/wait_cursor.h"

namespace module::lookup {

// ---- statement text ------------------------------------------------------------------------

void sortByTitle(platform::grid::DataGridView& grid, int column) {
    platform::ui::WaitCursor wait;
    platform::grid::QueryTableModel* model = grid.queryModel();
    if (!model) return;
    const int field = model->fieldOfColumn(column);
    if (field < 0) return;
    platform::db::Query& query = model->query();
    // The sort names the field, not the column's position, because the two can differ in the grid.
    // withOrder() throws std::logic_error before setSql() when the marker is missing, so the old
    // statement stays.
    query.setSql(withOrder(query.sql(), query.field(field).fieldName()));
    query.open();
}

// ---- keys of the context menus -------------------------------------------------------------

MenuShortcuts::MenuShortcuts(QWidget* janela) : QObject(janela), janela_(janela) {}

void MenuShortcuts::attach(QWidget* controle, QMenu* menu) {
    // The hash holds one menu per control: attaching a second one to the same control replaces the
    // entry that trigger() looks up.
    menus_.insert(controle, menu);
    controle->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(controle, &QWidget::customContextMenuRequested, menu,
            [controle, menu](const QPoint& pos) { menu->popup(controle->mapToGlobal(pos)); });
    // The shortcuts run only through trigger(): Qt's own shortcut handling would see two
    // commands on Enter and run neither.
    for (QAction* action : menu->actions()) action->setShortcutContext(Qt::WidgetShortcut);
}

// A Qt event filter sees only the events of the object it is installed on, so every descendant
// needs its own. A control added after this call runs no menu command while it has the focus,
// until install() is called again.
void MenuShortcuts::install() {
    janela_->installEventFilter(this);
    for (QWidget* child : janela_->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool MenuShortcuts::trigger(QWidget* foco, QKeyCombination tecla) const {
    Qt::Key key = tecla.key();
    // The keypad's Enter arrives as Key_Enter with KeypadModifier. Folding both away lets it match
    // the Return that makeCommand() registers.
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    const QKeySequence sequence(
        QKeyCombination(tecla.keyboardModifiers() & ~Qt::KeypadModifier, key));
    for (const QWidget* w = foco; w; w = w->parentWidget()) {
        // A menu without an enabled match does not end the search. The walk goes on to the parent,
        // so a key pressed in an inner control can still reach a menu attached further out.
        if (QMenu* menu = menus_.value(w)) {
            for (QAction* action : menu->actions()) {
                if (action->isEnabled() && action->shortcuts().contains(sequence)) {
                    action->trigger();
                    return true;
                }
            }
        }
        // The window's own menu is tried before the walk stops; widgets beyond the window take no
        // part.
        if (w == janela_) break;
    }
    return false;
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    QWidget* foco = janela_->focusWidget();
    // With no focused child the window stands in as the starting point, so a menu attached to the
    // window itself still gets its keys.
    if (!foco || !janela_->isAncestorOf(foco)) foco = janela_;
    // A key the focused control ignores travels on to its parents; it counts once, at the focus.
    if (watched != foco) return false;
    // Returning true swallows the key. Otherwise Esc, for example, would run its command and then
    // also reach QDialog's own handling, which rejects the dialog.
    return trigger(foco, static_cast<QKeyEvent*>(event)->keyCombination());
}

// ---- selection of the search text at showing --------------------------------------------

SelectionOnShow::SelectionOnShow(QWidget* janela, QLineEdit* caixa)
    : QObject(janela), janela_(janela), caixa_(caixa) {
    // Installed last, so it sees the box's keys before the menus' shortcuts take them.
    janela_->installEventFilter(this);
    caixa_->installEventFilter(this);
}

void SelectionOnShow::selectAll() {
    caixa_->selectAll();
    armada_ = true;
}

// Every path returns false: the filter only observes, and the box and the window still handle each
// event themselves.
bool SelectionOnShow::eventFilter(QObject* watched, QEvent* event) {
    if (!armada_) return false;
    const QEvent::Type tipo = event->type();
    if (watched == caixa_) {
        switch (tipo) {
            case QEvent::FocusIn:
                caixa_->selectAll();
                break;
            case QEvent::FocusOut: {
                // Losing the focus to another window or to a popup is temporary, so the selection
                // stays armed for the box's return.
                const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
                if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                    armada_ = false;
                break;
            }
            // Qt sends ShortcutOverride ahead of KeyPress, so a key that ends up running a
            // shortcut disarms as well. InputMethod covers composed text, which can arrive without
            // a key press.
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::InputMethod:
                armada_ = false;
                break;
            default:
                break;
        }
    } else if (watched == janela_) {
        if (tipo == QEvent::WindowActivate && caixa_->hasFocus()) caixa_->selectAll();
        // Showing the window again needs a new selectAll() to arm the filter.
        if (tipo == QEvent::Hide) armada_ = false;
    }
    return false;
}

// ---- layout --------------------------------------------------------------------------------

QFrame* makeTopBar(QWidget* janela) {
    // The look of the window bases' tool bar: white, the buttons in a row, the sunken rule under.
    auto* barra = new QFrame(janela);
    barra->setObjectName("pnlBarra");
    barra->setFrameShape(QFrame::NoFrame);
    barra->setFixedHeight(toolbar::kStripHeight);
    toolbar::paintWhite(*barra);
    auto* coluna = new QVBoxLayout(barra);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    auto* linha = new QWidget(barra);
    // addToBar() looks the button row up by this name among the bar's direct children; if the two
    // names differ, it throws.
    linha->setObjectName("pnlBotoes");
    toolbar::paintWhite(*linha);
    auto* layout = new QHBoxLayout(linha);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    // This stretch must remain the last item of the row: it keeps the buttons together at the
    // start, and addToBar() inserts in front of it.
    layout->addStretch();
    coluna->addWidget(linha, 1);
    coluna->addWidget(toolbar::makeBevel(barra));
    return barra;
}

void addToBar(QWidget* barra, QWidget* controle) {
    auto* linha = barra->findChild<QWidget*>("pnlBotoes", Qt::FindDirectChildrenOnly);
    auto* layout = linha ? qobject_cast<QHBoxLayout*>(linha->layout()) : nullptr;
    if (!layout) throw std::logic_error("addToBar: not a lookup tool bar");
    // On a new bar count() is 1, the stretch alone, so the first control goes to index 0 and the
    // next to index 1. Inserting also makes the control a child of the row, whatever parent it was
    // created with.
    layout->insertWidget(layout->count() - 1, controle);
}

QToolButton* makeToolBarButton(QWidget* barra, const QString& nome, const QString& texto) {
    QToolButton* botao = toolbar::makeButton(barra, nome, texto, QString());
    addToBar(barra, botao);
    return botao;
}

QAction* makeCommand(QMenu* menu, const QString& nome, const QString& texto,
                     const QString& atalho) {
    QAction* action = menu->addAction(texto);
    action->setObjectName(nome);
    // Read as a key sequence, "Enter" would mean the keypad key alone. MenuShortcuts::trigger()
    // looks for Return, so that entry is the one that makes the command match.
    if (atalho == QLatin1String("Enter")) {
        // Both Enter keys run the command; the menu names the first, as "Enter".
        action->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    } else if (!atalho.isEmpty()) {
        action->setShortcut(QKeySequence(atalho));
    }
    return action;
}

// Upper is the fallback, also when no button is checked. The pointers must have been set by
// makeCaseRadios(), since they start out null.
LetterCase CaseRadios::letterCase() const {
    if (RadioMinuscula->isChecked()) return LetterCase::Lower;
    if (RadioIdentico->isChecked()) return LetterCase::AsTyped;
    return LetterCase::Upper;
}

// The three buttons share one parent, which makes Qt treat them as exclusive: checking one
// unchecks the others.
CaseRadios makeCaseRadios(QWidget* painel) {
    CaseRadios r;
    r.RadioMaiuscula = new QRadioButton(QString::fromUtf8("&Maiúsculas"), painel);
    r.RadioMaiuscula->setObjectName("RadioMaiuscula");
    r.RadioMaiuscula->setChecked(true);
    r.RadioMinuscula = new QRadioButton(QString::fromUtf8("Mi&núsculas"), painel);
    r.RadioMinuscula->setObjectName("RadioMinuscula");
    r.RadioIdentico = new QRadioButton(QString::fromUtf8("&Idêntico"), painel);
    r.RadioIdentico->setObjectName("RadioIdentico");
    return r;
}

// With column Nome, operator Iniciado, text "ab" and the first radio button checked, this gives
// WHERE Upper("Nome") LIKE 'AB%'.
QString SearchPanel::condition() const {
    return conditionLine(caseRadios.letterCase(), ComboBox1->currentText(),
                         ComboBox2->currentText(), Word_Search->text());
}

SearchPanel makeSearchPanel(QWidget* janela, const QStringList& operadores) {
    SearchPanel p;
    p.Panel1 = new QFrame(janela);
    p.Panel1->setObjectName("Panel1");
    // The column list starts empty; it must be filled with field names, such as those from
    // fieldNames(), before condition() can name a column.
    p.ComboBox1 = new QComboBox(p.Panel1);
    p.ComboBox1->setObjectName("ComboBox1");
    p.ComboBox1->setMinimumWidth(140);
    p.ComboBox2 = new QComboBox(p.Panel1);
    p.ComboBox2->setObjectName("ComboBox2");
    p.ComboBox2->addItems(operadores);
    p.Word_Search = new QLineEdit(p.Panel1);
    p.Word_Search->setObjectName("Word_Search");
    // The panel has no captions; the names say what each field holds.
    p.ComboBox1->setAccessibleName("Coluna");
    p.ComboBox2->setAccessibleName("Operador");
    p.Word_Search->setAccessibleName("Texto a pesquisar");
    p.caseRadios = makeCaseRadios(p.Panel1);
    auto* grade = new QGridLayout(p.Panel1);
    grade->setContentsMargins(6, 4, 6, 4);
    grade->addWidget(p.ComboBox1, 0, 0);
    grade->addWidget(p.ComboBox2, 0, 1);
    grade->addWidget(p.Word_Search, 1, 0, 1, 2);
    grade->addWidget(p.caseRadios.RadioMaiuscula, 0, 2);
    grade->addWidget(p.caseRadios.RadioMinuscula, 1, 2);
    grade->addWidget(p.caseRadios.RadioIdentico, 0, 3);
    // Spare width goes two to one to the column and operator lists. The radio button columns have
    // no stretch, and the search box spans both lists.
    grade->setColumnStretch(0, 2);
    grade->setColumnStretch(1, 1);
    return p;
}

// The combo boxes share a type, as do the radio buttons, so swapping two of them here would still
// compile and bind the wrong controls.
std::tuple<QFrame*, QComboBox*, QComboBox*, QLineEdit*, QRadioButton*, QRadioButton*, QRadioButton*>
SearchPanel::components() const {
    return {Panel1,
            ComboBox1,
            ComboBox2,
            Word_Search,
            caseRadios.RadioMaiuscula,
            caseRadios.RadioMinuscula,
            caseRadios.RadioIdentico};
}

QToolButton* makePanelButton(QWidget* painel, const QString& nome, const QString& texto,
                             const QString& dica) {
    auto* botao = new QToolButton(painel);
    botao->setObjectName(nome);
    if (!dica.isEmpty()) botao->setToolTip(dica);
    botao->setText(texto);
    botao->setAutoRaise(true);
    // Without focus on click, the search box keeps the focus: key routing still starts there, and
    // SelectionOnShow sees no focus change.
    botao->setFocusPolicy(Qt::NoFocus);
    return botao;
}

OkCancelBar makeOkCancelBar(QWidget* janela) {
    OkCancelBar b;
    b.pnlBarra = makeTopBar(janela);
    b.B_OK = makeToolBarButton(b.pnlBarra, "B_OK", "&OK");
    b.B_Cancela = makeToolBarButton(b.pnlBarra, "B_Cancela", "&Cancela");
    return b;
}

platform::grid::DataGridView* makeGrid(QWidget* janela, const QString& nome,
                                       platform::grid::QueryTableModel* modelo) {
    auto* grade = new platform::grid::DataGridView(janela);
    grade->setObjectName(nome);
    grade->setQueryModel(modelo);
    return grade;
}

// Enter is bound in both menus on purpose. Once each is attached to its own control, the walk in
// MenuShortcuts::trigger() picks the one nearest to the focus.
LookupMenus makeMenus(QWidget* janela, const QString& textoPesquisar, const QString& nomeLocalizar,
                      const QString& textoLocalizar) {
    LookupMenus m;
    m.PopupMenu1 = new QMenu(janela);
    m.PopupMenu1->setObjectName("PopupMenu1");
    m.Pesquisar1 = makeCommand(m.PopupMenu1, "Pesquisar1", textoPesquisar, "F3");
    m.PopupMenu1->addSeparator();
    m.OK1 = makeCommand(m.PopupMenu1, "OK1", "OK", "Enter");
    m.Cancela1 = makeCommand(m.PopupMenu1, "Cancela1", "Cancela", "Esc");
    m.PopupMenu2 = new QMenu(janela);
    m.PopupMenu2->setObjectName("PopupMenu2");
    m.Localizar = makeCommand(m.PopupMenu2, nomeLocalizar, textoLocalizar, "Enter");
    return m;
}

QVBoxLayout* stackLayout(QWidget* janela, QWidget* barra, QWidget* painel, QWidget* grade) {
    auto* layout = new QVBoxLayout(janela);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barra);
    layout->addWidget(painel);
    layout->addWidget(grade, 1);
    return layout;
}

MenuShortcuts* makeMenuShortcuts(QWidget* janela,
                                 std::initializer_list<std::pair<QWidget*, QMenu*>> menus) {
    auto* atalhos = new MenuShortcuts(janela);
    for (const auto& [controle, menu] : menus) atalhos->attach(controle, menu);
    // Runs after the controls exist, since install() covers only those present. The returned
    // object is a child of the window, which deletes it.
    atalhos->install();
    return atalhos;
}

// A routed Enter or Esc triggers the menu action, so keyboard, menu and tool bar all end in the
// same two handlers.
void connectOkCancel(QWidget* janela, QToolButton* B_OK, QToolButton* B_Cancela, QAction* OK1,
                     QAction* Cancela1, const std::function<void()>& confirma,
                     const std::function<void()>& cancela) {
    using platform::ui::guardedConnect;
    guardedConnect(B_OK, &QToolButton::clicked, janela, confirma);
    guardedConnect(B_Cancela, &QToolButton::clicked, janela, cancela);
    guardedConnect(OK1, &QAction::triggered, janela, confirma);
    guardedConnect(Cancela1, &QAction::triggered, janela, cancela);
}

QVariant runLookup(QDialog& janela, platform::db::Query& query, int campoResultado,
                   const std::function<void()>& aoConfirmar) {
    QVariant result;
    try {
        if (platform::ui::services().runModal(janela) == QDialog::Accepted) {
            // The field number counts from 1, the query's fields from 0: 1 reads field(0). The
            // value is stored before the callback runs and before the query closes, so neither can
            // change the result.
            result = query.field(campoResultado - 1).value();
            if (aoConfirmar) aoConfirmar();
        }
    } catch (...) {
        // An exception from the dialog or from the callback also closes the query, then goes on to
        // the caller without a result.
        query.close();
        throw;
    }
    query.close();
    return result;
}

void onShown(QWidget* janela, const std::function<void()>& formShow) {
    module::centreOnScreen(janela);
    platform::ui::runGuarded(janela, formShow);
}

// Position i in the list matches field(i), so the matching campoResultado for runLookup() is i +
// 1. The names are unquoted; conditionLine() and withOrder() add the quotes.
QStringList fieldNames(platform::db::Query& query) {
    QStringList nomes;
    for (int i = 0; i < query.fieldCount(); ++i) nomes << query.field(i).fieldName();
    return nomes;
}

}  // namespace module::lookup
