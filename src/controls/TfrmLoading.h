#pragma once

#include <QFrame>
#include <QPixmap>
#include <QVector>

class QLabel;
class QTimer;

// The waiting box: an animation and a text on a light blue box laid over a panel while a
// background query runs. MostrarAguarde and OcultarAguarde below show and hide the one box.
class TfrmLoading : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kAltura = 85;
    static constexpr int kQuadros = 23;

    explicit TfrmLoading(QWidget* parent = nullptr);

    bool Esticar() const { return m_esticar; }
    void setEsticar(bool esticar) { m_esticar = esticar; }
    QString Texto() const;
    void setTexto(const QString& texto);
    QLabel* lblText() const { return m_lblText; }
    QLabel* animacao() const { return m_animacao; }
    QTimer* Animacao() const { return m_timer; }
    // Places the animation and the text: stretched across the given width, or a box as
    // wide as its contents centred in its parent.
    void Layout();

    static QPixmap Quadro(int indice);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void proximoQuadro();

    QLabel* m_lblText = nullptr;
    QLabel* m_animacao = nullptr;
    QTimer* m_timer = nullptr;
    QVector<QPixmap> m_quadros;
    int m_quadro = 0;
    bool m_esticar = false;
    bool m_posicionando = false;
};

// Shows the waiting box over panel with the text; stretch lays it across the panel's width.
void MostrarAguarde(QWidget* painel, const QString& texto, bool esticar);
// Closes the waiting box, if one shows, and gives the focus back to the window that had it.
void OcultarAguarde();
// The waiting box on screen, or nullptr.
TfrmLoading* AguardeAtual();
