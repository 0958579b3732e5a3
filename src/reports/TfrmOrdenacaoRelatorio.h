#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;
class QToolButton;
class TdmFastReport;

// The report's ordering dialog ("dpOrdenacao"): available fields on the left, ordering
// fields on the right, moved by double clicks and put in order with the up and down
// buttons; descending order and, for reports over several datasets, the dataset list.
class TfrmOrdenacaoRelatorio : public QDialog
{
    Q_OBJECT
public:
    TfrmOrdenacaoRelatorio(TdmFastReport& runner, QWidget* parent = nullptr);

    QListWidget* listDisp() const { return m_disp; }
    QListWidget* listSelec() const { return m_selec; }
    QComboBox* cbListaDB() const { return m_listaDB; }
    QCheckBox* cbOrdenarDecrescente() const { return m_decrescente; }
    QToolButton* sbUp() const { return m_up; }
    QToolButton* sbDown() const { return m_down; }
    QToolButton* sbOrdenarCamposDisp() const { return m_ordenarDisp; }

    // The dataset shown (user name) and the ordering text built from the lists.
    QString Dataset() const;
    QString Ordem() const;
    // Fills both lists for one dataset from its stored ordering.
    void PreencherCampos(const QString& dataset);

private:
    void mover(int passo);

    TdmFastReport& m_runner;
    QListWidget* m_disp = nullptr;
    QListWidget* m_selec = nullptr;
    QComboBox* m_listaDB = nullptr;
    QCheckBox* m_decrescente = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QToolButton* m_ordenarDisp = nullptr;
};
