#pragma once

#include "LancamentoCaixaUnitaria.h"
#include "framework/TfMdiChild.h"

#include <optional>

class ListaBipagens;
class QLabel;
class QLineEdit;
class QTableView;

// The exit scanning window: the operator scans a unit box and its exit is posted.
class TfrmLancEstProdCxUnit : public TfMdiChild
{
    Q_OBJECT
public:
    TfrmLancEstProdCxUnit(QWidget* owner, const QString& caminhoTela);
    ~TfrmLancEstProdCxUnit() override;

    // True when the parameters failed to load: the window closed itself and the opener
    // discards it, so the next opening creates it again.
    bool CriacaoFalhou() const { return m_criacaoFalhou; }

    LancamentoCaixaUnitaria& lancamento() { return *m_lancamento; }
    int TotalPares() const { return m_totalPares; }
    // The last scans since the window was created, newest first.
    ListaBipagens& bipagens() { return *m_bipagens; }

    void LancarBipagem();
    void MostrarErro(const QString& texto);
    void MostrarSucesso(const QString& texto);

    QLineEdit* edCodBar = nullptr;
    QLineEdit* edProd = nullptr;
    QLineEdit* edPadron = nullptr;
    QLineEdit* edMarca = nullptr;
    QLineEdit* edTam = nullptr;
    QLineEdit* ceTotVol = nullptr;
    QLabel* lbMens = nullptr;
    QLabel* lbTitulo = nullptr;
    QTableView* dbgBipagens = nullptr;

protected:
    TfrmLancEstProdCxUnit(QWidget* owner, const QString& caminhoTela, SentidoLancamento sentido);
    bool FormKeyPress(QKeyEvent* event) override;

private:
    void montarTela();
    void criar();
    void LancarRetidas(const QStringList& codigos, const QString& restante);
    void mostrarCaixa(const CaixaUnitaria& caixa);
    void limparCaixa();
    void mostrarMensagem(const QString& texto, const QColor& cor);
    void atualizarTotal();

    SentidoLancamento m_sentido;
    LancamentoCaixaUnitaria* m_lancamento = nullptr;
    ListaBipagens* m_bipagens = nullptr;
    std::optional<CaixaUnitaria> m_caixaDaBipagem; // the box found by the scan under way
    int m_totalPares = 0;
    bool m_criacaoFalhou = false;
};
