#pragma once

#include "frmsubregistroproduto.h"

class TFatProdutoCodAlternativo;
class TKxDBEdit;
class TLabelDBEdit;

// "Códigos Alternativos": the other codes by which one product is known.
class TFrmCodigoAlternativo : public TFrmSubRegistroProduto {
    Q_OBJECT
public:
    explicit TFrmCodigoAlternativo(QWidget* parent = nullptr);
    ~TFrmCodigoAlternativo() override;

    // Opens the register for the product, modally, with the given rights.
    static void Executa(const QString& produto, const QString& direitos = QStringLiteral("1111"));

    TFatProdutoCodAlternativo* CodAlternativo() const { return m_codAlternativo; }

    TKxDBEdit* edtCodigo;
    TLabelDBEdit* edtCodigoAlternativo;

protected:
    TSqlComando Pesquisa() const override;
    void NovaLinha() override;

private:
    TFatProdutoCodAlternativo* m_codAlternativo;
};
