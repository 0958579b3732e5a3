#pragma once

#include <QString>
#include <QStringList>

// One entry of the parameter catalogue: a PARAM setting (group and name), the windows it
// belongs to, its description and the values it admits. Valor and ValorLido are working
// fields of the form parameters panel; the catalogue fills only the others.
class TParametro
{
public:
    // How the panel's search compares, in the order of its search mode list.
    enum TipoPesquisa
    {
        tpNomeDescricao = 0,
        tpNome = 1,
        tpDescricao = 2
    };

    QString Grupo;
    QString Nome;
    QStringList Opcoes;  // empty for a free-value entry
    QString Formularios; // upper-cased window names separated by commas
    QString Descricao;
    QString Valor;
    QString ValorLido;

    // True when one of the names in Formularios equals the (upper-cased) window name.
    bool PertenceAoFormulario(const QString& nomeFormularioMaiusculo) const;

    // Index of the last option equal to Valor when both are upper-cased; -1 when none is.
    int IndiceOpcaoDoValor() const;

    // True when the upper-cased text occurs in the upper-cased name, description or both,
    // as the search mode says; an unknown mode matches nothing.
    bool AtendePesquisa(int tipoPesquisa, const QString& texto) const;

    // The text the panel copies to the clipboard to quote the parameter.
    QString TextoReferencia() const;

    // Reads the PARAM value (empty when there is no row) into Valor and returns it.
    QString LerValor();
    // Writes one audit entry when Valor differs from ValorLido; nothing otherwise.
    void RegistrarAlteracao();
    // RegistrarAlteracao, then stores Valor in PARAM whether or not it changed.
    void GravarValor();
};
