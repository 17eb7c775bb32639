#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QHash>

#include <memory>

class QAction;
class QPushButton;
class TCotacao;
class TCotacaoBufferHandle;
class TCotacaoItem;
class TFraCotacaoItemProgEntrega;
class TFraCotacaoTomada;
class TFraCotacaoTomadaProg;
class TKxDBEdit;
class TKxLocateCode;

// The items of a quotation (child "Itens"): product, quantity and unit, the
// schedule the item asks for beside them, and under them the suppliers'
// offers with the schedule each supplier can deliver. An item with a
// quantity in process is not edited.
class TFraCotacaoItem final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraCotacaoItem(QWidget* owner = nullptr);
    ~TFraCotacaoItem() override;

    void SetCotacao(TCotacao* cotacao);
    TCotacaoItem* Itens() const;

    static const QString MsgItemEmTramite;

    // --- handlers, also for tests
    void FK_PRODUTOExit();
    void btnEditarDescricaoClick();
    void actEscolheMenorPrecoExecute();
    void actFornecedoresExecute();
    // Enabled states from the quotation's and the item's states.
    void AtualizaEstado();
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;

    TFraCotacaoItemProgEntrega* fraEntrega = nullptr;
    TFraCotacaoTomada* fraTomada = nullptr;
    TFraCotacaoTomadaProg* fraTomadaProg = nullptr;
    TKxLocateCode* FK_PRODUTO = nullptr;
    TKxLocateCode* FK_UNIDADEFISICA = nullptr;
    TKxDBEdit* QUANTIDADE = nullptr;
    TKxLocateCode* FK_COTACAOITEMSTATUS = nullptr;
    TKxDBEdit* DESCRICAO = nullptr;
    QPushButton* btnEditarDescricao = nullptr;
    QAction* actFornecedores = nullptr;
    QAction* actEscolheMenorPreco = nullptr;

protected:
    void AfterSetBusiness() override;

private:
    QString DescricaoStatus(int status);
    QString AlternativoDoProduto(const QString& produto);

    TCotacao* m_cotacao = nullptr;
    std::unique_ptr<TCotacaoBufferHandle> m_buffer;
    QHash<int, QString> m_status;
    QHash<QString, QString> m_alternativos;
};
