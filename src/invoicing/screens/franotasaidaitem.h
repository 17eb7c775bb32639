#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TFraPedidoCentroCusto;
class TfraPedidoNotaImposto;
class TItemNotaSaida;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxDbGrid;
class TKxLocateCode;
class TNotaSaida;
class TProdutoBufferHandle;

// The item editor of the outgoing-note screen: the note's items in a grid,
// one item edited at a time through the record navigator, with tabs for the
// cost-centre split, the item taxes, the returns the item received and its
// share of freight and other expenses. It tells its host before an item
// changes and after one is saved, so that the host may defer the totals.
class TfraNotaSaidaItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraNotaSaidaItem(QWidget* owner = nullptr);
    ~TfraNotaSaidaItem() override;

    void SetItens(TItemNotaSaida* itens);
    void SetDataSetMestre(TKxDataSet* dataSet);
    // The product buffer for another company's note.
    void CarregaBufferProdutos(int empresa);

    std::function<void()> OnAntesAlterarItem;
    std::function<void()> OnItemGravado;

    // --- the rules of the fiscal look-ups, by the items' allowed keys
    static QString CondicaoMacros(const QStringList& chaves);
    static QString CondicaoOperacoes(const QStringList& chaves);

    // --- handlers
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;
    void dsStateChange();
    void dsDataChange();
    bool FK_PRODUTOExit();
    void vlrDescontoExit();
    void FK_MacroBeforeSearch();
    void FK_OPERNOTABeforeSearch();
    void Fk_OperFisicaBeforeSearch();
    void btEditDescriClick();
    void btnDescontoEspecialClick();
    void tbsNotaItemLinkShow();

    // The stock places the next new item takes (0 before any save).
    int LocalOrigem() const { return m_localOrigem; }
    int LocalDestino() const { return m_localDestino; }

    // --- controls
    QTabWidget* pgc = nullptr;
    QWidget* tbsItem = nullptr;
    QWidget* tbsCentroCusto = nullptr;
    QWidget* tbsImpostos = nullptr;
    QWidget* tbsNotaItemLink = nullptr;
    QWidget* TbsFrete = nullptr;
    QWidget* GroupBox2 = nullptr;
    QPushButton* btnDescontoEspecial = nullptr;
    QPushButton* btnRegistro = nullptr;
    QPushButton* btnAbrirPDF = nullptr;
    TKxLocateCode* FK_PRODUTO = nullptr;
    TKxDbCheckBox* descricaoAlterada = nullptr;
    QPushButton* btEditDescri = nullptr;
    TKxLocateCode* FK_UNIDADEFISICA = nullptr;
    TKxDbCheckBox* Consumo = nullptr;
    QComboBox* agrupamento = nullptr;
    TKxDBEdit* QTDPEDIDA = nullptr;
    TKxDBEdit* vlrUnitarioIndice = nullptr;
    TKxDBEdit* vlrDescontox = nullptr;
    QLineEdit* vlrDesconto = nullptr;
    TKxLocateCode* FK_Macro = nullptr;
    TKxLocateCode* FK_OPERNOTA = nullptr;
    TKxLocateCode* Fk_OperFisica = nullptr;
    TKxLocateCode* ldbFk_ClasFiscal = nullptr;
    QWidget* PnlEstqOrigDest = nullptr;
    TKxLocateCode* Fk_LocalEstqOrig = nullptr;
    TKxLocateCode* Fk_LocalEstqDest = nullptr;
    TKxDbGrid* dbgDevolucoes = nullptr;
    TFraPedidoCentroCusto* fraCentroCusto = nullptr;
    TfraPedidoNotaImposto* fraImposto = nullptr;

protected:
    void AfterSetBusiness() override;

private:
    TNotaSaida* Nota() const;
    bool Editando() const;
    void AtualizaDevolucoes();

    TItemNotaSaida* m_itens = nullptr;
    TKxDataSource* m_dsDevolucoes = nullptr;
    std::unique_ptr<TKxDataSet> m_devolucoes;
    std::unique_ptr<TProdutoBufferHandle> m_buffer;
    // The rows as they were before Novo or Editar, for the duplicate check.
    QVector<QPair<qint64, QString>> m_instantaneo;
    int m_localOrigem = 0;
    int m_localDestino = 0;
};
