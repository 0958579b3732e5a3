#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;
class TfMdiChild;
class TWQImage;
class TWQImageList;

// The small tile a minimised child window leaves at the left edge of the main window;
// clicking it brings the window back where it was.
class TfrmFormJanelaMinimizada : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLargura = 296;
    static constexpr int kAltura = 38;

    explicit TfrmFormJanelaMinimizada(TfMdiChild* janela);

    TfMdiChild* janela() const { return m_janela; }
    QRect geometriaOriginal() const { return m_geometria; }
    QString legenda() const;
    static QString legendaPara(const QString& titulo);
    // The background and its two pictures (normal, highlighted), drawn at creation.
    TWQImage* imgFundo() const { return m_imgFundo; }
    TWQImage* imgTrigger() const { return m_imgTrigger; }
    TWQImageList* imgLista() const { return m_imgLista; }
    bool Destacada() const { return m_destacada; }
    // How often the highlight changed; repeated enter or leave events change nothing.
    int TrocasDestaque() const { return m_trocasDestaque; }
    void Restaurar();
    // The one close the tile accepts: its window is back, the tile (and its sub-window) go.
    void FecharAoRestaurar();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void pintarLegenda(bool destacada);
    void destacar(bool destacada);

    QPointer<TfMdiChild> m_janela;
    QRect m_geometria;
    QLabel* m_legenda = nullptr;
    TWQImage* m_imgFundo = nullptr;
    TWQImage* m_wqImage1 = nullptr;
    TWQImage* m_imgTrigger = nullptr;
    TWQImageList* m_imgLista = nullptr;
    bool m_destacada = false;
    bool m_restaurando = false;
    int m_trocasDestaque = 0;
};
