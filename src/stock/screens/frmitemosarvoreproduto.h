#pragma once

#include "grfrmpadrao.h"

#include <QString>

#include <memory>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Explosão da Arvore do Produto": picks one active product whose structure
// the caller then brings in. Only "OK" hands a product back; "Cancelar" or
// closing the window any other way gives an empty key.
class TFrmItemOSArvoreProduto final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmItemOSArvoreProduto(QWidget* parent = nullptr);
    ~TFrmItemOSArvoreProduto() override;

    // Shows the picker modally and answers the chosen key (empty when none).
    static QString Executa(QWidget* parent = nullptr);

    QString Retorno() const { return m_retorno; }
    void BitBtn1Click();
    void BitBtn2Click();

    TKxLocateCode* FK_PRODUTO;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    std::unique_ptr<TKxDataSet> m_produto;
    TKxDataSource* m_ds;
    QString m_retorno;
};
