#pragma once

#include "LayoutBotao.h"
#include "TWQImageList.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>

// The suite's push button: its glyph comes by name (Action) or position (ImageIndex) from an
// image list, normally the shared imPadrao(), or from a picture of its own (Icon). Disabled,
// it shows the same picture in grey, lightened by the item's DisableContrast.
class TWQButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString Action READ Action WRITE setAction)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE setImageIndex)
    Q_PROPERTY(int Margin READ Margin WRITE setMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE setSpacing)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE setModalResult)

public:
    explicit TWQButton(QWidget* parent = nullptr);
    // A button with a caption and the shared list's picture of that name.
    TWQButton(const QString& caption, const QString& action, QWidget* parent = nullptr);

    QImage Icon() const { return m_icon; }
    void setIcon(const QImage& icon);
    using QPushButton::setIcon;

    TWQImageList* ImageList() const { return m_imageList; }
    void setImageList(TWQImageList* lista);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int indice);
    QString Action() const { return m_action; }
    void setAction(const QString& action);
    // Position in ImageList of the item named by Action; -1 when none.
    int IndiceAcao() const { return m_indiceAcao; }

    LayoutBotao::Posicao Layout() const { return m_layout; }
    void setLayout(LayoutBotao::Posicao layout);
    int Margin() const { return m_margin; }
    void setMargin(int margem);
    int Spacing() const { return m_spacing; }
    void setSpacing(int espaco);
    // Non-zero: clicking ends the dialog the button is on with this result.
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int resultado) { m_modalResult = resultado; }

    // True when the button draws its glyph itself rather than as a plain push button.
    bool DesenhaPropria() const;
    // The picture the button shows in its current state; null when it shows none.
    QImage ImagemExibida() const;
    // The glyph size the caption is laid out around.
    QSize TamanhoGlifo() const;
    // Where glyph and caption go inside the button, for the current size and caption.
    LayoutBotao::Resultado Disposicao() const;

    // The disabled form of a picture: grey, then lightened by the given percentage.
    static QImage ImagemDesabilitada(const QImage& imagem, int contraste);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect areaConteudo() const;
    void aoClicar();

    QImage m_icon;
    QPointer<TWQImageList> m_imageList;
    int m_imageIndex = -1;
    QString m_action;
    int m_indiceAcao = -1;
    LayoutBotao::Posicao m_layout = LayoutBotao::blGlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;
    int m_modalResult = 0;
};
