/*
 * Gives the purchase order sort dialog its three captions and its ini section, and maps each
 * caption to its column.
 */
#include "TfrmOrdenaPedC.h"

TfrmOrdenaPedC::TfrmOrdenaPedC(QWidget* owner) : TfrmOrdena(owner)
{
    setObjectName(QStringLiteral("frmOrdenaPedC"));
}

void TfrmOrdenaPedC::Preparar()
{
    DefinirQuantidade(3);
    DefinirTitulos(QStringLiteral("Número, Grade, Fornecedor"));
    DefinirSecao(QStringLiteral("OrdenaPedC"));
}

QString TfrmOrdenaPedC::ColunaDoTitulo(const QString& titulo) const
{
    if (titulo == QStringLiteral("Número")) return QStringLiteral("num_PC");
    if (titulo == QStringLiteral("Grade")) return QStringLiteral("grade_PC");
    if (titulo == QStringLiteral("Fornecedor")) return QStringLiteral("fornec_PC");
    return QString();
}
