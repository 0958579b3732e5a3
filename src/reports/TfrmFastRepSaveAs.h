#pragma once

#include "framework/TfMdiChild.h"

class QLineEdit;
class TWQButton;
namespace db {
class ClientDataSet;
}

// The new report's description; a description already used for the window is refused.
class TfrmFastRepSaveAs : public TfMdiChild
{
    Q_OBJECT
public:
    TfrmFastRepSaveAs(const db::ClientDataSet& lista, QWidget* owner = nullptr);

    QLineEdit* edDesc() const { return m_edDesc; }
    TWQButton* BitBtn1() const { return m_gravar; }
    TWQButton* BitBtn2() const { return m_desistir; }
    void BitBtn1Click();

private:
    const db::ClientDataSet& m_lista;
    QLineEdit* m_edDesc = nullptr;
    TWQButton* m_gravar = nullptr;
    TWQButton* m_desistir = nullptr;
};
