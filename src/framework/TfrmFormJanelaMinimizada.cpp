#include "TfrmFormJanelaMinimizada.h"

#include "TfMdiChild.h"
#include "db/Connection.h"
#include "core/TSistema.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QVBoxLayout>

TfrmFormJanelaMinimizada::TfrmFormJanelaMinimizada(TfMdiChild* janela) : m_janela(janela)
{
    setObjectName(QStringLiteral("frmFormJanelaMinimizada"));
    setProperty("tag", TfMdiChild::kTagMinimizada);
    setFixedSize(kLargura, kAltura);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    if (janela)
        m_geometria = janela->subJanela() ? janela->subJanela()->geometry() : janela->geometry();

    m_legenda = new QLabel(legendaPara(janela ? janela->windowTitle() : QString()), this);
    m_legenda->setObjectName(QStringLiteral("lbLegenda"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(true);
    m_legenda->setFont(f);
    m_legenda->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_legenda);
    pintarLegenda(false);
    setCursor(Qt::PointingHandCursor);
}

QString TfrmFormJanelaMinimizada::legendaPara(const QString& titulo)
{
    return titulo.size() > 40 ? titulo.left(40) + QStringLiteral("...") : titulo;
}

QString TfrmFormJanelaMinimizada::legenda() const
{
    return m_legenda->text();
}

void TfrmFormJanelaMinimizada::pintarLegenda(bool destacada)
{
    QPalette p = m_legenda->palette();
    p.setColor(QPalette::Window, destacada ? QColor(8, 93, 246) : QColor(65, 130, 251));
    p.setColor(QPalette::WindowText, Qt::white);
    m_legenda->setPalette(p);
}

void TfrmFormJanelaMinimizada::Restaurar()
{
    if (m_janela)
        m_janela->Restaurar(this);
    else
        close();
}

void TfrmFormJanelaMinimizada::mouseReleaseEvent(QMouseEvent*)
{
    Restaurar();
}

void TfrmFormJanelaMinimizada::mouseDoubleClickEvent(QMouseEvent*)
{
    Restaurar();
}

void TfrmFormJanelaMinimizada::enterEvent(QEnterEvent*)
{
    pintarLegenda(true);
}

void TfrmFormJanelaMinimizada::leaveEvent(QEvent*)
{
    pintarLegenda(false);
}

void TfrmFormJanelaMinimizada::closeEvent(QCloseEvent* event)
{
    // The window system's close (Alt+F4) would lose the hidden window: only the tile's own
    // restore closes it.
    if (event->spontaneous()) {
        event->ignore();
        Erro(QStringLiteral("Utilize as opções de Fechar da Tela Minimizada."));
        return;
    }
    QWidget::closeEvent(event);
}
