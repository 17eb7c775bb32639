#pragma once

#include "manperfildefinicao.h"

class QCheckBox;
class QToolButton;
class TLabelDbCheckBox;

// The data page of a collection (CNAB) profile: besides the shared fields,
// the payment form of the settlements a return creates, the remittance
// folder, the file and our-number sequences and the bank-slip flags. With the
// right "actSelConOutraEmpresa" the account dialog may list other companies'
// accounts.
class TmanCNABDefinicao final : public TmanPerfilDefinicao {
    Q_OBJECT
public:
    explicit TmanCNABDefinicao(QWidget* parent = nullptr);
    ~TmanCNABDefinicao() override;

    int ChavePerfil() const { return m_chavePerfil; }
    void SetChavePerfil(int chave) { m_chavePerfil = chave; }
    // The folder dialog into CAMINHOARQUIVO.
    void SpeedButton1Click();

    TLabelDBLookupCmb* FK_TIPODOC;
    TLabelDBEdit* CAMINHOARQUIVO;
    QToolButton* SpeedButton1;
    TLabelDBEdit* Arq_Sequencia;
    TLabelDBEdit* NOSSONUMERO_SEQUENCIA;
    TLabelDbCheckBox* ConcatFk_CliFor;
    TLabelDbCheckBox* ForcarDigitoSantander;
    TLabelDbCheckBox* ValidarNnFinCRec;
    // A return whose document number reads all zeros looks the title up by its bank number.
    TLabelDbCheckBox* NumBancarioComoDocto;
    QCheckBox* chkSelConOutraEmpresa;

protected:
    int LayoutDaGrade() const override;
    bool LimpaGradeSemLayout() const override { return true; }
    QString SqlContasVisiveis() const override;
    bool PermiteOutrasEmpresas() const override;

private:
    TKxDataSet* m_tiposDoc;
    int m_chavePerfil = -1;
};
