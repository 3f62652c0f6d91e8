#pragma once
// TF_Preview: the report preview window. A maximised modal window around the report viewer,
// with a tool bar (close, print, page navigation with a page-number box, zoom list), a status
// line and a context menu whose shortcuts work anywhere in the window (Ctrl+P print, Ctrl+G
// page-number box, Ctrl+Z zoom list, Esc close).
//
//   TF_Preview preview(this);            // the caller owns the window
//   report.setDevice(Device::Screen);    // data open, header texts set
//   preview.Execute(report);             // modal; returns when the window closes
//
// The pages are generated into the viewer the first time the page-number box gets the focus
// after the window was shown, which happens as soon as the window becomes active. The report
// is not owned; it must outlive Execute. Exceptions of the handlers (report generation,
// printing) go to the application's exception handler and the window stays open.
//
// UI thread only.

#include <QDialog>
#include <Qt>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class TNumEdit;

namespace platform::report {
class Report;
class ReportViewer;
class ThumbnailStrip;
}  // namespace platform::report

class TF_Preview : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Preview(QWidget* owner = nullptr);

    // Attaches `report` to the viewer and shows the window modally through the UI services;
    // returns when the window closes. A page count still running then is stopped.
    void Execute(platform::report::Report& report);

    // The report's pages have been generated into the viewer for the current showing.
    bool Executed = false;

    // Components (objectName as the member name).
    QFrame* ToolBar1 = nullptr;
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QFrame* ToolButton7 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    platform::report::ReportViewer* ppViewer1 = nullptr;
    // The page thumbnails left of the page; shown for reports that ask for them.
    platform::report::ThumbnailStrip* Miniaturas = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* L_Status = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Sair1 = nullptr;

    // Clears Executed and selects the first zoom entry without applying it.
    void FormShow(QObject* sender);
    void B_SairClick(QObject* sender);
    void B_ImprimeClick(QObject* sender);
    // First, previous, next and last page.
    void SpeedButton3Click(QObject* sender);
    void SpeedButton4Click(QObject* sender);
    void SpeedButton5Click(QObject* sender);
    void SpeedButton6Click(QObject* sender);
    // Generates the pages once per showing.
    void NumEdit1Enter(QObject* sender);
    // Goes to the page typed in the box.
    void NumEdit1Exit(QObject* sender);
    // The keys of the page-number box: Enter goes to the typed page; Page Up/Down, Home/End
    // (with Ctrl alone: first/last page) and the arrows move through the pages and scroll the
    // viewer. The box still gets every key.
    void NumEdit1KeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    void ppViewer1PageChange(QObject* sender);
    void ppViewer1StatusChange(QObject* sender);
    // The zoom list follows the viewer's zoom, Ctrl with the wheel included: the entry that
    // means the zoom in effect (the one selected when it already does), or else the percentage
    // as the list's text with no entry selected.
    void ppViewer1ZoomChange(QObject* sender);
    void AdrockComboBox1Change(QObject* sender);
    void Imprime1Click(QObject* sender);
    void Irparapgina1Click(QObject* sender);
    void Zoom1Click(QObject* sender);
    void Sair1Click(QObject* sender);

    // Closes the window. The focus leaves its control first, so that the next showing starts
    // with a new entry into the page-number box.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildToolBar();
    void buildMenu();
    bool isMenuShortcut(const QKeyEvent& event) const;

    bool closing_ = false;
};
