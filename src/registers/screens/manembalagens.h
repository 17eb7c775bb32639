#pragma once

#include "manlocalpadrao.h"

class TDmProd;
class TKxLocateCode;
class TLabelDBEdit;

// "Embalagens de Produtos": the packagings, keyed by the code the user types,
// with their capacity in a unit of measure and their weight.
class TManEmbalagens : public TManLocalPadrao {
    Q_OBJECT
public:
    explicit TManEmbalagens(QWidget* parent = nullptr);
    ~TManEmbalagens() override;

    TDmProd* DmProduto() const { return m_dmProd; }

    TLabelDBEdit* ldbEmbalagem;
    TLabelDBEdit* ldbDescricao;
    TLabelDBEdit* ldbCapacidade;
    TKxLocateCode* ldblcbUnidadeFisica;
    TLabelDBEdit* LabelDBEdit1;

    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    QVector<TRegra> Regras() override;
    QVariant ValorParametro(const QString& chave) const override;
    void IniciouEdicao(bool novo) override;
    // A failed save or delete is told with the standard error box.
    bool AvisaErroExcluir() const override { return true; }
    bool AvisaErroGravar() const override { return true; }
    void TerminouEdicao() override;

private:
    TManEmbalagens(QWidget* parent, TDmProd* dm);

    TDmProd* m_dmProd;
};
