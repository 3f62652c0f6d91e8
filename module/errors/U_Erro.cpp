/*
 * Shows the user a readable message for an exception and keeps the raw text for support. Translate
 * is the entry point: it looks for the accounting marker in the text and either lists the recorded
 * inconsistencies in their own window or has the database translate the text and runs this dialog
 * modally. The dialog object is reused, so each display replaces sMensagemTecnica and the memo's
 * content. Texts pass through linhas on their way into the memo and out of it, which keeps line
 * breaks uniform for display and clipboard.
 */
#include "module/errors/U_Erro.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

#include "module/data/DataBaseAlias.h"
#include "module/errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "module/forms/ModuleWindows.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"

using platform::ui::guardedConnect;

namespace {

const QColor kNavy(0, 0, 128);
constexpr int kWidth = 479;
constexpr int kHeight = 208;

const char* const kMarcaContabilizacao = "CTB_ONLINE";

// The blocks are sent as single lines: their parts are joined without separators.
const QString kGravaInconsistencia = QStringLiteral(
    "BEGIN"
    "  DRAXO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
    "END;");
// With the parts joined directly, the leading blanks inside the literals are what separate the
// words: without them "BEGIN" would run into "DRAXO_FIS". The procedure call and the delete travel
// as one block, in one round of execution.
const QString kZeraInconsistencia = QStringLiteral(
    "BEGIN"
    "  DRAXO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
    "  DELETE DRAXO_FIS.INCONSISTENCIA_CONTABILIZACAO;"
    "END;");

// Runs one PL/SQL block on the module's alias. Nothing is caught here, so a database error reaches
// the caller.
void executaBloco(const QString& bloco) {
    platform::db::Query query(module::kDataBaseAlias);
    query.setSql({bloco});
    query.execSql();
}

// The dialog's background: a navy band on the left, white behind the text.
QPixmap background() {
    QPixmap picture(kWidth, kHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QLinearGradient band(0, 0, 0, kHeight);
    band.setColorAt(0, kNavy);
    band.setColorAt(1, QColor(40, 60, 150));
    // The band ends at x = 150, left of the icon (164) and the memo (159), so both lie on the
    // white part.
    painter.fillRect(0, 0, 150, kHeight, band);
    painter.setPen(QPen(kNavy, 1));
    // A one-pixel outline extends one pixel beyond the given width and height; the subtraction
    // keeps the right and bottom edges inside the picture.
    painter.drawRect(0, 0, kWidth - 1, kHeight - 1);
    return picture;
}

// The message lines of a text: breaks of any kind separate lines; a final break ends the
// last line instead of starting an empty one.
QStringList linhas(const QString& texto) {
    // Splitting an empty text would yield one empty line, so the empty case is answered separately
    // with no lines.
    if (texto.isEmpty()) return {};
    QString normal = texto;
    // CR LF has to be replaced before the single CR, otherwise one break would turn into two. For
    // example "a\r\nb\r" becomes "a\nb\n", splits into "a", "b" and an empty part, and the last
    // part is dropped, leaving two lines.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList result = normal.split(u'\n');
    if (normal.endsWith(u'\n')) result.removeLast();
    return result;
}

}  // namespace

namespace module {

QString InformacoesTecnicas(const QString& exibida, const QString& tecnica) {
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), exibida, QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), tecnica};
    QString text;
    // Every entry gets its own break, even one that already ends with a break. A displayed text
    // "X\r\n" is therefore followed by two blank lines: one from its second break and one from the
    // empty entry.
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return text;
}

QString TraduzMensagem(const QString& mensagemTecnica) {
    platform::db::Query query(module::kDataBaseAlias);
    query.setSql({QStringLiteral("select draxo.pkg_erro.mensagem_erro(:1) mensagem from dual")});
    // The parameter's name is the digit used as placeholder in the statement. Binding keeps quotes
    // in the exception text from affecting the SQL.
    query.paramByName(QStringLiteral("1")).setAsString(mensagemTecnica);
    query.open();
    // A select from dual without a condition returns exactly one row, so the field is read without
    // testing for the end of the data.
    return query.fieldByName(QStringLiteral("mensagem")).asString();
}

}  // namespace module

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(kWidth, kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The background covers the whole dialog. It is created first because later siblings are
    // stacked above earlier ones; created last, it would hide the other controls.
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image1->setPixmap(background());

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, kNavy);
    memoPalette.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPalette);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);  // the memo is the only control with the focus
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette buttonPalette = SpeedButton1->palette();
    buttonPalette.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(buttonPalette);
    guardedConnect(SpeedButton1, &QToolButton::clicked, this,
                   [this] { SpeedButton1Click(SpeedButton1); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    guardedConnect(Copiarinformaestcnicas1, &QAction::triggered, this,
                   [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // The menu names the first shortcut: "Enter", as the key is labelled.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    // Enter is the menu's shortcut: it works while the memo has the focus.
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    // A shortcut with widget context reacts for the widgets that hold the action. Membership in
    // the menu alone would not make Enter work in the memo, so the action is added there as well.
    Memo1->addAction(Fechar1);
    guardedConnect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(Fechar1); });
    // The custom policy replaces the memo's built-in edit menu with the signal that opens
    // PopupMenu1 at the clicked point.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });

    mostraMensagem(QString());
    Memo1->setFocus();
}

void TF_Erro::Translate(QObject*, const std::exception& e) {
    const QString mensagem = QString::fromUtf8(e.what());
    // The accounting case is decided before anything is stored, so sMensagemTecnica and the memo
    // keep the content of the previous error.
    if (mensagem.contains(QLatin1String(kMarcaContabilizacao), Qt::CaseSensitive)) {
        processaInconsistencias();
        return;
    }
    // Stored ahead of the translation, so that the technical text is available for copying even
    // when the translation fails.
    sMensagemTecnica = mensagem;
    QString exibida;
    try {
        exibida = module::TraduzMensagem(mensagem);
    } catch (const std::exception&) {
        // The database could not translate (unreachable, or the function itself failed): the
        // user reads the raw text, in the same dialog, rather than a second error box about
        // the translation.
        exibida = mensagem;
    }
    mostraMensagem(exibida);
    // The dialog is reused, so the focus is put back on the memo before each display; the Enter
    // shortcut depends on it.
    Memo1->setFocus();
    platform::ui::services().runModal(*this);
}

void TF_Erro::processaInconsistencias() {
    // This runs outside the try block: if recording fails, the exception leaves at once, with no
    // window created and nothing cleared.
    executaBloco(kGravaInconsistencia);
    platform::ui::Application* app = platform::ui::Application::instance();
    TF_ProcessarContabilizacaoInconsistencia* janela = nullptr;
    // Releases the window and forgets the pointer. Both the normal and the failing path call it
    // before the clearing block, so the listing is gone by the time its rows are deleted.
    auto libera = [&] {
        module::releaseWindow(janela, app);
        janela = nullptr;
    };
    try {
        janela = app ? app->create<TF_ProcessarContabilizacaoInconsistencia>()
                     : new TF_ProcessarContabilizacaoInconsistencia();
        // The window's constructor has already opened the query. Closing and opening it reads the
        // rows again, so the test for emptiness uses the current state of the table.
        janela->Q_Inconsistencia.close();
        janela->Q_Inconsistencia.open();
        if (!janela->Q_Inconsistencia.isEmpty()) platform::ui::services().runModal(*janela);
    } catch (...) {
        // The inconsistencies are cleared whatever happened to the listing.
        libera();
        executaBloco(kZeraInconsistencia);
        throw;
    }
    libera();
    executaBloco(kZeraInconsistencia);
}

// The common end for the OK button, the menu entry "Fechar" and the Enter shortcut.
void TF_Erro::SpeedButton1Click(QObject*) { platform::ui::closeModal(*this, QDialog::Accepted); }

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    // The displayed part is taken from the memo, so after a failed translation both parts of the
    // copied text hold the raw message.
    platform::ui::services().setClipboardText(
        module::InformacoesTecnicas(memoText(), sMensagemTecnica));
}

QString TF_Erro::memoText() const {
    QString text;
    // The memo separates its lines with LF; the clipboard text needs CR LF. "a\nb" becomes
    // "a\r\nb\r\n".
    for (const QString& line : linhas(Memo1->toPlainText())) text += line + QStringLiteral("\r\n");
    return text;
}

void TF_Erro::keyPressEvent(QKeyEvent* event) {
    // Esc must not close the dialog: only OK, "Fechar" and Enter do.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event without passing it on matters, because QDialog's own handling of Esc
        // would reject and close the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Erro::mostraMensagem(const QString& mensagem) {
    // The text is normalized first, so a message ending in a line break does not leave an empty
    // last line: "A\r\nB\r\n" is shown as two lines.
    Memo1->setPlainText(linhas(mensagem).join(u'\n'));
}
