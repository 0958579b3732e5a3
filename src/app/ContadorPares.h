#pragma once

#include <QHash>
#include <QStaticText>
#include <QStyleOptionFrame>
#include <QWidget>

// The pairs counter under the scanning window's fields: a read-only field with one number,
// centred. It changes at every posting; a line edit lays its whole text out again for each
// change and paints a cursor, a selection and its layout for it. Here each character is laid
// out once and the number is drawn from those, on the same panel a read-only line edit has.
class ContadorPares : public QWidget
{
    Q_OBJECT
public:
    explicit ContadorPares(QWidget* parent = nullptr);

    QString text() const { return m_texto; }
    void setText(const QString& texto);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    struct Caractere
    {
        QStaticText texto;
        qreal avanco = 0;
    };
    const Caractere& caractere(QChar c) const;
    QRect areaTexto(const QStyleOptionFrame& opcao) const;

    QString m_texto;
    mutable QHash<QChar, Caractere> m_caracteres;
};
