#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLineEdit;
class QPushButton;
class TKxClientDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Definição do motivo": the reason of a cancelling, blocking or finishing
// (a row of the contract reasons) and, in the full mode, a written
// observation that may not be empty.
class TFrmObservacaoMotivoCancelamento : public QDialog {
    Q_OBJECT
public:
    // Mode "1" asks the reason only (the observation comes back as "...");
    // any other mode asks both.
    explicit TFrmObservacaoMotivoCancelamento(const QString& modo, QWidget* parent = nullptr);
    ~TFrmObservacaoMotivoCancelamento() override;

    // Shows the dialog modally; false when it was not confirmed. The
    // observation is trimmed; the reason is 0 when none was chosen.
    static bool ObterMotivo(QString& observacao, int& motivo, const QString& modo);

    static const QString MsgObservacaoObrigatoria;

    bool Resposta() const { return m_resposta; }
    QString Observacao() const;
    int Motivo() const;

    QLineEdit* edtObservacao;
    TKxLocateCode* FK_MOTIVOCONTRATOSERVICO;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    // Handlers, also for tests.
    void btnOkClick();
    void btnCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Whether the dialog may close now (the close query).
    bool PodeFechar();

    std::unique_ptr<TKxClientDataSet> m_dados;
    TKxDataSource* m_ds;
    bool m_resposta = false;
};
