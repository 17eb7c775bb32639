#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class QTabWidget;
class TfraProdutoLoteRegistro;
class TKxDBEdit;
class TKxLocateCode;
class TProdutoLote;

// "Lote de produto": a range of serial numbers of one product received from
// a supplier, with its registrations on the page "Lote". Lots are never
// deleted here.
class TfrmProdutoLote final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TfrmProdutoLote(QWidget* parent = nullptr);
    ~TfrmProdutoLote() override;

    TProdutoLote* Lote() const { return m_lote; }

    QGroupBox* grpLote;
    TKxLocateCode* FK_PRODUTO;
    TKxLocateCode* FK_CLIFOR;
    TKxDBEdit* serieInicial;
    TKxDBEdit* serieFinal;
    TKxDBEdit* dataEntrada;
    TKxLocateCode* fk_produtoLoteStatus;
    TKxDBEdit* notaEntrada;
    QTabWidget* pgLote;
    TfraProdutoLoteRegistro* fraRegistros;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void DSStateChange();

    TProdutoLote* m_lote;
};
