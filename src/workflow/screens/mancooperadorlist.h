#pragma once

#include "grfrmpadrao.h"

#include <QString>

class QPushButton;
class TGRFraSel;
class TKxDataSet;

// The list of users ("Colaboradores"), from which users are added, edited in
// the user wizard and deleted. Modal; opened by the cell manager with its
// rights (characters 1 to 3: add, edit, delete):
//
//   TmanCooperadorList::Executa(direitos, parent);
class TmanCooperadorList : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TmanCooperadorList(QWidget* parent = nullptr);
    ~TmanCooperadorList() override;

    static void Executa(const QString& direitos, QWidget* parent = nullptr);

    QString Direitos() const { return m_direitos; }
    void SetDireitos(const QString& direitos);

    // Re-reads the users and rebuilds the list.
    void Atualiza();

    // "&Adicionar": asks for the login, then AdicionaLogin.
    void btnAddClick();
    // The login as typed: every space removed; a blank one does nothing; one
    // already listed is refused; otherwise the wizard opens for a new user.
    void AdicionaLogin(const QString& typed);
    void btnEditClick();
    void btnExcClick();
    void btnCloseClick();

    TKxDataSet* qCooperadores;
    TGRFraSel* GRFraSel;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnExc;
    QPushButton* btnClose;

protected:
    void FormShow() override;

private:
    void GRFraSelListChange();
    // Runs a button's work, showing its failure: nothing may cross the event loop.
    template <typename Work>
    void Protegido(Work work);
    bool Permite(int position) const;

    QString m_direitos = QStringLiteral("1111");
};
