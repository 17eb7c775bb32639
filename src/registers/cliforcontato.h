#pragma once

#include "business.h"

// The contacts of a party (child "Contato" of TCliForGeneric).
class TCliForContato : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_contatoCliFor = 1,
        fone,
        padrao,
        fk_cliFor,
        nome,
        email,
        fax,
        depto,
        ramal,
        ativo,
        indicacao,
        dataaniversario,
        im,
        celular,
    };

    Q_INVOKABLE explicit TCliForContato(QObject* owner = nullptr);
    ~TCliForContato() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
