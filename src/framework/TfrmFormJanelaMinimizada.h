#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;
class TfMdiChild;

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
    void Restaurar();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void pintarLegenda(bool destacada);

    QPointer<TfMdiChild> m_janela;
    QRect m_geometria;
    QLabel* m_legenda = nullptr;
};
