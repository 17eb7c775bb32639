#pragma once

#include "grfrmpadrao.h"

#include <QString>

class QPushButton;
class TGRFraSel;
class TKxDataSet;

// The list of cells ("Células"), from which cells are added, edited in the
// cell wizard and deleted. Modal; opened by the cell manager with its rights:
//
//   TmanCelulaList::Executa(direitos, parent);
class TmanCelulaList : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TmanCelulaList(QWidget* parent = nullptr);
    ~TmanCelulaList() override;

    static void Executa(const QString& direitos, QWidget* parent = nullptr);

    // Insert, edit, delete as "1"/"0" in characters 1 to 3 ("1111" until set):
    // a button whose right is refused stays disabled.
    QString Direitos() const { return m_direitos; }
    void SetDireitos(const QString& direitos);

    // Re-reads the cells and rebuilds the list.
    void Atualiza();

    // "&Adicionar": asks for the name, then AdicionaNome.
    void btnAddClick();
    // The name as typed: a blank one does nothing; one already listed is
    // refused; otherwise the wizard opens for a new cell.
    void AdicionaNome(const QString& typed);
    void btnEditClick();
    void btnExcClick();
    void btnCloseClick();

    TKxDataSet* qCelulas;
    TGRFraSel* GRFraSel;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnExc;
    QPushButton* btnClose;

protected:
    void FormShow() override;

private:
    void GRFraSelListChange();
    bool Permite(int position) const;
    bool Selecionado() const;
    template <typename Work>
    void Protegido(Work work);

    QString m_direitos = QStringLiteral("1111");
};
