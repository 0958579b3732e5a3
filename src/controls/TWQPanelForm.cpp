#include "TWQPanelForm.h"

#include "TFormConfig.h"
#include "TWQDesignPanel.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

TWQPanelForm::TWQPanelForm(QWidget* owner) : QObject(owner), m_owner(owner)
{
    m_config = new TFormConfig(this);
    m_form = new QDialog(owner ? owner->window() : nullptr);
    m_form->setObjectName(QStringLiteral("Form"));
    auto* layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window and every control on it are watched, each added control too: the window's
    // own events and every key on its way up, without watching the whole application.
    vigiar(m_form);
    connect(this, &QObject::objectNameChanged, this, &TWQPanelForm::renomearPainel);
    m_janela = m_form;
    connect(m_form, &QObject::destroyed, this, [this](QObject* form) {
        m_janela = nullptr;
        if (m_eventos.OnDestroy)
            m_eventos.OnDestroy(form);
    });
}

TWQPanelForm::~TWQPanelForm()
{
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    if (m_form) {
        // The window's own teardown is no business of this component any more.
        esquecer(m_form);
        m_janela = nullptr;
        delete m_form.data();
    }
}

void TWQPanelForm::renomearPainel()
{
    if (m_panel)
        m_panel->setObjectName(objectName() + QStringLiteral("_Panel"));
}

void TWQPanelForm::setPanel(TWQDesignPanel* panel)
{
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    if (!panel || !m_form)
        return;
    renomearPainel();
    // Without its panel the component has nothing to show.
    connect(panel, &QObject::destroyed, this, &QObject::deleteLater);
    const QSize tamanho = panel->width() < 1 ? QSize(m_formWidth, m_formHeight) : panel->size();
    m_form->layout()->addWidget(panel);
    panel->show();
    m_form->resize(tamanho);
}

int TWQPanelForm::Exibir()
{
    if (!m_form)
        return QDialog::Rejected;
    m_eventos = {OnActivate, OnCreate, OnDestroy, OnDeactivate, OnHide, OnShow, OnResize, OnClose, OnCloseQuery};
    if (!m_criado) {
        m_criado = true;
        if (m_eventos.OnCreate)
            m_eventos.OnCreate(m_form);
    }
    m_config->Aplicar(m_form, m_owner);
    if (m_config->TransparentColor) {
        // Pixels of the transparent colour let the screen through.
        const QPixmap imagem = m_form->grab();
        m_form->setMask(imagem.createMaskFromColor(m_config->TransparentColorValue, Qt::MaskInColor));
    } else {
        m_form->clearMask();
    }
    return m_form->exec();
}

void TWQPanelForm::esquecer(QObject* objeto)
{
    objeto->removeEventFilter(this);
    for (QObject* filho : objeto->children())
        esquecer(filho);
}

void TWQPanelForm::vigiar(QObject* objeto)
{
    if (objeto->isWidgetType())
        objeto->installEventFilter(this);
    for (QObject* filho : objeto->children())
        if (filho->isWidgetType())
            vigiar(filho);
}

bool TWQPanelForm::TeclaVista::mesma(const QKeyEvent* e) const
{
    return tipo == e->type() && tecla == e->key() && modificadores == e->modifiers() && texto == e->text() &&
           carimbo == e->timestamp() && repetida == e->isAutoRepeat();
}

bool TWQPanelForm::teclaDaJanela(QObject* watched, QKeyEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !m_form || !(w == m_form || m_form->isAncestorOf(w)))
        return false;
    // A key no control takes travels up the parents, passing here again: it is handled once,
    // at its first stop with KeyPreview, otherwise when it reaches the window itself. The
    // same key (as typed: code, text, modifiers, timestamp) seen next on a parent of the
    // control that had it is that key going up.
    const bool subindo = m_ultimaTecla.mesma(event) && m_ultimaTecla.alvo && w != m_ultimaTecla.alvo &&
                         w->isAncestorOf(m_ultimaTecla.alvo);
    const bool tratada = subindo && m_ultimaTecla.tratada;
    m_ultimaTecla = {event->type(), event->key(), event->modifiers(), event->text(), event->timestamp(),
                     event->isAutoRepeat(), w, tratada};
    if (tratada || (m_keyPreview ? subindo : w != m_form))
        return false;
    m_ultimaTecla.tratada = true;
    int key = event->key();
    if (event->type() == QEvent::KeyPress) {
        if (OnKeyDown)
            OnKeyDown(m_form, key, event->modifiers());
        if (key != 0 && OnKeyPress && !event->text().isEmpty()) {
            QChar c = event->text().at(0);
            OnKeyPress(m_form, c);
            if (c.isNull())
                key = 0;
        }
    } else if (OnKeyUp) {
        OnKeyUp(m_form, key, event->modifiers());
    }
    return key == 0;
}

bool TWQPanelForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tipo = event->type();
    if (!m_janela)
        return false;
    if (tipo == QEvent::ChildAdded) {
        if (QObject* filho = static_cast<QChildEvent*>(event)->child(); filho && filho->isWidgetType())
            vigiar(filho);
        return false;
    }
    if (tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease)
        return teclaDaJanela(watched, static_cast<QKeyEvent*>(event));
    if (watched != m_janela)
        return false;
    const auto avisar = [this](const TNotifyEvent& ev) {
        if (ev)
            ev(m_form);
    };
    switch (tipo) {
    case QEvent::Show:
        avisar(m_eventos.OnShow);
        break;
    case QEvent::Hide:
        avisar(m_eventos.OnHide);
        break;
    case QEvent::Resize:
        avisar(m_eventos.OnResize);
        break;
    case QEvent::WindowActivate:
        avisar(m_eventos.OnActivate);
        break;
    case QEvent::WindowDeactivate:
        avisar(m_eventos.OnDeactivate);
        break;
    case QEvent::Close: {
        bool pode = true;
        if (m_eventos.OnCloseQuery)
            m_eventos.OnCloseQuery(m_form, pode);
        TCloseAction acao = caHide;
        if (pode && m_eventos.OnClose)
            m_eventos.OnClose(m_form, acao);
        if (!pode || acao == caNone) {
            event->ignore();
            return true;
        }
        if (acao == caFree)
            m_form->deleteLater();
        break;
    }
    default:
        break;
    }
    return false;
}
