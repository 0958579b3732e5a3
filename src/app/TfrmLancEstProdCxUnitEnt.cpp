/*
 * Gives the entry window its own object name and the Entrada direction; everything else comes from
 * the exit window.
 */
#include "TfrmLancEstProdCxUnitEnt.h"

TfrmLancEstProdCxUnitEnt::TfrmLancEstProdCxUnitEnt(QWidget* owner, const QString& caminhoTela)
    : TfrmLancEstProdCxUnit(owner, caminhoTela, SentidoLancamento::Entrada)
{
    setObjectName(QStringLiteral("frmLancEstProdCxUnitEnt"));
}
