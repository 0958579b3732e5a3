/*
 * Keeps the branch edit and one dataset field in step. The dataset's row changes, resets and posts
 * re-read the field into the text. Typing puts a browsing row into edit mode, and an accepted exit
 * writes the text back. Both directions go through indiceCampo, so with no dataset, an inactive
 * dataset or an empty field name, reading shows an empty text and writing does nothing.
 */
#include "TWQDBFilialEdit.h"

#include "db/ClientDataSet.h"

TWQDBFilialEdit::TWQDBFilialEdit(QWidget* owner) : TWQFilialEdit(owner)
{
    // Typing starts editing the row, as any data-aware edit does.
    connect(this, &QLineEdit::textEdited, this, [this] {
        // Only a browsing, non-empty dataset with a bound field is switched to editing; a dataset
        // that is already editing or inserting is left as it is.
        if (m_dataSet && m_dataSet->state() == db::ClientDataSet::State::Browse && !m_dataSet->isEmpty() &&
            indiceCampo() >= 0)
            m_dataSet->edit();
    });
}

void TWQDBFilialEdit::setDataSet(db::ClientDataSet* dataSet)
{
    // Drops every connection from the old dataset, so that its signals no longer refresh this
    // edit.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &db::ClientDataSet::currentChanged, this, &TWQDBFilialEdit::LerRegistro);
        connect(dataSet, &db::ClientDataSet::dataReset, this, &TWQDBFilialEdit::LerRegistro);
        connect(dataSet, &db::ClientDataSet::recordPosted, this, &TWQDBFilialEdit::LerRegistro);
    }
    LerRegistro();
}

void TWQDBFilialEdit::setDataField(const QString& campo)
{
    m_campo = campo;
    LerRegistro();
}

int TWQDBFilialEdit::indiceCampo() const
{
    if (!m_dataSet || !m_dataSet->active() || m_campo.isEmpty())
        return -1;
    return m_dataSet->fieldIndex(m_campo);
}

void TWQDBFilialEdit::LerRegistro()
{
    const int campo = indiceCampo();
    // An empty dataset that is still browsing has no current row to read, so the text is emptied;
    // an inserting dataset does have one.
    const bool semLinha =
        campo < 0 || (m_dataSet->isEmpty() && m_dataSet->state() == db::ClientDataSet::State::Browse);
    const QString valor = semLinha ? QString() : m_dataSet->field(campo).asString().trimmed();
    if (valor == text())
        return;
    setText(valor);
    // Another row's code was neither accepted nor refused yet.
    LimparSituacao();
}

void TWQDBFilialEdit::AtualizarRegistro()
{
    const int campo = indiceCampo();
    if (campo < 0)
        return;
    db::Field f = m_dataSet->field(campo);
    const QString texto = text().trimmed();
    const bool numero = f.def().type == db::FieldType::Integer || f.def().type == db::FieldType::LargeInt;
    // Integer and large-integer fields take the numeric Value(); other fields take the trimmed
    // text; an empty text becomes a null value.
    const db::Value novo = texto.isEmpty() ? db::Value() : numero ? db::Value(Value()) : db::Value(texto);
    if (m_dataSet->state() == db::ClientDataSet::State::Browse) {
        // An unchanged value, or no row at all, leaves the dataset browsing.
        if (m_dataSet->isEmpty() || f.value() == novo)
            return;
        m_dataSet->edit();
    }
    f.setValue(novo);
}

void TWQDBFilialEdit::SaidaAceita()
{
    AtualizarRegistro();
}
