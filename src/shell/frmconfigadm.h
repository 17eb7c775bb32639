#pragma once

#include "formpadraogeral.h"

#include <QHash>
#include <QPointer>

class QDateEdit;
class QPushButton;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbCheckBox;
class TKxDBComboBox;
class TKxEdit;
class TLookUpForm;

// "Configurações do Sistema": the one row of the general configuration, one
// data-aware control per column grouped by area on tab pages; the purge of
// old change-log rows; the doors to the logged tables, the corrections, the
// report host and the note renumbering. The mail password is never shown: its
// edit starts empty and an empty edit keeps the stored password.
class TFrmConfigAdm : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFrmConfigAdm(QWidget* parent = nullptr);
    ~TFrmConfigAdm() override;

    // The control bound to a column (any letter case); nil when none.
    QWidget* Controle(const QString& coluna) const;
    // What the mail password's edit says when the stored password cannot be
    // opened with this installation's key.
    static const QString SenhaEmailIlegivel;

    // "&OK": posts the row, applies it at once and closes.
    void Confirma();
    // "&Cancelar": drops the edits and closes.
    void Cancela();
    // "Ok" of "Limpeza de Log": after the question, deletes the change-log
    // rows of the whole days from "De" to "Até".
    void LimpaLog();
    // The screens the buttons open; each shown modally.
    void AbreTabelasLog();
    void AbreCorrecoes();
    void AbreKovaReport();
    void AbreCorrigeNF();

    TKxDataSet* qConfig;
    TKxDataSource* DS;
    QTabWidget* pgcConfig;
    QWidget* tsInstrucoes;
    TKxDBComboBox* cbRecFisicoPrazoEntrega;
    TKxDBComboBox* cbKovaPlataforma;
    TKxEdit* edtSenhaEmail;
    QDateEdit* edtLogDe;
    QDateEdit* edtLogAte;
    QPushButton* btnLimpaLog;
    QPushButton* btnTabelasLog;
    QPushButton* btnKovaReport;
    QPushButton* btnCorrecoes;
    QPushButton* btnCorrigeNF;
    TLookUpForm* btnSelecionaIndice;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

protected:
    void FormShow() override;

private:
    TKxDbCheckBox* Check(const char* coluna) const;
    // Unchecks an option a rule rules out.
    void Desmarca(const char* coluna);
    void RegraTolerancia();
    void RegraImpressora();
    void RegraBaixaFinanceira();
    void RegraMensagemOs();
    void AbreRegistrada(const QString& classe);

    QHash<QString, QPointer<QWidget>> m_controles;
};
