#pragma once

#include "manlocalpadrao.h"

class QPushButton;
class TKxLocateCode;
class TLabelDBEdit;

// The municipalities ("Municípios"): name, state, the codes the fiscal and
// tax files ask for, and the general ISS rate. A new municipality takes the
// next key of the table; the key is never typed.
//
// The button of the ISS rates per service opens the screen registered as
// "TfrmMunicipioProduto" (hidden while none is): it is created through the
// screen registry, receives the municipality's key in its property
// "pk_municipio", is run modally and freed.
class TManMunicipios : public TManLocalPadrao {
    Q_OBJECT
public:
    explicit TManMunicipios(QWidget* parent = nullptr);
    ~TManMunicipios() override;

    TLabelDBEdit* PK_MUNICIPIO;
    TLabelDBEdit* Municipio;
    TKxLocateCode* FK_UF;
    TLabelDBEdit* CodIr;
    TLabelDBEdit* CodIbge;
    TLabelDBEdit* CodGia;
    TLabelDBEdit* CodZfm;
    TLabelDBEdit* AliqIss;
    QPushButton* btnIssProduto;

    void btnIssProdutoClick();

protected:
    void FormShow() override;
    QVector<TRegra> Regras() override;
    void IniciouEdicao(bool novo) override;
    bool AvisaErroExcluir() const override { return true; }
    bool AvisaErroGravar() const override { return true; }

private:
    void AtualizaBotaoIss();
};
