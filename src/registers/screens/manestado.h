#pragma once

#include "manlocalpadrao.h"

class TKxLocateCode;
class TLabelDBEdit;

// The states ("Estado"): the two-letter code, typed once and never changed,
// the name, the sales region and the internal ICMS rate the interstate
// sharing uses.
class TManEstado : public TManLocalPadrao {
    Q_OBJECT
public:
    explicit TManEstado(QWidget* parent = nullptr);
    ~TManEstado() override;

    TLabelDBEdit* PK_UF;
    TLabelDBEdit* Estado;
    TKxLocateCode* FK_REGIAO;
    TLabelDBEdit* AliqInternaIcms;
    TLabelDBEdit* CodReceitaIcms;
    TLabelDBEdit* DiaVenctoIcms;

protected:
    QVector<TRegra> Regras() override;
    QVariant ValorParametro(const QString& chave) const override;
    void IniciouEdicao(bool novo) override;
    void TerminouEdicao() override;
    bool AvisaErroExcluir() const override { return true; }
    bool AvisaErroGravar() const override { return true; }
};
