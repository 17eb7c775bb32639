#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class QWidget;
class TKxDBEdit;
class TKxDBMemo;
class TKxLocateCode;

// The registrations (serials or asset tags) of a product lot. A number is
// unique across every lot of every product; a registration that left the
// stock is never deleted.
class TfraProdutoLoteRegistro final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraProdutoLoteRegistro(QWidget* owner = nullptr);
    ~TfraProdutoLoteRegistro() override;

    // Leaving the number: refused (focus back) when another registration,
    // stored or on screen, has it.
    void RegistroExit();

    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;

    QWidget* pnEdicao;
    TKxDBEdit* Registro;
    TKxDBEdit* descricao;
    TKxLocateCode* fk_produtoLoteRegistroStatus;
    TKxDBEdit* dataGarantia;
    TKxDBMemo* OBSERVACAO;

private:
    void AtualizaPainel();
};
