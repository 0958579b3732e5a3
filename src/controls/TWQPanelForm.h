#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>

#include <QDialog>

class QKeyEvent;
class QWidget;
class TFormConfig;
class TWQDesignPanel;

// A small modal dialog without a class of its own: the panel drawn on the owning window is
// moved into a window created with the component and shown there by Exibir, with the window
// settings of FormConfig and the window events given here. Callers close it by closing Form().
class TWQPanelForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int FormWidth READ FormWidth WRITE setFormWidth)
    Q_PROPERTY(int FormHeight READ FormHeight WRITE setFormHeight)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE setKeyPreview)

public:
    enum TCloseAction
    {
        caNone,
        caHide,
        caFree,
        caMinimize
    };

    using TNotifyEvent = std::function<void(QObject* sender)>;
    using TCloseEvent = std::function<void(QObject* sender, TCloseAction& action)>;
    using TCloseQueryEvent = std::function<void(QObject* sender, bool& canClose)>;
    // A handler may set key to 0 to swallow it.
    using TKeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;
    using TKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;

    // owner: the window the panel is drawn on; the dialog is centred on it by poOwnerFormCenter.
    explicit TWQPanelForm(QWidget* owner);
    ~TWQPanelForm() override;

    int FormWidth() const { return m_formWidth; }
    void setFormWidth(int w) { m_formWidth = w; }
    int FormHeight() const { return m_formHeight; }
    void setFormHeight(int h) { m_formHeight = h; }
    TWQDesignPanel* Panel() const { return m_panel; }
    void setPanel(TWQDesignPanel* panel);
    TFormConfig* FormConfig() const { return m_config; }
    QDialog* Form() const { return m_form; }

    // The window's events, copied onto the window by Exibir.
    TNotifyEvent OnActivate, OnCreate, OnDestroy, OnDeactivate, OnHide, OnShow, OnResize;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    // The key events and KeyPreview reach the window at any time.
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    bool KeyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool preview) { m_keyPreview = preview; }

    // Applies FormConfig and the events, then shows the window modally; returns its result.
    int Exibir();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Eventos
    {
        TNotifyEvent OnActivate, OnCreate, OnDestroy, OnDeactivate, OnHide, OnShow, OnResize;
        TCloseEvent OnClose;
        TCloseQueryEvent OnCloseQuery;
    };

    // A key as typed, and the control it was last seen on.
    struct TeclaVista
    {
        QEvent::Type tipo = QEvent::None;
        int tecla = 0;
        Qt::KeyboardModifiers modificadores;
        QString texto;
        ulong carimbo = 0;
        bool repetida = false;
        QPointer<QWidget> alvo;
        bool tratada = false; // the window's key events have had it

        bool mesma(const QKeyEvent* e) const;
    };

    void renomearPainel();
    void vigiar(QObject* objeto);
    void esquecer(QObject* objeto);
    bool teclaDaJanela(QObject* watched, QKeyEvent* event);

    QPointer<QWidget> m_owner;
    QPointer<QDialog> m_form;
    QObject* m_janela = nullptr; // the same window, compared as an object (also while it is destroyed)
    QPointer<TWQDesignPanel> m_panel;
    TFormConfig* m_config = nullptr;
    Eventos m_eventos;
    // The key on its way and where it was last seen, to tell a new key from one going up.
    TeclaVista m_ultimaTecla;
    bool m_criado = false;
    bool m_keyPreview = false;
    int m_formWidth = 0;
    int m_formHeight = 0;
};
