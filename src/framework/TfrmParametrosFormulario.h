#pragma once

#include "TfMdiChild.h"

#include <QList>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TParamItem;
class TParametro;

// The window that lists the PARAM settings of one child window, as the parameter
// catalogue gives them, lets the user change them and stores them with an audit entry
// for each change. Opened from the child's common menu.
class TfrmParametrosFormulario : public TfMdiChild
{
    Q_OBJECT
public:
    static constexpr const char* kCaminhoTela = "/Parametros";

    // nomeFormulario: the child window's component name; it is upper-cased. Builds the
    // panels at once; a failing PARAM read throws and no window is left.
    TfrmParametrosFormulario(QWidget* owner, const QString& nomeFormulario);
    ~TfrmParametrosFormulario() override;

    // Makes the child windows' "Parâmetros da Tela" open this window for the child.
    static void Registrar();

    QString NomeFormulario() const { return m_nomeFormulario; }
    const QList<TParamItem*>& Itens() const { return m_itens; }
    bool PesquisaAtiva() const { return m_pesquisaAtiva; }

    // Builds one panel per parameter of the window, values read from PARAM, and replaces
    // the current set. On a read failure the current set stays and the error goes up.
    void MontarItens();
    // Stores every value and closes; throws, leaving the window open, when a write fails.
    void Gravar();
    // Applies the search text and mode; an empty text shows every parameter again.
    void Pesquisar();

    QScrollArea* scParametros = nullptr;
    QPushButton* btnGravar = nullptr;
    QComboBox* cbTipoPesq = nullptr;
    QLineEdit* edPesq = nullptr;
    QPushButton* btPesquisar = nullptr;
    QPushButton* WQButton1 = nullptr;

public slots:
    void btnGravarClick();
    void btPesquisarClick();
    void WQButton1Click();

protected:
    void FormShow() override;

private:
    void montarTela();
    void rolarParaOTopo();

    QString m_nomeFormulario;
    std::optional<QList<TParametro*>> m_parametrosTela;
    QList<TParamItem*> m_itens;
    bool m_pesquisaAtiva = false;
    QWidget* m_conteudo = nullptr;
    QVBoxLayout* m_pilha = nullptr;
};
