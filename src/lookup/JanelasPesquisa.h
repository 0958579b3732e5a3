#pragma once

// Registers the lookup layer's window classes by the names the search registry uses.
// Names another layer registered already keep that layer's class.
class JanelasPesquisa
{
public:
    static void Registrar();
};
