#pragma once

#include "grfrmpadraowizard.h"

#include <QList>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TKxDBEdit;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;

// "Informações sobre Royalties": the royalty licensors with the payment
// condition of their titles, and the products each licenses with the rates.
// Licensors chosen together are saved one by one; a licensor with products
// is not deleted, and a product is licensed once per licensor.
class TfrmRoyaltiesInfoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmRoyaltiesInfoNNF(QWidget* parent = nullptr);
    ~TfrmRoyaltiesInfoNNF() override;

    TKxDbGrid* grdLicenciadores;
    QComboBox* cbCondPagto;
    QLabel* lblPendente;
    QPushButton* btnAdiciona;
    QPushButton* btnExclui;
    QPushButton* btnGrava;
    QWidget* tsProdutos;
    TKxToolNavigator* navProdutos;
    TKxDbGrid* grdProdutos;
    TKxLocateCode* lcProduto;
    TKxDBEdit* edtRoyalties;
    TKxDBEdit* edtPis;
    TKxDBEdit* edtCofins;

    TKxDataSet* Licenciadores() const { return m_licenciadores.get(); }
    TKxDataSet* Produtos() const { return m_produtos.get(); }
    const QList<qint64>& Pendentes() const { return m_pendentes; }

    // Chooses suppliers to become licensors; `escolhidos` given, no list is shown.
    void btnAdicionaClick(const QList<qint64>& escolhidos = {});
    void btnGravaClick();
    void btnExcluiClick();
    // The licensor under the cursor; 0 when none.
    qint64 LicenciadorAtual() const;
    void CarregaLicenciadores(qint64 posicionaEm = 0);
    void CarregaProdutos();

protected:
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void AtualizaBotoes();
    void HabilitaProduto(bool ligado);

    std::unique_ptr<TKxDataSet> m_licenciadores;
    std::unique_ptr<TKxDataSet> m_produtos;
    TKxDataSource* m_dsLicenciadores;
    TKxDataSource* m_dsProdutos;
    QList<qint64> m_pendentes;
    qint64 m_licenciador = 0;
};
