#pragma once

#include "TfrmOrdena.h"

// Sort order of the purchase order lookup.
class TfrmOrdenaPedC : public TfrmOrdena
{
    Q_OBJECT
public:
    explicit TfrmOrdenaPedC(QWidget* owner = nullptr);

protected:
    void Preparar() override;
    QString ColunaDoTitulo(const QString& titulo) const override;
};
