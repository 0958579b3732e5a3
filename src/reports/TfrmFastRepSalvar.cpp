/*
 * Modal choice of how the designer stores a report. Three radio options with ids 0, 1 and 2 (save,
 * new report, cancel) become Opcao when OK or Enter is pressed. Until then m_podeFechar stays
 * false, so reject() and closeEvent refuse Escape and close requests. The window flags also leave
 * out the close box, so OK is the only way out.
 */
#include "TfrmFastRepSalvar.h"

#include "controls/TWQButton.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmFastRepSalvar::TfrmFastRepSalvar(QWidget* owner) : TfMdiChild(owner, QString())
{
    setObjectName(QStringLiteral("frmFastRepSalvar"));
    setWindowTitle(QStringLiteral("Salvar Fast Report"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(191, 126);
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Opções para Salvar o Relatório "), this);
    grupo->setObjectName(QStringLiteral("rgSalvar"));
    auto* lg = new QVBoxLayout(grupo);
    m_rgSalvar = new QButtonGroup(this);
    int i = 0;
    // Button ids follow the loop order, and Opcao returns the checked id unchanged, so the caller
    // gets 0 save, 1 new report or 2 cancel.
    for (const QString& t : {QStringLiteral("Salvar Relatório"), QStringLiteral("Criar Novo Relatório"), QStringLiteral("Cancelar")}) {
        auto* r = new QRadioButton(t, grupo);
        r->setObjectName(QStringLiteral("rgSalvar%1").arg(i));
        m_rgSalvar->addButton(r, i++);
        lg->addWidget(r);
    }
    // Save starts checked, and the group is exclusive, so the user cannot leave it with nothing
    // checked; a plain OK yields 0.
    m_rgSalvar->button(0)->setChecked(true);
    layout->addWidget(grupo);
    m_btSalvar = new TWQButton(QStringLiteral("OK"), QStringLiteral("OK2"), this);
    m_btSalvar->setObjectName(QStringLiteral("btSalvar"));
    m_btSalvar->setDefault(true);
    layout->addWidget(m_btSalvar, 0, Qt::AlignHCenter);
    connect(m_btSalvar, &QPushButton::clicked, this, &TfrmFastRepSalvar::btSalvarClick);
}

void TfrmFastRepSalvar::btSalvarClick()
{
    // Marking the dialog closable first lets the closing steps pass the checks in reject() and
    // closeEvent.
    m_podeFechar = true;
    m_opcao = m_rgSalvar->checkedId();
    accept();
}

void TfrmFastRepSalvar::reject()
{
    if (m_podeFechar)
        TfMdiChild::reject();
}

bool TfrmFastRepSalvar::FormKeyPress(QKeyEvent* event)
{
    // Enter confirms the selected item, as the default button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returns true so the base class does not handle the key again.
        btSalvarClick();
        return true;
    }
    return TfMdiChild::FormKeyPress(event);
}

void TfrmFastRepSalvar::closeEvent(QCloseEvent* event)
{
    // Without the OK flag, the close request is dropped and the dialog stays up.
    if (!m_podeFechar) {
        event->ignore();
        return;
    }
    TfMdiChild::closeEvent(event);
}
