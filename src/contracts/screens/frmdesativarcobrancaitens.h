#pragma once

#include "grfrmpadraowizard.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Desativar cobrança nos itens": the active charges of the session company's
// contract items in one billing month, within the filters, removed for the
// rows the user selects, so that the month can be billed again.
class TfrmDesativarCobrancaItens final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmDesativarCobrancaItens(QWidget* parent = nullptr);
    ~TfrmDesativarCobrancaItens() override;

    QWidget* tsSelecao;
    QWidget* tsProcesso;
    QComboBox* cbMes;
    QComboBox* cbAno;
    QComboBox* cbCliente;
    QComboBox* cbContratoTipo;
    QComboBox* cbGrupoProd;
    QComboBox* cbPeriodoCobranca;
    QTableWidget* grdCobrancas;
    QPushButton* btnTodas;
    QPushButton* btnNenhuma;
    QLabel* lblProcesso;

    void Seleciona(bool todas);
    void LeCobrancas();
    // The selected charges deleted; false (and the reason told) when none was selected.
    bool Processa();

    static const QString MsgMesAno;
    static const QString MsgNenhumaSelecionada;
    static const QString MsgConcluido;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
};
