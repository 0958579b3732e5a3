#pragma once

#include "TParametro.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

// The catalogue of the suite's PARAM settings, in registration order. It documents the
// settings for the form parameters panel; nobody else reads it, and it holds no defaults.
class TParametrosSistema
{
public:
    enum class Conteudo
    {
        Catalogo, // every entry of the suite, from the embedded data file
        Vazio     // no entries, for registering by hand
    };

    explicit TParametrosSistema(Conteudo conteudo = Conteudo::Catalogo);
    TParametrosSistema(const TParametrosSistema&) = delete;
    TParametrosSistema& operator=(const TParametrosSistema&) = delete;

    const std::vector<std::unique_ptr<TParametro>>& Parametros() const { return m_parametros; }

    TParametro* AdicionarParametro(const QString& grupo, const QString& nome, const QString& formularios,
                                   const QString& descricao);
    // Options are the items of the text between "|", trimmed; empty items are dropped.
    TParametro* AdicionarParametroOpcoes(const QString& grupo, const QString& nome,
                                         const QString& formularios, const QString& descricao,
                                         const QString& opcoes);
    TParametro* AdicionarParametroSN(const QString& grupo, const QString& nome, const QString& formularios,
                                     const QString& descricao);

    // The entries of the named window (any letter case), in descending order of name and,
    // for equal names, the last registered first: the panel stacks each new editor on top,
    // so the user reads them in ascending order. The entries stay owned by the catalogue.
    QList<TParametro*> ParametrosDoFormulario(const QString& nomeFormulario) const;

    // Registers the entries of a data file's text (the format the catalogue's generator
    // writes); throws ESistemaError naming the line when one cannot be read.
    void RegistrarLista(const QString& texto);

private:
    std::vector<std::unique_ptr<TParametro>> m_parametros;
};

// The single catalogue, built on the first call and kept until the program ends.
TParametrosSistema& ParametrosSistema();
