#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TKxDBEdit;
class TKxLocateCode;
class TMunicipioProduto;

// The ISS rate a municipality charges per service. Opened from the
// municipalities screen for the municipality on display: the creator sets the
// property "pk_municipio" before CreateForm, and every row the form writes
// belongs to that municipality.
class TfrmMunicipioProduto : public TfrmPadraoBusiness {
    Q_OBJECT
    Q_PROPERTY(int pk_municipio READ Municipio WRITE SetMunicipio)
public:
    explicit TfrmMunicipioProduto(QWidget* parent = nullptr);
    ~TfrmMunicipioProduto() override;

    // Creates the form for the municipality, shows it modally and frees it.
    static void Abrir(int municipio);

    int Municipio() const { return m_municipio; }
    void SetMunicipio(int municipio);
    TMunicipioProduto* MunicipioProduto() const { return m_municipioProduto; }

    QWidget* pnlDados;
    TKxLocateCode* FK_PRODUTO;
    TKxDBEdit* aliquotaIss;

protected:
    void FormCreate() override;

private:
    void AtualizaPainel();
    void AplicaPesquisa();

    TMunicipioProduto* m_municipioProduto;
    int m_municipio = -1;
    bool m_editando = false;
};
