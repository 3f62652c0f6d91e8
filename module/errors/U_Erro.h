#pragma once
// TF_Erro: the module's error dialog and its handler for exceptions that escape the event
// handlers of module windows. The handler never shows an exception's own text: the database
// function draxo.pkg_erro.mensagem_erro turns it into the message the user reads, and the raw
// text stays available to the support staff through the memo's context menu ("Copiar
// informações técnicas"). Errors of the online accounting (texts holding "CTB_ONLINE") are
// not shown at all: their recorded inconsistencies are listed instead, then cleared.
//
//   F_Erro = app.create<TF_Erro>();                    // once, at module start
//   app.setExceptionHook([](QObject* s, const std::exception& e) { F_Erro->Translate(s, e); });
//
// A borderless dialog, 479 x 208 pixels, reused for every error. Enter closes it (also "&OK"
// and the menu's "Fechar"); Esc does not. All statements run on the alias "Data_Base". UI
// thread only.

#include <QDialog>
#include <QString>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

class TF_Erro : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The text of the last exception shown, exactly as raised.
    QString sMensagemTecnica;

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    // The application's exception handler; returns once the user has closed what it showed.
    // Database failures of the translation are shown, not thrown; failures of the accounting
    // statements and of the inconsistency window propagate (after the inconsistencies were
    // cleared).
    void Translate(QObject* sender, const std::exception& e);

    // Closes the dialog with the result OK.
    void SpeedButton1Click(QObject* sender);
    // Puts InformacoesTecnicas(memo text, sMensagemTecnica) on the clipboard.
    void Copiarinformaestcnicas1Click(QObject* sender);

    // The memo's lines, each followed by CR LF; empty when the memo is empty.
    QString memoText() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void mostraMensagem(const QString& mensagem);
    void processaInconsistencias();
};

namespace module {

// The clipboard text of the technical information: the lines "****** Mensagem Exibida ******",
// `exibida` (the memo text, which already ends with a line break), an empty line,
// "****** Mensagem Técnica ******" and `tecnica`, each followed by CR LF.
QString InformacoesTecnicas(const QString& exibida, const QString& tecnica);

// The user message for an exception text, from draxo.pkg_erro.mensagem_erro (empty for NULL).
QString TraduzMensagem(const QString& mensagemTecnica);

}  // namespace module
