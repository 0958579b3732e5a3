#pragma once

#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class TfrmLancEstProdCxUnit;
class TfrmLancEstProdCxUnitEnt;

// The main window: an empty multi-document frame with the company artwork. F1 opens the
// exit window and F2 the entry window; Gavinet.Ini can make it open one of them at once
// and end the program when that window closes.
class TfrmPrinc : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmPrinc(QWidget* parent = nullptr);
    ~TfrmPrinc() override;

    void AbrirSaida();
    void AbrirEntrada();
    // Reads the default window of Gavinet.Ini and opens it.
    void JanelaPadrao();

    QString TelaPadrao() const { return m_telaPadrao; }
    TfrmLancEstProdCxUnit* frmSaida() const;
    TfrmLancEstProdCxUnitEnt* frmEntrada() const;
    QMdiArea* area() const { return m_area; }
    QAction* acaoSaida() const { return m_saida; }
    QAction* acaoEntrada() const { return m_entrada; }
    // The line at the foot that tells what F1 and F2 open; made once the window is on screen.
    QLabel* lbAtalhos() const { return m_lbAtalhos; }
    static const QString kTextoAtalhos;

    static const QString kCaminhoSaida;
    static const QString kCaminhoEntrada;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void mostrarAtalhos();
    template <typename Janela> void abrir(QPointer<Janela>& janela, const QString& caminho, const QString& modo);

    QMdiArea* m_area = nullptr;
    QAction* m_saida = nullptr;
    QAction* m_entrada = nullptr;
    QLabel* m_lbAtalhos = nullptr;
    QString m_telaPadrao;
    QPointer<TfrmLancEstProdCxUnit> m_frmSaida;
    QPointer<TfrmLancEstProdCxUnitEnt> m_frmEntrada;
    bool m_mostrada = false;
};
