#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TKxDBEdit;
class TOcorrenciaCartaCorrecao;

// "Ocorrência de Carta de Correção": the occurrence codes the printed
// correction letter names for each corrected item.
class TFrmOcorrenciaCartaCorrecao final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmOcorrenciaCartaCorrecao(QWidget* parent = nullptr);
    ~TFrmOcorrenciaCartaCorrecao() override;

    TOcorrenciaCartaCorrecao* Ocorrencia() const { return m_ocorrencia; }

    QWidget* pnlDados;
    TKxDBEdit* edCodigo;
    TKxDBEdit* edDescricao;

protected:
    void FormCreate() override;

private:
    void DSStateChange();

    TOcorrenciaCartaCorrecao* m_ocorrencia;
};
