#pragma once

#include "TfrmOrdena.h"

// Sort order of the client lookup.
class TfrmOrdenaCli : public TfrmOrdena
{
    Q_OBJECT
public:
    explicit TfrmOrdenaCli(QWidget* owner = nullptr);

protected:
    void Preparar() override;
    QString ColunaDoTitulo(const QString& titulo) const override;
};
