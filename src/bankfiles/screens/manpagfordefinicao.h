#pragma once

#include "manperfildefinicao.h"

// The data page of a supplier-payment (PagFor) profile: besides the shared
// fields, the remittance's default folder (kept without a trailing
// separator) and the file sequence. Its macro grid follows the remittance
// layout only; the account dialog always keeps to the bank.
class TmanPagForDefinicao final : public TmanPerfilDefinicao {
    Q_OBJECT
public:
    explicit TmanPagForDefinicao(QWidget* parent = nullptr);
    ~TmanPagForDefinicao() override;

    // One trailing "/" or "\" off the folder.
    void Arq_CaminhoExit();

    TLabelDBEdit* Arq_Caminho;
    TLabelDBEdit* Arq_Sequencia;

protected:
    int LayoutDaGrade() const override { return Inteiro("FK_EDILAYOUTENVIO"); }
    bool LimpaGradeSemLayout() const override { return false; }
    QString SqlContasVisiveis() const override;
    bool LayoutsDePagamento() const override { return true; }
};
