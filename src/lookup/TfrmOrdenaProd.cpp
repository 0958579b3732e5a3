/*
 * Gives the product sort dialog its captions and its ini section, and maps each caption to its
 * column.
 */
#include "TfrmOrdenaProd.h"

TfrmOrdenaProd::TfrmOrdenaProd(QWidget* owner) : TfrmOrdena(owner)
{
    setObjectName(QStringLiteral("frmOrdenaProd"));
}

void TfrmOrdenaProd::Preparar()
{
    DefinirQuantidade(7);
    DefinirTitulos(QStringLiteral("Código, Descrição, Grupo, Tamanho, Class. Fiscal, Linha, Marca,"));
    DefinirSecao(QStringLiteral("OrdenaProd"));
}

QString TfrmOrdenaProd::ColunaDoTitulo(const QString& titulo) const
{
    if (titulo == QStringLiteral("Código")) return QStringLiteral("cod_pr");
    if (titulo == QStringLiteral("Descrição")) return QStringLiteral("desc_pr");
    // Grupo, Tamanho and Marca all use a desc_ta column, told apart by the g., t. and m. prefixes.
    // The statement this order is added to must define those aliases.
    if (titulo == QStringLiteral("Grupo")) return QStringLiteral("g.desc_ta");
    if (titulo == QStringLiteral("Tamanho")) return QStringLiteral("t.desc_ta");
    if (titulo == QStringLiteral("Class. Fiscal")) return QStringLiteral("class_fi_pr");
    if (titulo == QStringLiteral("Linha")) return QStringLiteral("linha_pr");
    if (titulo == QStringLiteral("Marca")) return QStringLiteral("m.desc_ta");
    return QString();
}
