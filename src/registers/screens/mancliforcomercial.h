#pragma once

#include "kxvalues.h"

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TManCliFor;
class TToolNavigator;

// The client's own product prices, commission and sellers, ten filters,
// complement and standard messages of a party (tabs 3 to 7 of the clients and
// suppliers screen). Their rows are details of the party and reach the
// database with its save, as does the history of each changed price.
class TFraCliForComercial final : public QObject {
    Q_OBJECT
public:
    explicit TFraCliForComercial(TManCliFor* form);
    ~TFraCliForComercial() override;

    // A price change waiting for the party's save.
    struct THistorico {
        QString Produto;
        TKxDecimal ValorAnterior;
        QString Historico;
    };

    QWidget* tsPrecos;
    TToolNavigator* tnPrecoProduto;
    TKxDbGrid* grdPrecos;
    QWidget* gbPreco;
    TKxLocateCode* ldbProduto;
    TKxLocateCode* ldbMoeda;
    TLabelDBEdit* ldbValor;
    TLabelDBEdit* ldbDescricaoProduto;
    TLabelDBEdit* ldbCodigoEspecifico;
    TLabelDBEdit* ldbComissaoEspecifica;
    QPushButton* btnUltimosPrecos;

    QWidget* tsComissao;
    QWidget* gpComissao;
    TLabelDBEdit* ldbPercComissao;
    TToolNavigator* tnVendedores;
    TKxDbGrid* grdVendedores;
    QWidget* gbVendedor;
    TKxLocateCode* ldbVendedor;
    TLabelDBEdit* ldbDataInicio;
    TLabelDBEdit* ldbDataTermino;

    QWidget* tsFiltros;
    QWidget* PanelFiltros;
    QList<TKxLocateCode*> Filtros;
    QList<QPushButton*> BotoesFiltro;

    QWidget* tsComplemento;
    QWidget* PanelCompl;
    QPushButton* btnLicencaQuimica;
    TKxLocateCode* ldbCentroCusto;
    TLabelDBEdit* ldbAliqBeneficiamento;
    TKxLocateCode* ldbApropFinan;

    QWidget* tsMensagens;
    QWidget* pnlMsg;
    TToolNavigator* TnMsgPadrao;
    TKxDbGrid* grdMensagens;
    TKxLocateCode* ldbMsgPadrao;

    // The filter look-ups: their kinds (unless "TIPOFILTROUNICO" is "1") and captions.
    void PreparaFiltros();
    void AtualizaCaptionsFiltros();
    void HabilitaPaineis(bool habilita);
    // The price changes waiting for the save, dropped when the party is reloaded.
    const QList<THistorico>& Historicos() const { return m_historicos; }
    void LimpaHistoricos() { m_historicos.clear(); }
    // Writes the waiting price history inside the party's open transaction.
    void GravaHistoricos(qint64 cliFor);

private:
    void CriaPrecos();
    void CriaComissao();
    void CriaFiltros();
    void CriaComplemento();
    void CriaMensagens();
    void tnPrecoBefore(int operation, bool& trap);
    void tnPrecoAfter(int operation);
    void UltimosPrecos();
    void AbreFiltros(int tipo);

    TManCliFor* m_form;
    QList<THistorico> m_historicos;
    TKxDecimal m_valorAnterior{0, 6};
    bool m_editandoPreco = false;
};
