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
    // One filter on the application sees the window's own events and every key on its way.
    qApp->installEventFilter(this);
    connect(this, &QObject::objectNameChanged, this, &TWQPanelForm::renomearPainel);
    connect(m_form, &QObject::destroyed, this, [this](QObject* form) {
        if (m_eventos.OnDestroy)
            m_eventos.OnDestroy(form);
    });
}

TWQPanelForm::~TWQPanelForm()
{
    qApp->removeEventFilter(this);
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    if (m_form)
        delete m_form.data();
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

bool TWQPanelForm::teclaDaJanela(QObject* watched, QKeyEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !m_form || !(w == m_form || m_form->isAncestorOf(w)))
        return false;
    // A key no control takes travels up the parents, passing here again: it is handled once,
    // at its first stop with KeyPreview, otherwise when it reaches the window itself.
    const bool subindo = event == m_ultimaTecla && m_ultimoAlvo && w != m_ultimoAlvo && w->isAncestorOf(m_ultimoAlvo);
    m_ultimaTecla = event;
    m_ultimoAlvo = w;
    if (subindo || (!m_keyPreview && w != m_form))
        return false;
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
    if (tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease)
        return teclaDaJanela(watched, static_cast<QKeyEvent*>(event));
    if (watched != m_form)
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
