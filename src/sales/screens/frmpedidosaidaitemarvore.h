#pragma once

#include "kxvalues.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxLocateCode;

// "Detalhes do produto": the item's own copy of its product's component tree,
// scaled to the item's measures when first taken from the product, costed row
// by row and marked up to the item's final value. Nothing is written before
// "&Finalizar", which replaces the item's saved tree in one transaction.
class TFrmPedidoSaidaItemArvore final : public QDialog {
    Q_OBJECT
public:
    TFrmPedidoSaidaItemArvore(qint64 item, const QString& produto, QWidget* parent = nullptr);
    ~TFrmPedidoSaidaItemArvore() override;

    // The item's final value, or nothing when it was never worked out (the
    // item's price then stays as it is).
    static std::optional<TKxDecimal> Executa(qint64 item, const QString& produto, const TKxDecimal& largura,
                                             const TKxDecimal& comprimento, const TKxDecimal& altura);

    // Reads the saved rows, or the product's tree scaled to the item's measures.
    void CarregaArvore(const TKxDecimal& largura, const TKxDecimal& comprimento, const TKxDecimal& altura);
    // The current row's total from its unit cost, quantity and loss.
    void CalculaCustoTotal();
    void CalculaQuantidadePorMedidas();
    // The summary's cost from the rows and the final value with the margin.
    void Recalcula();
    void MargemLucroExit();
    void qtdeExit();
    void btnIncluirClick();
    void btnExcluirClick();
    // Replaces the item's saved tree; the error reaches the caller and nothing changes.
    void Grava();
    void btnFinishClick();

    // The row total of a tree row: unit cost x (quantity unless fixed) x (1 + loss %).
    static TKxDecimal CustoTotalLinha(const TKxDecimal& custoUnit, const TKxDecimal& quantidade, bool valorFixo,
                                      const TKxDecimal& perda);

    std::optional<TKxDecimal> ValorFinal() const { return m_valorFinal; }
    TKxDecimal CustoTotal() const { return m_custoTotal; }
    TKxDecimal MargemLucro() const;
    TKxDataSet* Arvore() const { return m_arvore.get(); }

    TKxDbGrid* gdArvore = nullptr;
    TKxLocateCode* lbProdutoFilho = nullptr;
    TKxLocateCode* fk_tipomateriaprima = nullptr;
    TKxDBEdit* qtde = nullptr;
    TKxDBEdit* perda = nullptr;
    TKxDBEdit* custounit = nullptr;
    TKxDBEdit* comprimento = nullptr;
    TKxDBEdit* largura = nullptr;
    TKxDBEdit* altura = nullptr;
    TKxDBEdit* custototal = nullptr;
    TKxDBEdit* qtdepecas = nullptr;
    TKxDbCheckBox* valorfixo = nullptr;
    TKxDBEdit* ordem = nullptr;
    TKxDBEdit* observacao = nullptr;
    QLabel* lblProdutoPai = nullptr;
    QLineEdit* edtMargemLucro = nullptr;
    QLineEdit* edtCustoTotal = nullptr;
    QLineEdit* edtValorFinal = nullptr;
    QPushButton* btnIncluir = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnRecalcular = nullptr;
    QPushButton* btnFinish = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    TKxDecimal CustoMedio(const QString& componente) const;
    void MostraResumo();

    qint64 m_item = 0;
    QString m_produto;
    std::unique_ptr<TKxDataSet> m_arvore;
    TKxDataSource* m_ds = nullptr;
    TKxDecimal m_custoTotal;
    std::optional<TKxDecimal> m_valorFinal;
};
