#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxEditNum;
class TKxLocateCode;

// The "&Notas" tab of the outgoing-note screen: the note's header in two
// groups, its payment, delivery, freight, complement and additional
// sub-tabs, bound to the screen's note data source. The screen drives it.
class TfraNotaSaidaDados final : public QWidget {
    Q_OBJECT
public:
    TfraNotaSaidaDados(TKxDataSource* ds, QWidget* parent = nullptr);
    ~TfraNotaSaidaDados() override;

    // The groups and sub-tabs that only an edited note may change.
    void HabilitaEdicao(bool editando);
    // The cancellation reason (and, for status 4, its date).
    void MostraCancelamento(int status, bool ativa);

    QGroupBox* grPedidoA;
    TKxLocateCode* fk_opernota;
    TKxLocateCode* FK_Empresa;
    TKxLocateCode* FK_CLIFOR;
    TKxLocateCode* fk_ContatoCliFor;
    TKxDBComboBox* ConsumidorFinal;
    QGroupBox* grPedidoB;
    QPushButton* sbNatExtra;
    QLabel* CartaCorrecao;
    QLabel* SituacaoNFe;  // the authority's last answer when the NF-e is not authorised
    TKxDBEdit* Numero;
    TKxLocateCode* FK_NOTASAIDASTATUS;
    TKxDBEdit* dataEmissao;
    TKxDBEdit* horaEmissao;
    TKxLocateCode* KxLSerie;
    TKxDBEdit* ldbSeuPedido;
    TKxDBEdit* LdbNossoNumero;
    QLabel* EdtRps;
    QTabWidget* PageDados;
    QWidget* tbsPagamento;
    TKxLocateCode* KxLocateCode2;
    QPushButton* btPagamentoCustomizavel;
    TKxDBComboBox* DESDOBRAMENTOIPI;
    TKxLocateCode* FK_EndComercial;
    TKxDBComboBox* DESDOBRAMENTOSUBSTRIB;
    TKxLocateCode* FK_TABPRECO;
    TKxDBComboBox* IndPresenca;
    QWidget* tsEnderecos;
    TKxLocateCode* fk_endentrega;
    TKxLocateCode* FK_TipoVeiculo;
    TKxLocateCode* FK_TRANSP;
    TKxLocateCode* FK_TranspRedesp;
    QGroupBox* pnlNfCancelada;
    TKxDBEdit* MotivoCancelada;
    TKxDBEdit* DataCancelada;
    QWidget* tbsFrete;
    TKxDBComboBox* ldbcbTipoFrete;
    TKxDBEdit* VlrSeguro;
    TKxDBEdit* VlrFrete;
    TKxDBEdit* VlrOutrasDesp;
    TKxDBEdit* motivoCancelamento;
    TKxDBEdit* DtCancelamento;
    TKxDbCheckBox* FreteRemetenteSomaFin;
    QGroupBox* grValoresAdic;
    TKxDBEdit* caracEspecie;
    TKxDBEdit* caracPlaca;
    TKxDBEdit* caracMarca;
    TKxDBEdit* caracNumero;
    TKxDBEdit* caracVolumes;
    TKxDBEdit* pesoLiquido;
    TKxDBEdit* pesoBruto;
    TKxDbCheckBox* informouPesoManualmente;
    TKxDbCheckBox* informouVolumeManualmente;
    QWidget* TbsComplemeto;
    TKxDBEdit* DbEdtChaveNFeOrig;
    QPushButton* LkpChvOrig;
    TKxDBEdit* NumEcf;
    TKxDBEdit* NumCOO;
    TKxDBEdit* LocalEmbarque;
    TKxLocateCode* UfEmbarque;
    QWidget* TbsAdicionais;
    TKxDBEdit* DATASAIDA;
    TKxDBEdit* HORASAIDA;
    TKxLocateCode* FK_MUNICIPIO_Prest;
    TKxDBComboBox* IdDest;
    TKxLocateCode* Fk_EventoFilto;
    TKxDBEdit* DtEvento;
};
