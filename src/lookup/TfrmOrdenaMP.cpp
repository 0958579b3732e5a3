/*
 * Gives the raw material sort dialog its nine captions and its ini section, and maps each caption
 * to its column.
 */
#include "TfrmOrdenaMP.h"

TfrmOrdenaMP::TfrmOrdenaMP(QWidget* owner) : TfrmOrdena(owner)
{
    setObjectName(QStringLiteral("frmOrdenaMP"));
}

void TfrmOrdenaMP::Preparar()
{
    DefinirQuantidade(9);
    DefinirTitulos(QStringLiteral("Código, Setor, Grupo, Sub-Grupo, Tipo, Custo, Bloqueio, UltCompra, Descrição"));
    DefinirSecao(QStringLiteral("OrdenaMP"));
}

QString TfrmOrdenaMP::ColunaDoTitulo(const QString& titulo) const
{
    // Captions must match exactly, including the hyphen in "Sub-Grupo" and the accents; any other
    // caption yields an empty string.
    if (titulo == QStringLiteral("Código")) return QStringLiteral("cod_MP");
    if (titulo == QStringLiteral("Setor")) return QStringLiteral("setor_MP");
    if (titulo == QStringLiteral("Grupo")) return QStringLiteral("grupo_MP");
    if (titulo == QStringLiteral("Sub-Grupo")) return QStringLiteral("subGrupo_MP");
    if (titulo == QStringLiteral("Tipo")) return QStringLiteral("tipo_MP");
    if (titulo == QStringLiteral("Custo")) return QStringLiteral("custo_mp");
    if (titulo == QStringLiteral("Bloqueio")) return QStringLiteral("bloqueio_mp");
    if (titulo == QStringLiteral("UltCompra")) return QStringLiteral("vr_ultCompra_mp");
    if (titulo == QStringLiteral("Descrição")) return QStringLiteral("desc_mp");
    return QString();
}
