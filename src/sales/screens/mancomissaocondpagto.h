#pragma once

#include "formpadraosql.h"

#include <QHash>

class QGroupBox;
class QWidget;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TLookUpForm;

// "Comissão por Condição de Pagamento": named tables of commission
// percentages per payment condition; a seller's register names the table
// that applies to him. A row's condition is chosen when the row is made and
// never changed afterwards, only its percentage.
class TManComissaoCondPagto : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManComissaoCondPagto(QWidget* parent = nullptr);
    ~TManComissaoCondPagto() override;

    TKxDataSet* qFatComissaoCondPagto;
    TKxDataSet* qFatComissaoCondPagtoAdj;
    TLookUpForm* LookUpForm1;
    QWidget* pnlDados;
    TLabelDBEdit* ldbDescricao;
    TKxDbGrid* grdCondicoes;
    TKxToolNavigator* tnCondicoes;
    QGroupBox* grpDados;
    TKxLocateCode* ldbCondPagto;
    TLabelDBEdit* ldbPercComissao;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnCondicoesBeforeManagerRec(int operation, bool& trap);
    void tnCondicoesAfterManagerRec(int operation, bool erroTrans);

    static const QString MsgCondicaoAlterada;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AbreTabela();
    void AbreCondicoesVazias();
    QString DescricaoCondicao(const QVariant& codigo);

    QHash<qint64, QString> m_descricoes;
    bool m_pesquisaFeita = false;
};
