#pragma once

// Installs this layer's windows as the runner's default windows (selection, previews,
// designer, save questions, print dialog, ordering dialog). The program calls it once
// at start; tests script the runner's windows instead.
class JanelasRelatorio
{
public:
    static void instalar();
};
