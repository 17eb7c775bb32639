#pragma once

#include "formpadraogeral.h"

#include "liberacaoprecontratohandle.h"

#include <QSet>
#include <QString>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;

// "Liberação de Pré-Contrato": the pre-contracts of a company issued in a
// date range, marked and released into contracts of clients. With price
// approvals in use, the items priced outside the price table's tolerance
// show whether they are authorised (green), awaiting it (blue) or not
// (red), and a pre-contract with red items cannot be released while it is
// the current one. Completeness and credit are checked for every marked
// pre-contract before anything is written; the release is one transaction.
class TManLiberacaoPreContrato final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManLiberacaoPreContrato(QWidget* parent = nullptr);
    ~TManLiberacaoPreContrato() override;

    QComboBox* ldblkEmpresa;
    TKxEdit* lbeDataInicial;
    TKxEdit* lbeDataFinal;
    QDateEdit* DTPDataInicial;
    QDateEdit* DTPDataFinal;
    QPushButton* SpbSeleciona;
    QPushButton* spSolicitar;
    QPushButton* SpAtualizar;
    QPushButton* SpbGerarContrato;
    QPushButton* BtnMarcar;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QGroupBox* gbLegenda;
    TKxDbGrid* KXDBGPreContrato;
    TKxDbGrid* dbgItem;
    QLabel* PanelGeraNota;
    TKxDataSet* qSelLiberaPreContrato;
    TKxDataSet* qSelPreContratoItem;

    // Read once when the screen opens.
    bool AlcadaEmUso() const { return m_alcadaEmUso; }
    const QSet<QString>& NaoAutorizados() const { return m_naoAutorizados; }
    const QSet<QString>& Solicitados() const { return m_solicitados; }

    // Company and dates; a refusal is told, focuses the field and aborts
    // silently. nullptr checks them all.
    void ValidaParametros(QWidget* sender);
    // "&Selecionar ".
    void Seleciona();
    // Rebuilds the two approval lists for the current pre-contract or all.
    void VerificaAlcada(bool somenteAtual);
    // "&Solicitar".
    void SolicitaAutorizacao();
    // "&Marcar todos" / "&Desmarcar Todos".
    void MarcaTodos();
    // "&Gerar contrato".
    void GeraContrato();
    // "Cliente" and "Contrato de Serviços".
    void AbreCliente();
    void AbreContrato();
    // The colour an item row is written in (invalid without approvals).
    QColor CorDoItem(int linha) const;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AoMudarPreContrato();
    void OrdenaPor(int coluna);
    QDate Data(TKxEdit* edit) const;
    qint64 ChaveAtual(const char* campo) const;

    TKxDataSource* m_dsPreContrato;
    TKxDataSource* m_dsItem;
    bool m_alcadaEmUso = false;
    QSet<QString> m_naoAutorizados;
    QSet<QString> m_solicitados;
};
