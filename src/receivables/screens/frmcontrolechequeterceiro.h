#pragma once

#include "grfrmpadraowizard.h"
#include "kxvalues.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Controle Cheque Terceiro": finds the received cheques by a date of their
// life and other criteria, lists them with the titles they settled and paid,
// and hands the marked ones to the status change or to the deposit.
class TFrmControleChequeTerceiro final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmControleChequeTerceiro(QWidget* parent = nullptr);
    ~TFrmControleChequeTerceiro() override;

    QWidget* tsFiltros;
    QWidget* tsCheques;
    QComboBox* cbPeriodo;
    QDateEdit* dtInicio;
    QDateEdit* dtFim;
    QCheckBox* chkStatus;
    QComboBox* cbStatus;
    QRadioButton* rbCliente;
    QRadioButton* rbFornecedor;
    TKxLocateCode* FK_CliFor;
    QLineEdit* edtValor;
    QLineEdit* edtNumero;
    QLineEdit* edtReferencia;
    TKxLocateCode* FK_CONTACORRENTE;
    TKxDbGrid* dbgCheques;
    QLabel* lblStatus;
    QPushButton* btModificarStatus;
    QPushButton* btnDeposito;

    TKxDataSet* qCheques() const { return m_cheques.get(); }
    TKxDecimal Total() const { return m_total; }
    // "orig" and "dest" of the documents query for a cheque.
    QPair<QString, QString> Documentos(qint64 cheque) const { return m_documentos.value(cheque); }
    void SetCliFor(qint64 cliFor);

    void tsChequesShow();
    void chkStatusClick();
    void rgCliForClick();
    void btModificarStatusClick();
    void btnDepositoClick();

protected:
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    QList<QPair<int, QString>> m_status;
    std::unique_ptr<TKxDataSet> m_cheques;
    TKxDataSource* m_dsCheques;
    TKxDataSet* m_filtro;
    TKxDataSource* m_dsFiltro;
    QHash<qint64, QPair<QString, QString>> m_documentos;
    QHash<qint64, QString> m_contas;
    TKxDecimal m_total;
    bool m_ativo = false;
};
