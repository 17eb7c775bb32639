#pragma once

#include "formpadraosql.h"

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TEntradaEquipamento;
class TKxDataSource;
class TKxPrinterText;
class TLabelDBEdit;
class TLookUpForm;
class TNotaEntrada;
class TmanEntradaAcessorioItem;
class TmanEntradaEquipamentoItem;
class TmanEquipamentoEntrega;

// "Entrada de Equipamento": what came back from the client of an equipment
// contract, first as a pre-withdrawal order, then, by "Gera ORE", a
// withdrawal order that sends each machine to stock or to maintenance; its
// entry order or incoming note, and the O.R.E. print. The return, its lines
// and their effects are kept by TEntradaEquipamento.
class TmanEntradaEquipamento final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanEntradaEquipamento(QWidget* parent = nullptr);
    ~TmanEntradaEquipamento() override;

    TEntradaEquipamento* Entrada() const { return m_entrada.get(); }
    TKxDataSource* DS;
    TLookUpForm* LookUpForm;
    QGroupBox* pnlEdit;
    QComboBox* FK_CONTRATOSERVICO;
    TLabelDBEdit* FK_CliFor;
    TLabelDBEdit* DATAENTRADA;
    TLabelDBEdit* HORAENTRADA;
    TLabelDBEdit* LabelDBEdit1;
    TLabelDBEdit* MOTORISTA;
    TLabelDBEdit* LabelDBEdit2;
    QLineEdit* Status;
    QPushButton* tbItensContrato;
    QTableWidget* dbg;
    QTabWidget* KxPageControl2;
    TmanEntradaEquipamentoItem* fraEquipamentos;
    TmanEntradaAcessorioItem* fraAcessorios;
    TmanEquipamentoEntrega* fraOrigem;
    QPushButton* btnGerarPedidoEntrada;
    QPushButton* btnGerarNota;
    QPushButton* btImprimir;
    QPushButton* BtnGeraOre;
    QPushButton* BitBtn1;

    void HabilitaEdicao(bool editando);
    // Rebuilds the exit list of the return's contract.
    void CarregaItensSaida();
    void SelecionaItemSaida();
    void EscolheContrato(int indice);
    void GeraORE();
    void GerarPedido();
    void GerarNota();
    void ImprimeORE();
    void ImprimePreORE();
    void AtualizaStatus();

    // Opens the incoming-note screen on the note (the action
    // actGeraNotaEntradaEquip, modal); tests put their own.
    std::function<void(TNotaEntrada*)> ExecutaNota;
    // The text printer of the O.R.E.; tests give it a file.
    TKxPrinterText* Impressora() const { return m_impressora.get(); }

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Abre(qint64 entrada);
    void Imprime(bool preORE);

    std::unique_ptr<TEntradaEquipamento> m_entrada;
    std::unique_ptr<TKxPrinterText> m_impressora;
    bool m_pesquisaCriada = false;
};
