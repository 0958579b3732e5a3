/*
 * Lays out the send dialog with fixed pixel geometry. It holds the choice between SMTP and the
 * desktop mail program, the SMTP password, the send button, a read-only log and a bottom frame
 * with the close button. The owning form wires the send button, reads these public widgets
 * directly and feeds the log through Registrar.
 */
#include "PainelEnvioEmail.h"

#include "controls/TWQButton.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

PainelEnvioEmail::PainelEnvioEmail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("pfEnviarEmail"));
    setWindowTitle(QStringLiteral("Envio de Email"));
    // Only the title, the system menu and the close button are shown; no minimise or maximise
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The size is fixed because every child is placed by absolute coordinates and would not follow
    // a resize.
    setFixedSize(368, 374);

    auto* gbForma = new QGroupBox(QStringLiteral(" Forma de envio "), this);
    gbForma->setObjectName(QStringLiteral("rgFormaEnvio"));
    gbForma->setGeometry(8, 6, 352, 62);
    rbSmtp = new QRadioButton(QStringLiteral("Enviar direto via SMTP"), gbForma);
    rbSmtp->setObjectName(QStringLiteral("rbSmtp"));
    rbSmtp->setGeometry(10, 16, 330, 20);
    // SMTP is the default choice.
    rbSmtp->setChecked(true);
    // No Outlook to automate here: the desktop's own mail program takes its place.
    rbOutlook = new QRadioButton(QStringLiteral("Enviar para o programa de email do computador"), gbForma);
    rbOutlook->setObjectName(QStringLiteral("rbOutlook"));
    rbOutlook->setGeometry(10, 37, 330, 20);

    auto* lbSenha = new QLabel(QStringLiteral("Senha do SMTP"), this);
    lbSenha->setGeometry(8, 76, 120, 16);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setGeometry(8, 93, 200, 22);
    lbSenha->setBuddy(edSenha);
    btnEnviar = new TWQButton(QStringLiteral("Enviar Emails"), QStringLiteral("OK"), this);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    btnEnviar->setGeometry(220, 88, 140, 30);

    auto* gbLog = new QGroupBox(QStringLiteral("Log"), this);
    gbLog->setObjectName(QStringLiteral("gbLog"));
    gbLog->setGeometry(8, 124, 352, 206);
    mmLog = new QPlainTextEdit(gbLog);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    // With no wrapping and both scroll bars always on, each log line stays one row and the box
    // never reflows.
    mmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = mmLog->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 210));
    mmLog->setPalette(p);
    mmLog->setGeometry(4, 16, 344, 186);

    pnBotoes = new QFrame(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setGeometry(0, 334, 368, 40);
    btFechar = new TWQButton(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), pnBotoes);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setGeometry(270, 4, 90, 30);
    // Fechar rejects the dialog. That emits finished, which the owning form connects to cancelling
    // the running send.
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void PainelEnvioEmail::Registrar(const QString& linha)
{
    mmLog->appendPlainText(linha);
    // Moves to the bottom after each line so the newest entry stays in view.
    mmLog->verticalScrollBar()->setValue(mmLog->verticalScrollBar()->maximum());
    // Each line is read from its start: a long one must not leave the next ones cut on the left.
    mmLog->horizontalScrollBar()->setValue(0);
}
