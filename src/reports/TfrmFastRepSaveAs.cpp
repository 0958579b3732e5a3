/*
 * Asks for a new report's description, up to 255 characters. "Gravar" accepts only when
 * TdmFastReport::DescricaoExiste finds no matching description in the list given at construction;
 * otherwise it shows an alert and the dialog stays open. "Desistir" rejects without any check.
 */
#include "TfrmFastRepSaveAs.h"

#include "TdmFastReport.h"

#include "controls/TWQButton.h"
#include "core/TSistema.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

// m_lista is a reference, so the list must outlive the dialog; it is read as it stands at each
// Gravar click.
TfrmFastRepSaveAs::TfrmFastRepSaveAs(const db::ClientDataSet& lista, QWidget* owner) : TfMdiChild(owner, QString()), m_lista(lista)
{
    setObjectName(QStringLiteral("frmFastRepSaveAs"));
    setWindowTitle(QStringLiteral("Descrição do relatório"));
    resize(400, 96);
    auto* layout = new QVBoxLayout(this);
    m_edDesc = new QLineEdit(this);
    m_edDesc->setObjectName(QStringLiteral("edDesc"));
    m_edDesc->setMaxLength(255);
    layout->addWidget(m_edDesc);
    auto* painel = new QHBoxLayout;
    m_gravar = new TWQButton(QStringLiteral("Gravar"), QStringLiteral("GRAVAR"), this);
    m_gravar->setObjectName(QStringLiteral("BitBtn1"));
    m_desistir = new TWQButton(QStringLiteral("Desistir"), QStringLiteral("DESISTIR"), this);
    m_desistir->setObjectName(QStringLiteral("BitBtn2"));
    painel->addStretch();
    painel->addWidget(m_gravar);
    painel->addWidget(m_desistir);
    layout->addLayout(painel);
    connect(m_gravar, &QPushButton::clicked, this, &TfrmFastRepSaveAs::BitBtn1Click);
    connect(m_desistir, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFastRepSaveAs::BitBtn1Click()
{
    // A duplicate leaves the typed text in place so it can be edited and tried again.
    if (TdmFastReport::DescricaoExiste(m_lista, m_edDesc->text())) {
        Alerta(QStringLiteral("A descrição informada já existe. Informe uma descrição diferente."));
        return;
    }
    accept();
}
