#pragma once

#include "DefinicaoRelatorio.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TdmFastReport;

// The report designer: pages, bands and objects of the loaded definition in a tree, the
// properties of the one selected in a form (each field changes only its own property),
// the definition's datasets and variables in tables, a preview of the report being edited
// and a save back through the runner.
class TfrmProjetoRelatorio : public QDialog
{
    Q_OBJECT
public:
    enum class AoFechar { Salvar, Descartar, Voltar };
    // Asked when the designer closes with changes; tests replace it.
    using PerguntaFechar = std::function<AoFechar(QWidget* pai)>;
    static PerguntaFechar& perguntarAoFechar();
    // The picture file a Picture object takes; empty when the user gives up. Tests replace it.
    using EscolhaImagem = std::function<QString(QWidget* pai)>;
    static EscolhaImagem& escolherImagem();

    TfrmProjetoRelatorio(TdmFastReport& runner, QWidget* parent = nullptr);

    relatorio::DefinicaoRelatorio& definicao() { return m_definicao; }
    bool Modificado() const { return m_modificado; }
    QTreeWidget* tvEstrutura() const { return m_arvore; }
    QLineEdit* edTexto() const { return m_edTexto; }

    // Selects the page, band or object of that name in the tree; false when absent.
    bool Selecionar(const QString& nome);
    void NovaPagina();
    void NovaBanda(relatorio::TipoBanda tipo);
    void NovoObjeto(relatorio::TipoObjeto tipo);
    void NovoTexto() { NovoObjeto(relatorio::TipoObjeto::Texto); }
    void Excluir();
    // Loads the chosen picture file into the selected Picture object.
    void CarregarImagem();
    void Visualizar();
    // False when nothing was stored: cancelled, or refused with the reason shown.
    bool Salvar();

    void reject() override;

private:
    struct Posicao
    {
        int pagina = -1, banda = -1, objeto = -1;
    };
    Posicao atual() const;
    void montarArvore();
    void mostrarPropriedades();
    void montarDados();
    bool podeFechar();
    void alterado();
    relatorio::PaginaRelatorio* paginaAtual();
    relatorio::BandaRelatorio* bandaAtual();
    relatorio::ObjetoRelatorio* objetoAtual();

    // A field bound to one property of the current object, band or page.
    QDoubleSpinBox* numero(const char* nome, std::function<double*(TfrmProjetoRelatorio&)> alvo, double minimo = 0);
    QLineEdit* linha(const char* nome, std::function<QString*(TfrmProjetoRelatorio&)> alvo);
    QCheckBox* marca(const char* nome, const QString& texto, std::function<bool*(TfrmProjetoRelatorio&)> alvo);

    TdmFastReport& m_runner;
    relatorio::DefinicaoRelatorio m_definicao;
    bool m_modificado = false;
    bool m_carregando = false;
    QTreeWidget* m_arvore = nullptr;
    QLineEdit* m_edTexto = nullptr;
    QComboBox* m_cbAlinhamento = nullptr;
    QComboBox* m_cbOrientacao = nullptr;
    QTableWidget* m_twDatasets = nullptr;
    QTableWidget* m_twVariaveis = nullptr;
    // Fields shown for objects, for bands and for pages, with how each reads its value.
    QList<std::pair<QWidget*, std::function<void()>>> m_camposObjeto, m_camposBanda, m_camposPagina;
    QList<std::pair<QWidget*, std::function<void()>>>* m_grupo = nullptr;
};
