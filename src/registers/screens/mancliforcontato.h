#pragma once

#include <QWidget>

class QLineEdit;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TManCliFor;
class TToolNavigator;

// The contacts of a party (tab "&Contatos" of the clients and suppliers
// screen), saved with the party.
class TFraCliForContato final : public QWidget {
    Q_OBJECT
public:
    explicit TFraCliForContato(TManCliFor* form, QWidget* parent = nullptr);
    ~TFraCliForContato() override;

    TToolNavigator* tnContatos;
    QLineEdit* edtLocalizar;
    TKxDbGrid* grdContatos;
    QWidget* gbDados;
    TLabelDBEdit* ldbNome;
    TLabelDBEdit* ldbFone;
    TLabelDBEdit* ldbRamal;
    TLabelDBEdit* ldbDataNascimento;
    TLabelDBEdit* ldbEmail;
    TLabelDBEdit* ldbFax;
    TLabelDbCheckBox* ldbPadrao;
    TLabelDBEdit* ldbCelular;
    TLabelDBEdit* ldbIndicacao;
    TLabelDBEdit* ldbIM;
    TLabelDBEdit* ldbRG;
    TLabelDbCheckBox* ldbAtivo;
    TLabelDBEdit* ldbCEP;
    TLabelDBEdit* ldbEnder;
    TLabelDBEdit* ldbNum;
    TLabelDBEdit* ldbComplemento;
    TLabelDBEdit* ldbBairro;
    TKxLocateCode* ldbMunicipio;
    TKxLocateCode* ldbEstado;
    TKxLocateCode* ldbPais;
    TKxLocateCode* ldbTipoContato;
    TKxLocateCode* ldbDepartamento;

    // Moves to the first contact whose name begins with the text, case ignored.
    void Localiza(const QString& texto);
    // The postal-code look-up of the contact's own address.
    void ConsultaCep();
    void MunicipioEscolhido();
    void tnContatosBeforeManagerRec(int operation, bool& trap);
    void tnContatosAfterManagerRec(int operation, bool erroTrans);

private:
    void CriaCampos();

    TManCliFor* m_form;
};
