#pragma once

#include "frmsubregistroproduto.h"

class TKxLocateCode;
class TProdutoEmpNatCodSrv;

// "Definição de código de serviço por Empresa / Produto / Cfop": the service
// code a company uses for one product under each CFOP.
class TfrmProdutoEmpNatCodSrv : public TFrmSubRegistroProduto {
    Q_OBJECT
public:
    explicit TfrmProdutoEmpNatCodSrv(QWidget* parent = nullptr);
    ~TfrmProdutoEmpNatCodSrv() override;

    // Opens the register for the company and product, modally, with the given rights.
    static void Executa(int empresa, const QString& produto, const QString& direitos = QStringLiteral("1111"));

    TProdutoEmpNatCodSrv* CodigoServico() const { return m_codigoServico; }

    TKxLocateCode* fk_codigoServico;
    TKxLocateCode* fk_cfop;

protected:
    TSqlComando Pesquisa() const override;
    void EntrouEdicao() override;

private:
    TProdutoEmpNatCodSrv* m_codigoServico;
};
