#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class QTabWidget;
class QWidget;
class TClassifFiscal;
class TFraFcp;
class TFraSubTribut;
class TKxDBEdit;
class TKxLocateCode;

// Register of the fiscal classifications (NCM) with their substitution rules
// per state and their poverty-fund rates, saved together.
class TFrmClassFiscal : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmClassFiscal(QWidget* parent = nullptr);
    ~TFrmClassFiscal() override;

    TClassifFiscal* ClassifFiscal() const { return m_classifFiscal; }

    QWidget* pnlDados;
    TKxDBEdit* CodigoReduzido;
    TKxDBEdit* Descricao;
    TKxDBEdit* Classificacao;
    TKxDBEdit* Excecao;
    TKxDBEdit* Desmembramento;
    QGroupBox* gbEntrada;
    TKxDBEdit* IPIEntrada;
    TKxDBEdit* ImpostoImport;
    TKxDBEdit* IpiEmValorEntrada;
    TKxLocateCode* FK_SITTRIBIPIEntrada;
    QGroupBox* gbOutros;
    TKxDBEdit* IPISaida;
    TKxDBEdit* IPIEmValor;
    TKxDBEdit* MargemLucro;
    TKxLocateCode* FK_SITTRIBIPISaida;
    TKxLocateCode* FK_Empresa;
    TKxDBEdit* Cest;
    QTabWidget* pcDetalhes;
    QWidget* tsSubTributaria;
    QWidget* tsFcp;
    TFraSubTribut* FraSubTribut;
    TFraFcp* FraFcp;

    // Entering "Desmembramento" on a new classification proposes the next
    // split of the typed code.
    void DesmembramentoEnter();

protected:
    void FormCreate() override;

private:
    void AtualizaPainel();

    TClassifFiscal* m_classifFiscal;
    bool m_editando = false;
};
