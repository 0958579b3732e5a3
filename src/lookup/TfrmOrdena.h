#pragma once

#include "OrdenaCampos.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;
class TWQSpeedButton;

// "Ordenação dos Campos": captions moved between an available and a chosen list, the
// chosen ones reordered by dragging; on closing they become the ORDER BY clause and are
// saved in the window's section of Parametros.ini, which is read again at that moment so
// that what other programs wrote meanwhile stays.
class TfrmOrdena : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOrdena(QWidget* owner = nullptr);
    ~TfrmOrdena() override;

    void DefinirQuantidade(int n) { m_ordena.DefinirQuantidade(n); }
    void DefinirTitulos(const QString& lista) { m_ordena.DefinirTitulos(lista); }
    void DefinirSecao(const QString& nome) { m_ordena.DefinirSecao(nome); }
    const QStringList& Titulos() const { return m_ordena.Titulos; }
    QString Secao() const { return m_ordena.Secao; }
    // The SQL column of the caption at this position of the chosen list.
    virtual void CampoDoTitulo(int indice, QString& campo);
    QString Ordenacao() const { return m_ordenacao; }

    QListWidget* lbOrdena = nullptr;
    QListWidget* lbFields = nullptr;
    QPushButton* btnMoveRigth = nullptr;
    QPushButton* btnMoveLeft = nullptr;
    QCheckBox* cbDesce = nullptr;
    QPushButton* btnFechar = nullptr;

public slots:
    void MoverParaDireita();
    void MoverParaEsquerda();
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Subclasses set their captions and section here, before the lists are filled.
    virtual void Preparar() {}
    // The column of a caption; the subclasses' table.
    virtual QString ColunaDoTitulo(const QString& titulo) const;

private:
    static void mover(QListWidget* de, QListWidget* para);

    OrdenaCampos m_ordena;
    QString m_ordenacao;
    // The saved choice was read at show; only then may closing replace it.
    bool m_podeGravar = false;
};
