#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QWidget;

// The window settings a panel form copies onto its window each time it shows it.
class TFormConfig : public QObject
{
    Q_OBJECT
public:
    enum TBorderIcon
    {
        biSystemMenu = 0x1,
        biMinimize = 0x2,
        biMaximize = 0x4,
        biHelp = 0x8
    };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    Q_FLAG(TBorderIcons)

    enum TFormStyle
    {
        fsNormal,
        fsMDIChild,
        fsMDIForm,
        fsStayOnTop
    };
    Q_ENUM(TFormStyle)

    enum TPosition
    {
        poDesigned,
        poDefault,
        poDefaultPosOnly,
        poDefaultSizeOnly,
        poScreenCenter,
        poDesktopCenter,
        poMainFormCenter,
        poOwnerFormCenter
    };
    Q_ENUM(TPosition)

    enum TFormBorderStyle
    {
        bsNone,
        bsSingle,
        bsSizeable,
        bsDialog,
        bsToolWindow,
        bsSizeToolWin
    };
    Q_ENUM(TFormBorderStyle)

    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(bool AlphaBlend MEMBER AlphaBlend)
    Q_PROPERTY(int AlphaBlendValue MEMBER AlphaBlendValue)
    Q_PROPERTY(bool TransparentColor MEMBER TransparentColor)
    Q_PROPERTY(QColor TransparentColorValue MEMBER TransparentColorValue)
    Q_PROPERTY(bool Ctl3D MEMBER Ctl3D)
    Q_PROPERTY(TFormStyle FormStyle MEMBER FormStyle)
    Q_PROPERTY(TPosition Position MEMBER Position)
    Q_PROPERTY(TFormBorderStyle BorderStyle MEMBER BorderStyle)

    explicit TFormConfig(QObject* parent = nullptr);

    QString Caption = QStringLiteral("WQPanelForm");
    bool AlphaBlend = false;
    int AlphaBlendValue = 255;
    TBorderIcons BorderIcons = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    bool TransparentColor = false;
    QColor TransparentColorValue;
    // Kept for the forms that set it; the look of Qt's widgets has no 3D switch.
    bool Ctl3D = true;
    TFormStyle FormStyle = fsNormal;
    TPosition Position = poDefaultPosOnly;
    TFormBorderStyle BorderStyle = bsSizeable;

    // Copies the settings onto the window (before it is shown). owner is the window that
    // holds the panel form, for poOwnerFormCenter.
    void Aplicar(QWidget* janela, QWidget* owner) const;
    // Where the window goes by Position, once its size is known; leaves it alone otherwise.
    void Posicionar(QWidget* janela, QWidget* owner) const;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFormConfig::TBorderIcons)
