#pragma once

#include "business.h"

// An occurrence code that the printed correction letter of a note names for
// each corrected item (table FATOCORRENCIACARTACORRECAO).
class TOcorrenciaCartaCorrecao : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_OcorrenciaCartaCorrecao = 1,
        CodigoOcorrencia,
        Descricao,
    };

    Q_INVOKABLE explicit TOcorrenciaCartaCorrecao(QObject* owner = nullptr);
    ~TOcorrenciaCartaCorrecao() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// The statements of the occurrence register.
class TOcorrenciaCartaCorrecaoDAO final {
public:
    TOcorrenciaCartaCorrecaoDAO() = delete;
    // Kind 1: the search statement; any other kind: empty.
    static QString GetSQL(int tipo);
};

// The one door the register screen uses.
class TOcorrenciaCartaCorrecaoFacade final {
public:
    TOcorrenciaCartaCorrecaoFacade() = delete;
    static QString GetSQL(int tipo) { return TOcorrenciaCartaCorrecaoDAO::GetSQL(tipo); }
};
