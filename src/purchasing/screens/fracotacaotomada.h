#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include "kxvalues.h"

#include <QList>
#include <QPair>

#include <optional>

class QPushButton;
class TCotacao;
class TCotacaoItem;
class TCotacaoTomada;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxEdit;
class TKxLocateCode;

// The suppliers' offers for the current quotation item (child "Tomada"):
// price, discount, IPI and payment terms per supplier, the award of the
// item, and the net total of each offer with the supplier's general
// discount. A supplier already offering for the item is asked about before
// a second offer is saved.
class TFraCotacaoTomada final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraCotacaoTomada(QWidget* owner = nullptr);
    ~TFraCotacaoTomada() override;

    // The quotation whose supplier terms give the general discount.
    void SetCotacao(TCotacao* cotacao) { m_cotacao = cotacao; }
    TCotacaoTomada* Tomadas() const;
    TCotacaoItem* Item() const;

    // "Total Liquido" of a row of the offers' data set; nothing without a quantity.
    std::optional<TKxDecimal> TotalLiquidoLinha(int linha);
    // The IPI-in rate of the current item's product fiscal class.
    TKxDecimal AliqIpiProduto();
    // The supplier's general discount percentage in the quotation's terms; 0 without terms.
    TKxDecimal PercDescGeral(int fornecedor);

    // --- handlers, also for tests
    void AtualizaValores();
    void DescontoExit();
    void ValorDescExit();
    void btnVencedorClick();
    void btnMenorPrecoItemClick();
    void btnUltimasCotacoesClick();
    void btnInfFornecedorClick();
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

    TKxLocateCode* FK_CLIFOR = nullptr;
    TKxDBEdit* Quantidade = nullptr;
    TKxDBEdit* ValorUnitario = nullptr;
    TKxDBEdit* Desconto = nullptr;
    TKxEdit* ValorIpi = nullptr;
    TKxDBEdit* AliqIcms = nullptr;
    TKxLocateCode* FK_CONDPAGTO = nullptr;
    TKxEdit* ValorDesc = nullptr;
    TKxDbCheckBox* Vencedor = nullptr;
    TKxDbCheckBox* IPIINCLUSO = nullptr;
    QPushButton* btnVencedor = nullptr;
    QPushButton* btnMenorPrecoItem = nullptr;
    QPushButton* btnInfFornecedor = nullptr;
    QPushButton* btnUltimasCotacoes = nullptr;


private:
    void dsStateChange();

    TCotacao* m_cotacao = nullptr;
    // (supplier, item) of the item's offers, taken before a new offer.
    QList<QPair<int, qint64>> m_instantaneo;
    int m_fornecedorExcluido = 0;
};
