#pragma once

#include "FonteDados.h"

#include <QPointer>

namespace db {
class ClientDataSet;
}

namespace relatorio {

// A client dataset as a report's data, in its current index order.
class FonteClientDataSet : public FonteDados
{
public:
    FonteClientDataSet(QString nome, db::ClientDataSet* dataSet);

    QString nome() const override { return m_nome; }
    int contagem() const override;
    QStringList campos() const override;
    int indiceCampo(const QString& campo) const override;
    QVariant valor(int linha, int campo) const override;
    db::ClientDataSet* dataSet() const { return m_dataSet; }

private:
    QString m_nome;
    QPointer<db::ClientDataSet> m_dataSet;
};

} // namespace relatorio
