#pragma once

#include "TWQFilialEdit.h"

#include <QPointer>

#include "db/ClientDataSet.h"

// The branch edit bound to a field of a client dataset: it shows the current row's value and,
// once an accepted code leaves the edit, writes it into the row (putting the dataset in edit
// mode); posting stays with the window.
class TWQDBFilialEdit : public TWQFilialEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)

public:
    explicit TWQDBFilialEdit(QWidget* owner = nullptr);

    db::ClientDataSet* DataSet() const { return m_dataSet; }
    void setDataSet(db::ClientDataSet* dataSet);
    QString DataField() const { return m_campo; }
    void setDataField(const QString& campo);

    // Shows the field of the current row again (after an append, which moves no cursor).
    void LerRegistro();
    // Writes the text into the current row now, as leaving the edit does.
    void AtualizarRegistro();

protected:
    void SaidaAceita() override;

private:
    int indiceCampo() const;

    QPointer<db::ClientDataSet> m_dataSet;
    QString m_campo;
};
