#pragma once

#include "db/ClientDataSet.h"
#include "TWQComboEditPesq.h"

#include <QPointer>

namespace db {
class ClientDataSet;
}

// The search combo edit bound to a field of a client dataset: the edit shows the
// current record's value and writes what is typed or chosen back into the field while
// the dataset is being edited. Single-code by default; the description can also go to a
// data-aware edit (Descricao_DBEdit, a line edit with "DataSet" and "DataField" properties).
class TWQDBComboEditPesq : public TWQComboEditPesq
{
    Q_OBJECT
public:
    explicit TWQDBComboEditPesq(QWidget* parent = nullptr);

    // This control's own list enumeration; the plain control's values do not fit here.
    uWQDBComboEditPesq::TWQListaTabelas TabelasGerais() const
    {
        return static_cast<uWQDBComboEditPesq::TWQListaTabelas>(IndiceListaGeral());
    }
    void setTabelasGerais(uWQDBComboEditPesq::TWQListaTabelas lista) { DefinirListaGeral(static_cast<int>(lista)); }

    db::ClientDataSet* DataSet() const { return m_dataSet; }
    void setDataSet(db::ClientDataSet* dataSet);
    QString DataField() const { return m_dataField; }
    void setDataField(const QString& campo);
    QLineEdit* Descricao_DBEdit() const { return m_descricaoDBEdit; }
    void setDescricao_DBEdit(QLineEdit* edit) { m_descricaoDBEdit = edit; }

public slots:
    void AtualizarDescricao() override;

protected:
    const QList<ListaTabelaGeral>& Listas() const override;

private:
    void lerCampo();
    void gravarCampo();
    void escreverDescricao(const QString& texto);

    QPointer<db::ClientDataSet> m_dataSet;
    QString m_dataField;
    QPointer<QLineEdit> m_descricaoDBEdit;
    bool m_lendo = false;
};
