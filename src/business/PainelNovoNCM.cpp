/*
 * Builds the "Novo NCM" panel at fixed pixel positions. It holds a read-only yellow section field,
 * a four-digit item field, description and unit fields, and OK and Fechar buttons. Limpar empties
 * the item digits and description between entries.
 */
#include "PainelNovoNCM.h"

#include "controls/TWQButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

PainelNovoNCM::PainelNovoNCM(QWidget* owner) : TWQDesignPanel(owner)
{
    // Drawn hidden on the window; the panel form shows it in its own window.
    hide();
    resize(406, 108);

    // The labels are only placed, not kept; they are children of the panel and are freed with it.
    auto rotulo = [this](const QString& texto, int x, int y) {
        auto* l = new QLabel(texto, this);
        l->setGeometry(x, y, 90, 17);
        return l;
    };
    rotulo(QStringLiteral("Novo NCM"), 8, 8);
    edSecao = new QLineEdit(this);
    edSecao->setObjectName(QStringLiteral("edSecaoNovo"));
    edSecao->setGeometry(8, 26, 45, 21);
    edSecao->setReadOnly(true);
    // Taking no focus lets Tab skip the read-only section and land on the fields the user types
    // in.
    edSecao->setFocusPolicy(Qt::NoFocus);
    QPalette amarelo = edSecao->palette();
    amarelo.setColor(QPalette::Base, QColor(255, 255, 166));
    edSecao->setPalette(amarelo);
    edNCM = new QLineEdit(this);
    edNCM->setObjectName(QStringLiteral("edNCM"));
    edNCM->setGeometry(56, 26, 50, 21);
    edNCM->setMaxLength(4);
    // Digits only, as the suite's digit filter lets through.
    edNCM->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edNCM));
    rotulo(QStringLiteral("Descrição"), 112, 8);
    edDescNCM = new QLineEdit(this);
    edDescNCM->setObjectName(QStringLiteral("edDescNCM"));
    edDescNCM->setGeometry(112, 26, 200, 21);
    rotulo(QStringLiteral("UN Trib."), 318, 8);
    edUNTrib = new QLineEdit(this);
    edUNTrib->setObjectName(QStringLiteral("edUNTrib"));
    edUNTrib->setGeometry(318, 26, 80, 21);
    edUNTrib->setMaxLength(20);

    btOK = new TWQButton(QStringLiteral("OK"), QStringLiteral("OK2"), this);
    btOK->setObjectName(QStringLiteral("btOKNovo"));
    btOK->setGeometry(196, 70, 98, 27);
    btFechar = new TWQButton(QStringLiteral("Fechar"), QStringLiteral("FECHAR"), this);
    btFechar->setObjectName(QStringLiteral("btFecharNovo"));
    btFechar->setGeometry(300, 70, 98, 27);
}

void PainelNovoNCM::Limpar()
{
    // The section and unit are left filled, ready for the next item.
    edNCM->clear();
    edDescNCM->clear();
}
