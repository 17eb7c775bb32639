#pragma once

#include "business.h"

// A fiscal printer whose day files the import accepts, named by the serial of its
// fiscal memory (unique), with its number in the shop and its first map number.
class TECFLista : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_ecflista = 1,
        codmfd,
        fk_configimport,
        codfiscalmfd,
        numeroprimeiromapa,
        numeroMaquina,
    };

    Q_INVOKABLE explicit TECFLista(QObject* owner = nullptr);
    ~TECFLista() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
