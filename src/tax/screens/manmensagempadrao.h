#pragma once

#include "formpadraosql.h"

#include <QVector>

class QGroupBox;
class QLabel;
class TKxDataSet;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLookUpForm;

// The standard messages ("Mensagens Padrão"): texts of up to ten lines that
// notes, orders and quotations print or carry as an observation. The key is
// generated; the text is kept in capitals as it prints.
class TManMensagemPadrao : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManMensagemPadrao(QWidget* parent = nullptr);
    ~TManMensagemPadrao() override;

    // The message the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;

    TKxDataSet* qFatMensPadrao;

    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    // MENSAGEM1 to MENSAGEM10, in order.
    QVector<TLabelDBEdit*> edtMensagens;
    TLabelDBComboBox* cmbTipoMsg;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ValidaMensagem();

    bool m_pesquisaFeita = false;
};
