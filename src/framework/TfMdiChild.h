#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QMdiArea;
#include <QMdiSubWindow>
class QMenu;
class QAction;
class QToolButton;
class QKeyEvent;
class TfrmFormJanelaMinimizada;

// Base of every window the main window hosts: the screen path given at creation, Enter as
// a move to the next field, the common menu behind a button in the title area, branch
// fields, registration as the active window, and minimising to a tile at the left edge of
// the main window.
class TfMdiChild : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString CaminhoTela READ CaminhoTela WRITE setCaminhoTela)
    Q_PROPERTY(QString FormularioReport READ FormularioReport WRITE setFormularioReport)

public:
    // Control tag that keeps the focus where it is on Enter.
    static constexpr int kTagMantemFoco = 88889;
    // Tag of the minimised-window tiles.
    static constexpr int kTagMinimizada = 99;

    TfMdiChild(QWidget* owner, const QString& caminhoTela);
    ~TfMdiChild() override;

    QString CaminhoTela() const { return m_caminhoTela; }
    void setCaminhoTela(const QString& caminho) { m_caminhoTela = caminho; }
    QString FormularioReport() const { return m_formularioReport; }
    void setFormularioReport(const QString& nome) { m_formularioReport = nome; }
    bool Modal() const { return m_modal; }

    // Shows the window modally, without a minimise button; returns the dialog result.
    virtual int ShowModal();
    // Hosts the window in the main window's multi-document area, where it minimises to a tile.
    void MostrarComoFilha();
    QMdiSubWindow* subJanela() const { return qobject_cast<QMdiSubWindow*>(m_subJanela.data()); }

    bool FilialPreenchida();
    void AplicarFiliaisAutorizadas();
    // Stacks the tiles of the main window's area from the top left corner.
    static void OrganizarMinimizadas();
    static QMdiArea* areaPrincipal();

    QMenu* pmMenu() const { return m_pmMenu; }
    QToolButton* cpbLogSis() const { return m_cpbLogSis; }
    // Shows or hides the support user's entries; the button does this before popping the menu up.
    void AtualizarMenu();

    // Framework windows opened from the common menu register how they are created; an
    // entry whose window is not registered does nothing.
    using FabricaJanela = std::function<QDialog*(TfMdiChild* dono)>;
    static void RegistrarJanela(const QString& nome, FabricaJanela fabrica);

    // Minimising and restoring through a tile (also called by the tile and by tests).
    void Minimizar();
    void Restaurar(TfrmFormJanelaMinimizada* tile);

public slots:
    void cpbLogSisClick();
    virtual void Log1Click();
    virtual void mmParametroClick();
    virtual void mmCriarRedmineClick();
    virtual void GerenciadordeRelatrios1Click();
    virtual void Criar1Click();
    virtual void Consultar1Click();

protected:
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    // Keys reach the window before its controls; true means the key was consumed.
    virtual bool FormKeyPress(QKeyEvent* event);
    virtual void FormDestroy() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void criarMenu();
    void abrirJanela(const QString& nome);
    bool ehMinhaTecla(QObject* watched) const;

    QString m_caminhoTela;
    QString m_formularioReport;
    bool m_modal = false;
    bool m_ocultando = false;
    bool m_minimizacaoPendente = false;
    QPointer<TfrmFormJanelaMinimizada> m_tile;
    QMenu* m_pmMenu = nullptr;
    QToolButton* m_cpbLogSis = nullptr;
    QAction* m_log1 = nullptr;
    QAction* m_mmParametro = nullptr;
    QAction* m_mmCriarRedmine = nullptr;
    QAction* m_gerenciador = nullptr;
    QAction* m_mmTicket = nullptr;
    // Held as a plain widget: it is compared while it is being destroyed, when it is no
    // longer a sub-window.
    QPointer<QWidget> m_subJanela;
};
