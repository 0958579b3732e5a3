/*
 * Implements the waiting box and the three free functions that keep a single instance of it.
 * MostrarAguarde builds a new box as a child of the panel and records it and the active window in
 * this file's guarded pointers. It then sizes the box, starts the timer that steps through the
 * pre-drawn frames, and shows it. OcultarAguarde stops, closes and schedules the box for deletion,
 * then reactivates the recorded window. Layout runs again on every text change and resize.
 */
#include "TfrmLoading.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// Guarded pointers become null when their object is destroyed elsewhere, so the checks below never
// reach a deleted box or window.
QPointer<TfrmLoading> g_aguarde;
QPointer<QWidget> g_janelaAnterior;

} // namespace

TfrmLoading::TfrmLoading(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmLoading"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(226, 233, 241));
    setPalette(p);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    m_animacao = new QLabel(this);
    m_animacao->setObjectName(QStringLiteral("animacao"));
    m_animacao->setFixedSize(64, 64);
    // All 23 frames are drawn once here; the timer only swaps pixmaps.
    for (int i = 0; i < kQuadros; ++i)
        m_quadros.append(Quadro(i));
    m_animacao->setPixmap(m_quadros.first());

    m_lblText = new QLabel(this);
    m_lblText->setObjectName(QStringLiteral("lblText"));
    QFont fl(QStringLiteral("Tahoma"));
    fl.setPixelSize(16);
    fl.setBold(true);
    m_lblText->setFont(fl);
    QPalette pl = m_lblText->palette();
    pl.setColor(QPalette::WindowText, QColor(0, 78, 155));
    m_lblText->setPalette(pl);

    m_timer = new QTimer(this);
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, &TfrmLoading::proximoQuadro);
}

QPixmap TfrmLoading::Quadro(int indice)
{
    // Twelve spokes fading behind a bright one that turns a step per frame.
    QPixmap quadro(64, 64);
    quadro.fill(Qt::transparent);
    QPainter p(&quadro);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(32, 32);
    const double volta = 360.0 * indice / kQuadros;
    for (int i = 0; i < 12; ++i) {
        // Opacity rises from 40 for spoke 0 to 255 for spoke 11 (40 + 215*11/11), so the last
        // spoke drawn is the bright one.
        const int alfa = 40 + 215 * i / 11;
        p.save();
        p.rotate(volta + i * 30.0);
        p.setPen(QPen(QColor(0, 78, 155, alfa), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -14), QPointF(0, -26));
        p.restore();
    }
    return quadro;
}

void TfrmLoading::proximoQuadro()
{
    // Wraps after frame 22; at 40 ms a frame, a full turn takes 23*40 = 920 ms.
    m_quadro = (m_quadro + 1) % kQuadros;
    m_animacao->setPixmap(m_quadros.at(m_quadro));
}

QString TfrmLoading::Texto() const
{
    return m_lblText->text();
}

void TfrmLoading::setTexto(const QString& texto)
{
    m_lblText->setText(texto);
    m_lblText->adjustSize();
    Layout();
}

void TfrmLoading::Layout()
{
    // m_posicionando stops the recursion: resize() below fires resizeEvent, which calls Layout
    // again.
    if (!parentWidget() || m_posicionando)
        return;
    m_posicionando = true;
    // Content width is the animation, a 15-pixel gap and the text: a 100-pixel text gives
    // 64+100+15 = 179, so a box that is not stretched becomes 209 wide.
    const int a = m_animacao->width() + m_lblText->width() + 15;
    if (m_esticar) {
        m_animacao->move((width() - a) / 2, m_animacao->y());
        move(0, y());
    } else {
        resize(a + 30, height());
        m_animacao->move(15, m_animacao->y());
        move((parentWidget()->width() - width()) / 2, y());
    }
    m_lblText->move(m_animacao->x() + m_animacao->width() + 15, m_lblText->y());
    m_animacao->move(m_animacao->x(), (height() - m_animacao->height()) / 2);
    m_lblText->move(m_lblText->x(), (height() - m_lblText->height()) / 2);
    m_posicionando = false;
}

void TfrmLoading::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Layout();
}

void TfrmLoading::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(172, 198, 223));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MostrarAguarde(QWidget* painel, const QString& texto, bool esticar)
{
    if (!painel)
        return;
    // One box at a time: a second call replaces the first.
    if (g_aguarde)
        OcultarAguarde();
    g_janelaAnterior = QApplication::activeWindow();
    auto* box = new TfrmLoading(painel);
    g_aguarde = box;
    box->setEsticar(esticar);
    // Starts as wide as the panel and centred vertically: on a panel 300 high it sits at y =
    // (300-85)/2 = 107.
    box->setGeometry(painel->x(), (painel->height() - TfrmLoading::kAltura) / 2, painel->width(),
                     TfrmLoading::kAltura);
    box->setTexto(texto);
    box->Animacao()->start();
    box->show();
    box->raise();
    box->Layout();
}

void OcultarAguarde()
{
    if (!g_aguarde)
        return;
    TfrmLoading* box = g_aguarde;
    // Cleared first, so AguardeAtual reports no box from here on, even while the old one waits for
    // deletion.
    g_aguarde = nullptr;
    box->Animacao()->stop();
    box->close();
    // Freed rather than kept hidden: each showing makes a new one.
    box->deleteLater();
    if (g_janelaAnterior)
        g_janelaAnterior->activateWindow();
    g_janelaAnterior = nullptr;
}

TfrmLoading* AguardeAtual()
{
    return g_aguarde;
}
