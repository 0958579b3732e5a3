#pragma once

#include "TfrmLancEstProdCxUnit.h"

// The entry scanning window: the same screen and steps as the exit, posting entries.
class TfrmLancEstProdCxUnitEnt : public TfrmLancEstProdCxUnit
{
    Q_OBJECT
public:
    TfrmLancEstProdCxUnitEnt(QWidget* owner, const QString& caminhoTela);
};
