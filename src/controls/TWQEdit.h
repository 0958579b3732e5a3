#pragma once

#include <QLineEdit>

class QTimer;

// An edit with its own alignment, a digits-only mode and a barcode-reader-only mode. In the
// barcode mode only keys that come as fast as a reader types them stay: after a pause of more
// than two ticks of 10 ms (between the keys' own timestamps) the text typed so far is wiped, pasting is refused, and Enter
// (after the window and the edit's OnKeyDown have seen it) empties the edit for the next scan.
class TWQEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(bool LeitorCodBarras READ LeitorCodBarras WRITE setLeitorCodBarras)
    Q_PROPERTY(bool PermitirSomenteNumeros READ PermitirSomenteNumeros WRITE setPermitirSomenteNumeros)

public:
    enum TAlignment
    {
        taLeftJustify,
        taRightJustify,
        taCenter
    };
    Q_ENUM(TAlignment)

    // The timer's interval and the longest gap between two keys of one reading.
    static constexpr int kIntervaloTimerMs = 10;
    static constexpr int kIntervaloMaximoMs = 2 * kIntervaloTimerMs;

    explicit TWQEdit(QWidget* owner = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment alinhamento);
    bool LeitorCodBarras() const { return m_leitor; }
    void setLeitorCodBarras(bool ativo);
    bool PermitirSomenteNumeros() const { return m_somenteNumeros; }
    void setPermitirSomenteNumeros(bool ativo);

    // 0 idle, 1 a key within the last tick, 2 a key within the last two ticks.
    int EstadoLeitura();
    QTimer* Timer() const { return m_timer; }

signals:
    // Runs before the edit's own handling; setting key to 0 swallows the key.
    void OnKeyDown(int& key, Qt::KeyboardModifiers shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void tick();
    bool descartadaPeloLeitor(const QKeyEvent* event) const;

    TAlignment m_alignment = taLeftJustify;
    bool m_leitor = false;
    bool m_somenteNumeros = false;
    QTimer* m_timer = nullptr;
    qint64 m_ultimaTecla = -1;  // on the key clock, when the last key was handled
    ulong m_ultimoCarimbo = 0;  // the platform's timestamp of that key (0: none)
};
