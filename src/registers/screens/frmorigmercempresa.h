#pragma once

#include "frmsubregistroproduto.h"

#include <QStringList>

class TKxLocateCode;
class TLabelDBComboBox;
class TOrigMercEmpresa;

// "Origem de Mercadoria por Empresa": the goods-origin digit of one product
// per company.
class TFrmOrigMercEmpresa : public TFrmSubRegistroProduto {
    Q_OBJECT
public:
    explicit TFrmOrigMercEmpresa(QWidget* parent = nullptr);
    ~TFrmOrigMercEmpresa() override;

    // Opens the register for the product, modally, with the given rights.
    static void Executa(const QString& produto, const QString& direitos = QStringLiteral("1111"));
    // The texts of the digits "0" to "8", each as digit, " - " and text.
    static QStringList TextosOrigem();

    TOrigMercEmpresa* OrigMerc() const { return m_origMerc; }

    TLabelDBComboBox* Origem;
    TKxLocateCode* Fk_Empresa;

protected:
    TSqlComando Pesquisa() const override;
    void NovaLinha() override;

private:
    TOrigMercEmpresa* m_origMerc;
};
