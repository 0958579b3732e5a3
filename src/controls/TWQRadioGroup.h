#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A group of radio buttons, one per item, laid out in columns; its frame and caption can be
// hidden (Borders) while the buttons still show.
class TWQRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(bool Borders READ Borders WRITE setBorders)
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex NOTIFY OnClick)
    Q_PROPERTY(int Columns READ Columns WRITE setColumns)

public:
    explicit TWQRadioGroup(QWidget* owner = nullptr);

    bool Borders() const { return m_borders; }
    void setBorders(bool borders);
    QStringList Items() const { return m_items; }
    void setItems(const QStringList& items);
    // -1 when no button is chosen.
    int ItemIndex() const;
    void setItemIndex(int indice);
    int Columns() const { return m_columns; }
    void setColumns(int colunas);
    QRadioButton* Botao(int indice) const;

signals:
    void OnClick(int indice);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void montar();

    bool m_borders = true;
    QStringList m_items;
    int m_columns = 1;
    QButtonGroup* m_grupo = nullptr;
    QGridLayout* m_layout = nullptr;
};
