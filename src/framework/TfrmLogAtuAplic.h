#pragma once

#include "HttpClient.h"
#include "LogAtualizacao.h"
#include "TfMdiChild.h"

#include <memory>

class ModeloLogVersoes;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTextBrowser;
class TWQButton;

// "Log de Alterações": the release history of a window from the maker's version-log
// service, versions newer than the running program in red, the selected release's
// description, ordering by a column title and a filter on the description. Loads at
// creation, so a failing request means no window and the error goes to the caller.
class TfrmLogAtuAplic : public TfMdiChild
{
    Q_OBJECT

public:
    static const QString kCaminhoTela;

    // Throws ErroHttp when the service cannot be reached, ESistemaError when it refuses the
    // request or its answer cannot be read.
    TfrmLogAtuAplic(QWidget* owner, const QString& programa, const QString& form);
    // The window over entries already read.
    TfrmLogAtuAplic(QWidget* owner, const QList<LogAtualizacao::Entrada>& entradas);
    ~TfrmLogAtuAplic() override;

    // How the child windows' menu opens it: the log is asked on a background worker while the
    // owner shows the suite's progress display with "Cancelar" and keeps painting; then the
    // window is made over what came. nullptr when cancelled; the service's errors are thrown.
    static TfrmLogAtuAplic* CarregarEmSegundoPlano(QWidget* dono, const QString& programa, const QString& form);

    // Makes every child window's "Log de Alterações" open this window for the product "QTX"
    // and the child's name in upper case. Called once at start.
    static void Registrar();
    // The window while it exists.
    static TfrmLogAtuAplic* frmLogAtuAplic();

    void CarregarLog(const QString& programa, const QString& form);
    void ExibirDescricao();
    HttpClient& Conexao() { return *m_conexao; }
    ModeloLogVersoes* cdsLog() const { return m_cdsLog; }

    QTableView* dbgLog = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
    QLineEdit* edDescAtu = nullptr;
    TWQButton* btFiltrar = nullptr;
    TWQButton* btFechar = nullptr;

public slots:
    void btFiltrarClick();
    void btFecharClick();
    void dbgLogTitleClick(int coluna);

private:
    void montarTela();
    void irParaPrimeira();

    std::unique_ptr<HttpClient> m_conexao;
    ModeloLogVersoes* m_cdsLog = nullptr;
};
