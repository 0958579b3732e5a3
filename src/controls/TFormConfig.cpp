/*
 * Copies a form's window settings onto a widget: title, opacity, window flags built from border
 * style, icons and form style, and size limits. It then positions the widget by Position. Aplicar
 * ends by calling Posicionar, which centres on the screen, the main form or the owner, keeps the
 * window on the screen, and leaves the window where it is for other positions.
 */
#include "TFormConfig.h"

#include "core/TSistema.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <algorithm>

TFormConfig::TFormConfig(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FormConfig"));
    TransparentColorValue = QApplication::palette().color(QPalette::Button);
}

void TFormConfig::Aplicar(QWidget* janela, QWidget* owner) const
{
    janela->setWindowTitle(Caption);
    // AlphaBlendValue is clamped to 0..255 and scaled to 0..1: 128 gives an opacity of about 0.5.
    janela->setWindowOpacity(AlphaBlend ? qBound(0, AlphaBlendValue, 255) / 255.0 : 1.0);

    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (BorderStyle == bsToolWindow || BorderStyle == bsSizeToolWin)
        f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (BorderIcons.testFlag(biSystemMenu))
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A dialog border has no minimise or maximise buttons, whatever the icons say.
    const bool caixa = BorderStyle == bsDialog || BorderStyle == bsToolWindow || BorderStyle == bsSizeToolWin;
    if (!caixa && BorderIcons.testFlag(biMinimize))
        f |= Qt::WindowMinimizeButtonHint;
    if (!caixa && BorderIcons.testFlag(biMaximize))
        f |= Qt::WindowMaximizeButtonHint;
    if (BorderIcons.testFlag(biHelp))
        f |= Qt::WindowContextHelpButtonHint;
    // A borderless style replaces every flag set so far, icons included; stay-on-top is added
    // afterwards, so it still applies.
    if (BorderStyle == bsNone)
        f = Qt::Dialog | Qt::FramelessWindowHint;
    if (FormStyle == fsStayOnTop)
        f |= Qt::WindowStaysOnTopHint;
    janela->setWindowFlags(f);

    const bool fixo = BorderStyle == bsSingle || BorderStyle == bsDialog || BorderStyle == bsToolWindow;
    // Fixed styles pin the current size. The others clear earlier limits, so reapplying with a
    // sizeable border frees a window that a fixed style had pinned.
    if (fixo)
        janela->setFixedSize(janela->size());
    else {
        janela->setMinimumSize(0, 0);
        janela->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    Posicionar(janela, owner);
}

void TFormConfig::Posicionar(QWidget* janela, QWidget* owner) const
{
    QRect area;
    switch (Position) {
    case poScreenCenter:
    case poDesktopCenter:
        if (QScreen* tela = QApplication::primaryScreen())
            area = tela->availableGeometry();
        break;
    case poMainFormCenter: {
        QWidget* principal = nullptr;
        // An exception while looking up the main form counts as having none, and the primary
        // screen is used instead.
        try {
            principal = qobject_cast<QWidget*>(Sistema()->FormPrincipal());
        } catch (const std::exception&) {
        }
        if (principal)
            area = principal->frameGeometry();
        else if (QScreen* tela = QApplication::primaryScreen())
            area = tela->availableGeometry();
        break;
    }
    case poOwnerFormCenter:
        if (owner)
            area = owner->window()->frameGeometry();
        // Without an owner the area stays invalid, and the window is not moved.
        break;
    default:
        break;
    }
    if (area.isValid()) {
        QScreen* tela = QGuiApplication::screenAt(area.center());
        if (!tela)
            tela = QApplication::primaryScreen();
        // Centred as before, then kept on the screen.
        QPoint canto = area.center() - QPoint(janela->width() / 2, janela->height() / 2);
        if (tela) {
            const QRect disponivel = tela->availableGeometry();
            // QRect::right() is the last pixel column, hence the +1: on a 1920-wide area starting
            // at 0, an 800-wide window's left edge is kept between 0 and 1120. For a window wider
            // than the area, the max wins.
            canto.setX(std::max(disponivel.left(), std::min(canto.x(), disponivel.right() + 1 - janela->width())));
            canto.setY(std::max(disponivel.top(), std::min(canto.y(), disponivel.bottom() + 1 - janela->height())));
        }
        janela->move(canto);
    }
}
