#pragma once

#include "DefinicaoRelatorio.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TdmFastReport;

// A simple report designer: the bands and objects of the loaded definition in a tree,
// their properties in a form, bands and texts added or removed, a preview of the
// changes, and a save back through the runner.
class TfrmProjetoRelatorio : public QDialog
{
    Q_OBJECT
public:
    TfrmProjetoRelatorio(TdmFastReport& runner, QWidget* parent = nullptr);

    relatorio::DefinicaoRelatorio& definicao() { return m_definicao; }
    bool Modificado() const { return m_modificado; }
    QTreeWidget* tvEstrutura() const { return m_arvore; }
    QLineEdit* edTexto() const { return m_edTexto; }

    // Selects the object (or band) of that name in the tree; false when absent.
    bool Selecionar(const QString& nome);
    void NovaBanda(relatorio::TipoBanda tipo);
    void NovoTexto();
    void Excluir();
    void Visualizar();
    bool Salvar();

private:
    struct Posicao
    {
        int pagina = -1, banda = -1, objeto = -1;
    };
    Posicao atual() const;
    void montarArvore();
    void mostrarPropriedades();
    void gravarPropriedades();
    relatorio::BandaRelatorio* bandaAtual();
    relatorio::ObjetoRelatorio* objetoAtual();

    TdmFastReport& m_runner;
    relatorio::DefinicaoRelatorio m_definicao;
    bool m_modificado = false;
    bool m_carregando = false;
    QTreeWidget* m_arvore = nullptr;
    QLineEdit* m_edTexto = nullptr;
    QLineEdit* m_edFormato = nullptr;
    QDoubleSpinBox *m_sbX = nullptr, *m_sbY = nullptr, *m_sbLargura = nullptr, *m_sbAltura = nullptr, *m_sbFonte = nullptr;
    QCheckBox* m_cbNegrito = nullptr;
    QComboBox* m_cbAlinhamento = nullptr;
    QDoubleSpinBox* m_sbAlturaBanda = nullptr;
    QLineEdit* m_edDataset = nullptr;
    QLineEdit* m_edCondicao = nullptr;
    QCheckBox* m_cbManterJunto = nullptr;
    QCheckBox* m_cbNovaPagina = nullptr;
};
