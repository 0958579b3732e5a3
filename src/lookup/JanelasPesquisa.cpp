/*
 * Registers the three generic search windows and one factory per business search definition,
 * skipping any name already in the registry.
 */
#include "JanelasPesquisa.h"

#include "ClassesJanela.h"
#include "TfrmFind.h"
#include "TfrmPesquisa.h"
#include "TfrmPesquisaNegocio.h"
#include "TfrmPesquisaPadrao.h"

void JanelasPesquisa::Registrar()
{
    auto registrar = [](const QString& nome, ClassesJanela::Fabrica f) {
        if (!ClassesJanela::Registrada(nome)) ClassesJanela::Registrar(nome, std::move(f));
    };
    registrar(QStringLiteral("TfrmFind"), [](QWidget* owner) { return new TfrmFind(owner); });
    registrar(QStringLiteral("TfrmPesquisa"), [](QWidget* owner) { return new TfrmPesquisa(owner); });
    registrar(QStringLiteral("TfrmPesquisaPadrao"), [](QWidget* owner) { return new TfrmPesquisaPadrao(owner); });
    for (const TfrmPesquisaNegocio::Definicao& d : TfrmPesquisaNegocio::Definicoes())
        registrar(d.classe, [d](QWidget* owner) { return new TfrmPesquisaNegocio(d, owner); });
}
