/*
 * Builds the tile a minimised child window leaves behind and turns clicks on it into a restore.
 * The constructor records the window's geometry and layers four pieces on the tile: a gradient
 * background, an icon, the shortened title and a transparent click area on top. The mouse entering
 * or leaving the tile or either image feeds the same highlight switch. A click or double click
 * hands the tile to the window's Restaurar, or closes the tile when the window is gone. closeEvent
 * refuses every close that does not come through FecharAoRestaurar.
 */
#include "TfrmFormJanelaMinimizada.h"

#include "TfMdiChild.h"
#include "db/Connection.h"
#include "core/TSistema.h"
#include "controls/TWQImage.h"
#include "controls/TWQImageList.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QPainter>

namespace {

// The tile's background: a soft vertical gradient, light when normal, blue when the mouse is over it.
QImage fundo(const QColor& cima, const QColor& baixo)
{
    // Sized to the tile, so the picture exactly covers imgFundo, whose geometry is the tile's
    // rect; fillRect paints every pixel of this alpha-less image.
    QImage imagem(TfrmFormJanelaMinimizada::kLargura, TfrmFormJanelaMinimizada::kAltura, QImage::Format_RGB32);
    QPainter p(&imagem);
    QLinearGradient g(0, 0, 0, imagem.height());
    g.setColorAt(0, cima);
    g.setColorAt(1, baixo);
    p.fillRect(imagem.rect(), g);
    return imagem;
}

} // namespace

TfrmFormJanelaMinimizada::TfrmFormJanelaMinimizada(TfMdiChild* janela) : m_janela(janela)
{
    setObjectName(QStringLiteral("frmFormJanelaMinimizada"));
    setProperty("tag", TfMdiChild::kTagMinimizada);
    setFixedSize(kLargura, kAltura);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // The sub-window's frame is what sits in the area, so its geometry is kept when the window is
    // hosted there, the dialog's own otherwise; it is taken now, before minimising hides anything.
    if (janela)
        m_geometria = janela->subJanela() ? janela->subJanela()->geometry() : janela->geometry();

    m_imgLista = new TWQImageList(this);
    m_imgLista->setObjectName(QStringLiteral("imgLista"));
    // destacar picks the picture by index, 0 for normal and 1 for highlighted, so the order of
    // these two Add calls matters.
    m_imgLista->Add(TWQImageItem(QStringLiteral("NORMAL"), fundo(Qt::white, QColor(214, 226, 250))));
    m_imgLista->Add(TWQImageItem(QStringLiteral("DESTACADO"), fundo(QColor(214, 226, 250), QColor(120, 160, 245))));

    m_imgFundo = new TWQImage(this);
    m_imgFundo->setObjectName(QStringLiteral("imgFundo"));
    m_imgFundo->setGeometry(rect());
    // Starts on the normal picture, matching m_destacada being false.
    m_imgFundo->setPixmap(QPixmap::fromImage(m_imgLista->Item(0).Image()));

    m_wqImage1 = new TWQImage(this);
    m_wqImage1->setObjectName(QStringLiteral("WQImage1"));
    m_wqImage1->setGeometry(7, 7, 24, 24);
    const int icone = imPadrao()->IndiceDaAcao(QStringLiteral("ABRIR_JANELA"));
    // A negative index leaves the icon empty instead of reading an item that is not in the list.
    if (icone >= 0)
        m_wqImage1->setPixmap(QPixmap::fromImage(imPadrao()->Item(icone).Image()));
    m_wqImage1->setAlignment(Qt::AlignCenter);

    // Without a window the caption is empty.
    m_legenda = new QLabel(legendaPara(janela ? janela->windowTitle() : QString()), this);
    m_legenda->setObjectName(QStringLiteral("lbLegenda"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(true);
    m_legenda->setFont(f);
    m_legenda->setAutoFillBackground(true);
    // The label starts at x 36, just right of the 24-pixel icon that spans x 7 to 31. Its width is
    // 296 - 36 - 6 = 254, and a height of 38 - 18 = 20 at y 9 leaves 9 pixels above and below.
    m_legenda->setGeometry(36, 9, kLargura - 36 - 6, kAltura - 18);
    m_legenda->setContentsMargins(4, 0, 4, 0);
    // Needed because destacar(false) returns early while m_destacada is already false, so the
    // label would otherwise keep the default palette until the first hover.
    pintarLegenda(false);

    // A transparent click area over everything, with the hand cursor.
    m_imgTrigger = new TWQImage(this);
    m_imgTrigger->setObjectName(QStringLiteral("imgTrigger"));
    m_imgTrigger->setGeometry(rect());
    m_imgTrigger->setCursor(Qt::PointingHandCursor);
    // Kept topmost, so the hand cursor and the enter and leave signals come from it over the whole
    // tile.
    m_imgTrigger->raise();
    // The tile's own enterEvent and leaveEvent also call destacar, so one mouse move can report
    // the same change several times; destacar drops the repeats.
    for (TWQImage* img : {m_imgFundo, m_imgTrigger}) {
        connect(img, &TWQImage::OnMouseEnter, this, [this] { destacar(true); });
        connect(img, &TWQImage::OnMouseLeave, this, [this] { destacar(false); });
    }
    setCursor(Qt::PointingHandCursor);
}

QString TfrmFormJanelaMinimizada::legendaPara(const QString& titulo)
{
    // A 45-character title becomes its first 40 characters plus "...", 43 in all; a title of
    // exactly 40 stays as it is.
    return titulo.size() > 40 ? titulo.left(40) + QStringLiteral("...") : titulo;
}

QString TfrmFormJanelaMinimizada::legenda() const
{
    return m_legenda->text();
}

void TfrmFormJanelaMinimizada::pintarLegenda(bool destacada)
{
    QPalette p = m_legenda->palette();
    p.setColor(QPalette::Window, destacada ? QColor(8, 92, 246) : QColor(65, 131, 251));
    p.setColor(QPalette::WindowText, Qt::white);
    m_legenda->setPalette(p);
}

void TfrmFormJanelaMinimizada::destacar(bool destacada)
{
    // Returning on an unchanged state is what keeps TrocasDestaque counting real changes only.
    if (destacada == m_destacada)
        return;
    m_destacada = destacada;
    ++m_trocasDestaque;
    m_imgFundo->setPixmap(QPixmap::fromImage(m_imgLista->Item(destacada ? 1 : 0).Image()));
    pintarLegenda(destacada);
}

void TfrmFormJanelaMinimizada::Restaurar()
{
    // m_janela is a QPointer, so a destroyed window reads as null here, and the tile then closes
    // itself instead of lingering.
    if (m_janela)
        m_janela->Restaurar(this);
    else
        FecharAoRestaurar();
}

void TfrmFormJanelaMinimizada::FecharAoRestaurar()
{
    // The flag is what lets closeEvent accept this close. Closing the hosting sub-window first
    // closes the tile it holds, so both paths need the flag. It is cleared afterwards so later
    // closes are refused again.
    m_restaurando = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
    m_restaurando = false;
}

void TfrmFormJanelaMinimizada::mouseReleaseEvent(QMouseEvent*)
{
    // Any button's release restores.
    Restaurar();
}

void TfrmFormJanelaMinimizada::mouseDoubleClickEvent(QMouseEvent*)
{
    Restaurar();
}

void TfrmFormJanelaMinimizada::enterEvent(QEnterEvent*)
{
    destacar(true);
}

void TfrmFormJanelaMinimizada::leaveEvent(QEvent*)
{
    destacar(false);
}

void TfrmFormJanelaMinimizada::closeEvent(QCloseEvent* event)
{
    // Any other close (Alt+F4, Ctrl+F4, the area closing its windows) would lose the hidden
    // window: only the tile's own restore closes it.
    if (!m_restaurando) {
        // Ignoring the event keeps the tile, and when an enclosing sub-window or the area asked
        // for the close, that close is stopped too; the user is told to use the tile's own close
        // options.
        event->ignore();
        Erro(QStringLiteral("Utilize as opções de Fechar da Tela Minimizada."));
        return;
    }
    QWidget::closeEvent(event);
}
