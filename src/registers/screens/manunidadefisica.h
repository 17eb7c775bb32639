#pragma once

#include "manlocalpadrao.h"

class TDmProd;
class TLabelDBEdit;

// "Unidade Física de Estoque": the units of measure, keyed by the code the
// user types, with the factor that converts quantities between units.
class TManUnidadeFisica : public TManLocalPadrao {
    Q_OBJECT
public:
    explicit TManUnidadeFisica(QWidget* parent = nullptr);
    ~TManUnidadeFisica() override;

    TDmProd* DmProduto() const { return m_dmProd; }

    TLabelDBEdit* ldbUnidadeFisica;
    TLabelDBEdit* ldbDescricao;
    TLabelDBEdit* ldbFator;
    TLabelDBEdit* UnFci;

    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    QVector<TRegra> Regras() override;
    QVariant ValorParametro(const QString& chave) const override;
    void IniciouEdicao(bool novo) override;
    // A failed save or delete is told with the standard error box.
    bool AvisaErroExcluir() const override { return true; }
    bool AvisaErroGravar() const override { return true; }

private:
    TManUnidadeFisica(QWidget* parent, TDmProd* dm);

    TDmProd* m_dmProd;
};
