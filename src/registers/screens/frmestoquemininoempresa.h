#pragma once

#include "frmsubregistroproduto.h"

class TFatProdEstqMinEmpresa;
class TKxDBEdit;
class TKxLocateCode;

// "Estoque Minino por Empresa": the minimum stock of one product per company.
class TFrmEstoqueMininoEmpresa : public TFrmSubRegistroProduto {
    Q_OBJECT
public:
    explicit TFrmEstoqueMininoEmpresa(QWidget* parent = nullptr);
    ~TFrmEstoqueMininoEmpresa() override;

    // Opens the register for the product, modally, with the given rights.
    static void Executa(const QString& produto, const QString& direitos = QStringLiteral("1111"));

    TFatProdEstqMinEmpresa* EstoqueMinimo() const { return m_estoqueMinimo; }

    TKxLocateCode* FK_Empresa;
    TKxDBEdit* EstoqueMin;

protected:
    TSqlComando Pesquisa() const override;
    void NovaLinha() override;

private:
    TFatProdEstqMinEmpresa* m_estoqueMinimo;
};
