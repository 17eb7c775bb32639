#pragma once

#include "entidadecustom.h"

// A business rule (ALLREGRANEGOCIO): which questionnaire a kind of document
// asks. Rule 1 is the service orders', 3 the equipment contracts', 4 the
// technical calls'.
class TClassRegraNegocio : public TEntidadeCustom {
public:
    static constexpr int RegraOrdemServico = 1;
    static constexpr int RegraContratoServico = 3;
    static constexpr int RegraChamadoTecnico = 4;

    // The first questionnaire of the rule; 0 when none, or after showing the
    // error of a failed search.
    static qint64 QuestionarioDaRegra(qint64 regra);

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;
};
