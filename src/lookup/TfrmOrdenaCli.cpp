/*
 * Gives the client sort dialog its seven captions and its ini section, and maps each caption to
 * its client column.
 */
#include "TfrmOrdenaCli.h"

TfrmOrdenaCli::TfrmOrdenaCli(QWidget* owner) : TfrmOrdena(owner)
{
    setObjectName(QStringLiteral("frmOrdenaCli"));
}

void TfrmOrdenaCli::Preparar()
{
    DefinirQuantidade(7);
    DefinirTitulos(QStringLiteral("Código, Nome, Cidade, UF, Repres, Gerente, Preposto"));
    DefinirSecao(QStringLiteral("OrdenaCli"));
}

QString TfrmOrdenaCli::ColunaDoTitulo(const QString& titulo) const
{
    // Captions must match exactly, accents included; any other caption yields an empty string.
    if (titulo == QStringLiteral("Código")) return QStringLiteral("cod_cl");
    if (titulo == QStringLiteral("Nome")) return QStringLiteral("nome_cl");
    if (titulo == QStringLiteral("Cidade")) return QStringLiteral("cidade_cl");
    if (titulo == QStringLiteral("UF")) return QStringLiteral("uf_cl");
    if (titulo == QStringLiteral("Repres")) return QStringLiteral("repres_cl");
    if (titulo == QStringLiteral("Gerente")) return QStringLiteral("gvendas_cl");
    if (titulo == QStringLiteral("Preposto")) return QStringLiteral("prepos_cl");
    return QString();
}
