#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;
class TFraPedidoCentroCusto;
class TItemNotaEntrada;
class TfraPedidoNotaImposto;
class TKxDataSet;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxDbGrid;
class TKxDataSource;
class TKxField;
class TKxLocateCode;
class TNotaEntrada;

// The item editor of the incoming-note screen: the note's items in a grid,
// one item edited at a time through the record navigator, with tabs for the
// cost-centre split, the item taxes, the returns the item received, the
// import declaration with its taxes, and freight, insurance and other
// expenses. It adds the checks of purchases: no item at a zero unit price,
// the rates of import operations, the stock hint and last purchase price, the
// supplier's default fiscal formula, the consumption question and the
// purchase-unit warning.
class TfraNotaEntradaItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraNotaEntradaItem(QWidget* owner = nullptr);
    ~TfraNotaEntradaItem() override;

    void SetItens(TItemNotaEntrada* itens);
    void SetDataSetMestre(TKxDataSet* dataSet);
    // After an item was saved by the navigator.
    std::function<void(TfraNotaEntradaItem*)> OnItemGravado;
    // Whether the note's operation is an import one, as the hosting screen
    // tells it; until told, the frame reads the note's own operation. An
    // import item's freight, insurance and other expenses are typed here.
    void SetNotaImportacao(bool importacao);
    bool NotaImportacao() const;

    // --- handlers
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;
    void dsStateChange();
    void dsDataChange(TKxField* field = nullptr);
    void FK_PRODUTOExit();
    void QTDPEDIDAEnter();
    void QTDPEDIDAExit();
    void FK_UNIDADEFISICAExit();
    void vlrDescontoExit();
    void ConsumoClick();
    void FK_operFisicaBeforeSearch();
    void ldbFk_ClasFiscalBeforeSearch();
    void btnRegistroClick();
    void tbsNotaItemLinkShow();

    // The hint text kept for the quantity (purchase price and balances).
    QString Hint() const { return m_hint; }
    // The text of the warning below the editing panel ("" when none).
    QString Aviso() const;
    // The owner's class name the lot registration is allowed from.
    QString ClasseDono() const;

    // --- controls
    QTabWidget* pgcItem = nullptr;
    QWidget* tbsItem = nullptr;
    QWidget* tbsCentroCusto = nullptr;
    QWidget* tbsImpostos = nullptr;
    QWidget* tbsNotaItemLink = nullptr;
    QWidget* tbsDI = nullptr;
    QWidget* tbsImpostosImportacao = nullptr;
    QWidget* tbsFrete = nullptr;
    TFraPedidoCentroCusto* fraCentroCusto = nullptr;
    TfraPedidoNotaImposto* fraImposto = nullptr;
    QPushButton* btnRegistro = nullptr;
    QPushButton* btEditDescri = nullptr;
    TKxLocateCode* FK_PRODUTO = nullptr;
    TKxDbCheckBox* descricaoAlterada = nullptr;
    TKxLocateCode* FK_UNIDADEFISICA = nullptr;
    TKxDbCheckBox* Consumo = nullptr;
    TKxDBEdit* QTDPEDIDA = nullptr;
    TKxDBEdit* vlrUnitarioIndice = nullptr;
    TKxDBEdit* vlrDescontox = nullptr;
    TKxDBEdit* aliqIPI = nullptr;
    TKxDBEdit* aliqIcms = nullptr;
    TKxDBEdit* totalBruto = nullptr;
    TKxDBEdit* totalLiquido = nullptr;
    TKxDBEdit* QTDCONVREAL = nullptr;
    TKxLocateCode* FK_Macro = nullptr;
    TKxLocateCode* FK_OPERNOTA = nullptr;
    TKxLocateCode* FK_operFisica = nullptr;
    TKxLocateCode* ldbFk_ClasFiscal = nullptr;
    TKxDBComboBox* ViaTransporte = nullptr;
    TKxDBComboBox* FormaImport = nullptr;
    TKxDBEdit* VlrAdicionalMarinha = nullptr;
    TKxDBEdit* CnpjAdquirente = nullptr;
    TKxDBEdit* UfAdquirente = nullptr;
    TKxDBEdit* TXSISCOMEX = nullptr;
    TKxDBEdit* VlrFrete = nullptr;
    TKxDBEdit* VlrSeguro = nullptr;
    TKxDBEdit* VlrOutrasDesp = nullptr;
    TKxDBEdit* NumItemPed = nullptr;
    TKxDbGrid* dbgDevolucoes = nullptr;
    QLabel* lblAviso = nullptr;

protected:
    void AfterSetBusiness() override;

private:
    TNotaEntrada* Nota() const;
    bool OperacaoNota(int coluna) const;
    bool CondicoesHint() const;
    void MostraHint(const QString& texto, QWidget* controle, bool fixo);
    void EscondeHints();
    void AtualizaDespesas();
    void AtualizaDescricaoAlterada();

    TItemNotaEntrada* m_itens = nullptr;
    TKxDataSource* m_dsDevolucoes = nullptr;
    std::unique_ptr<TKxDataSet> m_devolucoes;
    QString m_hint;
    int m_ultimoEstado = -1;
    std::optional<bool> m_notaImportacao;
    bool m_calculandoTotais = false;
};
