#pragma once

#include <QDialog>

class QGroupBox;
class QStandardItemModel;
class QTableView;
class TWQButton;
class TdmFastReport;

// Lists the reports stored for a window key; "Imprimir" or a double click chooses one.
class TfrmFastRepSelec : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFastRepSelec(TdmFastReport& runner, QWidget* parent = nullptr);

    int Codigo() const { return m_codigo; }
    QString Usuario;
    bool ProtegerPadrao = false;
    // Enables "Alterar" for the support user (it stays hidden either way).
    void AtualizarBotoes();

    QTableView* dbgRepForm() const { return m_grade; }
    TWQButton* btVisualizar() const { return m_btVisualizar; }
    TWQButton* btModificar() const { return m_btModificar; }
    TWQButton* btDesistir() const { return m_btDesistir; }

    void btVisualizarClick();
    void btModificarClick();
    void btDesistirClick();

private:
    int codigoAtual() const;
    int padraoAtual() const;

    TdmFastReport& m_runner;
    int m_codigo = 0;
    QTableView* m_grade = nullptr;
    QStandardItemModel* m_modelo = nullptr;
    TWQButton* m_btVisualizar = nullptr;
    TWQButton* m_btModificar = nullptr;
    TWQButton* m_btDesistir = nullptr;
};
