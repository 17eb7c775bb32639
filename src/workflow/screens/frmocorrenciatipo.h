#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TKxDBEdit;
class TOcorrenciaTipo;

// Register of the occurrence types. The system's own types (keys below 900)
// are shown but cannot be changed.
class TFrmOcorrenciaTipo : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmOcorrenciaTipo(QWidget* parent = nullptr);
    ~TFrmOcorrenciaTipo() override;

    TOcorrenciaTipo* OcorrenciaTipo() const { return m_ocorrenciaTipo; }

    QWidget* pnlDados;
    TKxDBEdit* id;
    TKxDBEdit* descricao;

protected:
    void FormCreate() override;

private:
    void AtualizaPainel();

    TOcorrenciaTipo* m_ocorrenciaTipo;
};
