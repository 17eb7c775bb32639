#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class QGroupBox;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxLocateCode;

// The ICMS substitution rules of a fiscal classification, one per destination
// state and use. A rule carries either a fixed base per unit or a margin:
// typing one clears the other.
class TFraSubTribut : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraSubTribut(QWidget* owner = nullptr);
    ~TFraSubTribut() override;

    QGroupBox* gbDados;
    TKxLocateCode* FK_UF;
    TKxDBEdit* AliqSubstituicao;
    TKxDBEdit* ValorSubstituicao;
    TKxDbCheckBox* SubTributaria;
    TKxDBEdit* MargemLucro;
    TKxDBEdit* Reducao;
    TKxDbCheckBox* DifAliquota;
    TKxDbCheckBox* DifAliqComIpi;
    TKxDbCheckBox* DifContribuinte;
    TKxDbCheckBox* DifContribComIcms;
    TKxDbCheckBox* CargaLiq;
    TKxDbCheckBox* Icms5291;

    // A value typed in "Valor": the margin goes to 0.
    void ValorSubstituicaoChange();
    // A margin or reduction typed: the fixed value goes to 0.
    void MargemLucroChange();
    // "Diferencial de Aliq." clicked: the IPI box follows it.
    void DifAliquotaClick();

protected:
    void AfterSetBusiness() override;

private:
    void AtualizaPainel();
    void AtualizaDifComIpi();
    void Zera(const char* field);

    bool m_editando = false;
};
