#pragma once

#include <QWidget>

class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TManCliFor;
class TToolNavigator;

// The addresses of a party (tab "&Endereços" of the clients and suppliers
// screen): each address is checked when its row is posted and reaches the
// database with the party's save.
class TFraCliForEndereco final : public QWidget {
    Q_OBJECT
public:
    explicit TFraCliForEndereco(TManCliFor* form, QWidget* parent = nullptr);
    ~TFraCliForEndereco() override;

    TToolNavigator* tnEndereco;
    TKxDbGrid* grdEndereco;
    QWidget* gbDados;
    TLabelDBEdit* ldbEndereco;
    TLabelDBEdit* ldbNumero;
    TLabelDBEdit* ldbComplemento;
    TLabelDBEdit* ldbBairro;
    TLabelDBEdit* ldbCEP;
    TLabelDBEdit* ldbCEI;
    TLabelDBEdit* ldbIE;
    TLabelDBEdit* ldbZFMCodMunicipio;
    TLabelDBEdit* ldbCCM;
    TLabelDBEdit* ldbCodigoSuframa;
    TKxLocateCode* ldbMunicipio;
    TKxLocateCode* ldbEstado;
    TKxLocateCode* ldbPais;
    TKxLocateCode* ldbTransp;
    TKxLocateCode* ldbTranspRedesp;
    TLabelDBEdit* ldbCNPJ;
    TLabelDBEdit* ldbPontoRef;
    TLabelDBEdit* ldbEstacionamento;
    QWidget* gbTipo;
    TLabelDbCheckBox* ldbEndDefault;
    TLabelDbCheckBox* ldbComercial;
    TLabelDbCheckBox* ldbCobranca;
    TLabelDbCheckBox* ldbFaturamento;
    TLabelDbCheckBox* ldbEntrega;

    // Caption and mask of the document and state-registration fields by the person type letter.
    void AjustaTipoPessoa(const QString& letra);
    // The postal-code look-up of the address being edited: fills an empty street only.
    void ConsultaCep();
    // State and ZFM code of the chosen municipality.
    void MunicipioEscolhido();
    // The checks of an address before it is posted; false refuses the post.
    bool ValidaEndereco();
    void tnEnderecoBeforeManagerRec(int operation, bool& trap);
    void tnEnderecoAfterManagerRec(int operation, bool erroTrans);

private:
    void CriaCampos();
    void CriaGrade();

    TManCliFor* m_form;
};
