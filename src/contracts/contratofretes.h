#pragma once

#include "business.h"

// A value row of a freight contract: the freight of a vehicle type on a
// route (origin region to destination region) with its percentages.
class TCTRFreteItem : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        PK_ContratoFretesValores = 1,
        Fk_contratofretes,
        Valor,
        Percadvalore,
        Percgris,
        Taxaadicional,
        Fk_RegiaoOrigem,
        Fk_RegiaoDestino,
        Fk_tipoveiculo,
        VlrUnitDescarga
    };

    Q_INVOKABLE explicit TCTRFreteItem(QObject* owner = nullptr);
    ~TCTRFreteItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// A freight contract with a carrier. Once an administrator authorises it,
// only the user who authorised may change it, until the authorisation is
// reversed.
class TCTRFrete : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        PK_ContratoFretes = 1,
        Fk_transp,
        Datageracao,
        Datavalidade,
        Dataautorizacao,
        Fk_coopautorizacao,
        DESCRICAO
    };

    static const QString MsgAlteracaoNaoPermitida;
    static const QString MsgSomenteAdministrador;

    Q_INVOKABLE explicit TCTRFrete(QObject* owner = nullptr);
    ~TCTRFrete() override;

    TCTRFreteItem* GetItens() const;
    bool Autorizado();
    // The contract authorised by the user now; an administrator only. The
    // record is left in edit for the caller to save.
    void Autoriza(int usuario, bool administrador);
    // The authorisation undone: no user, no date. An administrator only.
    void Estorna(bool administrador);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
