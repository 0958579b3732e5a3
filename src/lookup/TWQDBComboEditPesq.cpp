/*
 * Binds the search combo edit to one field of a client dataset. lerCampo copies the current
 * record's value into the text whenever the dataset moves or resets. gravarCampo writes typed or
 * chosen text back, first putting the row into edit when needed. AtualizarDescricao runs that
 * write before the description lookup, and escreverDescricao sends the description to a plain edit
 * or to a data-aware one. The general-table indices come from the data-aware list table instead of
 * the plain control's.
 */
#include "TWQDBComboEditPesq.h"

#include "core/TSistema.h"
#include "db/ClientDataSet.h"

namespace {

// Null counts as not editing, so callers can pass a dataset pointer that may be gone.
bool editando(const db::ClientDataSet* ds)
{
    return ds && (ds->state() == db::ClientDataSet::State::Edit || ds->state() == db::ClientDataSet::State::Insert);
}

} // namespace

TWQDBComboEditPesq::TWQDBComboEditPesq(QWidget* parent) : TWQComboEditPesq(parent)
{
    setPermitirApenasUmCodigo(true);
    // textEdited fires only for user edits, not for setText, so showing the field's value in
    // lerCampo does not write it back.
    connect(this, &QLineEdit::textEdited, this, &TWQDBComboEditPesq::gravarCampo);
}

const QList<ListaTabelaGeral>& TWQDBComboEditPesq::Listas() const
{
    // TabelasGerais indices of this control count in this list, so DefinirListaGeral and
    // IndiceListaGeral address the data-aware table.
    return CodigosTabelas::DataAware();
}

void TWQDBComboEditPesq::setDataSet(db::ClientDataSet* dataSet)
{
    // Drops every connection from the previous dataset to this control, so it can no longer
    // overwrite the text.
    if (m_dataSet) disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &db::ClientDataSet::currentChanged, this, &TWQDBComboEditPesq::lerCampo);
        connect(m_dataSet, &db::ClientDataSet::dataReset, this, &TWQDBComboEditPesq::lerCampo);
    }
    // Shows the new dataset's value at once instead of waiting for its next move.
    lerCampo();
}

void TWQDBComboEditPesq::setDataField(const QString& campo)
{
    m_dataField = campo;
    lerCampo();
}

void TWQDBComboEditPesq::lerCampo()
{
    // Nothing is read while the row is in edit or insert, so a record signal cannot replace a
    // value the user has not posted yet.
    if (!m_dataSet || !m_dataSet->active() || m_dataField.isEmpty() || m_dataSet->fieldIndex(m_dataField) < 0 ||
        editando(m_dataSet))
        return;
    // While set, gravarCampo returns at once, so this display is never treated as a change.
    m_lendo = true;
    // An empty dataset clears the text instead of reading a field of no row.
    setText(m_dataSet->isEmpty() ? QString() : m_dataSet->fieldByName(m_dataField).asString());
    m_lendo = false;
}

void TWQDBComboEditPesq::gravarCampo()
{
    if (m_lendo || !m_dataSet || !m_dataSet->active() || m_dataField.isEmpty() ||
        m_dataSet->fieldIndex(m_dataField) < 0)
        return;
    db::Field campo = m_dataSet->fieldByName(m_dataField);
    if (!editando(m_dataSet)) {
        // A typed or chosen code starts editing the row, as with any data-aware edit, so
        // moving to another record posts it instead of dropping it.
        if (m_dataSet->isEmpty() || campo.asString() == text()) return;
        m_dataSet->edit();
    }
    campo.setAsString(text());
}

void TWQDBComboEditPesq::escreverDescricao(const QString& texto)
{
    // A plain description edit takes precedence over the data-aware one.
    if (Descricao_Edit()) {
        Descricao_Edit()->setText(texto);
        return;
    }
    QLineEdit* e = m_descricaoDBEdit;
    if (!e) return;
    auto* ds = qobject_cast<db::ClientDataSet*>(e->property("DataSet").value<QObject*>());
    const QString campo = e->property("DataField").toString();
    // With its dataset in edit or insert, the description goes into the bound field so it is
    // posted with the row; otherwise only the edit's text changes.
    if (editando(ds) && ds->fieldIndex(campo) >= 0)
        ds->fieldByName(campo).setAsString(texto);
    else
        e->setText(texto);
}

void TWQDBComboEditPesq::AtualizarDescricao()
{
    // A value chosen in the search goes into the field as typed text would.
    gravarCampo();
    if (!Descricao_Ativar() || text() == objectName()) return;
    if (text().isEmpty()) {
        escreverDescricao(QString());
        return;
    }
    // Each missing setting reports its own message and stops before any query.
    if (!SqlConnection()) return Erro(QStringLiteral("A propriedade Descricao_SqlConnection deve ser preenchida!"));
    if (!Descricao_Edit() && !m_descricaoDBEdit)
        return Erro(QStringLiteral("A propriedade Descricao_Edit ou Descricao_DBEdit deve ser preenchida!"));
    if (Descricao_Edit() && m_descricaoDBEdit)
        return Erro(QStringLiteral("Não é possível preencher a Descricao_Edit e Descricao_DBEdit no mesmo Componente!"));
    if (Descricao_CampoRetorno().isEmpty())
        return Erro(QStringLiteral("A propriedade Descricao_CampoRetorno deve ser preenchida!"));
    if (Descricao_Tabela().isEmpty()) return Erro(QStringLiteral("A propriedade Descricao_Tabela deve ser preenchida!"));
    if (Descricao_CampoPesquisa().isEmpty())
        return Erro(QStringLiteral("A propriedade Descricao_CampoPesquisa deve ser preenchida!"));
    setPermitirApenasUmCodigo(true);
    QString desc, codigo;
    ConsultarDescricao(desc, codigo);
    escreverDescricao(desc);
    // The code the query returned replaces the text when it differs, so the edit shows the stored
    // form.
    if (!codigo.isEmpty() && codigo != text()) setText(codigo);
}
