#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <memory>

class QWidget;
class TKxDBEdit;
class TLabelDbCheckBox;
class TLabelDBEdit;
class TTipoMateriaPrima;
class TTipoMateriaPrimaHandle;

// "Tipo de Matereia Prima": the raw-material types that classify the rows of
// a product's structure, each telling which dimensions apply. A saved type is
// handed to the outside interchange (kind 70) once its save is committed.
class TFrmTipoMateriaPrima : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmTipoMateriaPrima(QWidget* parent = nullptr);
    ~TFrmTipoMateriaPrima() override;

    TTipoMateriaPrima* TipoMateriaPrima() const { return m_tipo.get(); }

    QWidget* pnlDados;
    TKxDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    TLabelDbCheckBox* ckbLargura;
    TLabelDbCheckBox* ckbComprimento;
    TLabelDbCheckBox* ckbAltura;

    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void AtualizaPainel();
    void AplicaPesquisa();

    std::unique_ptr<TTipoMateriaPrima> m_tipo;
    std::unique_ptr<TTipoMateriaPrimaHandle> m_handle;
};
