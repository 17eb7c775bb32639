#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QToolButton;
class QWidget;
class TContratoTipo;
class TKxDBEdit;

// "Tipo de Contrato": the register of contract types, with the layout file of
// the bank-collection form of each type's invoices.
class TfrmContratoTipo : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmContratoTipo(QWidget* parent = nullptr);
    ~TfrmContratoTipo() override;

    TContratoTipo* Tipo() const { return m_tipo; }

    // The chosen layout file into the record being edited; also for tests.
    void EscolheModelo(const QString& caminho);
    // The file dialog's answer; tests put their own.
    static std::function<QString(QWidget* parent)> EscolheArquivo;

    QWidget* pnlDados;
    TKxDBEdit* pk_contratotipo;
    TKxDBEdit* descricao;
    TKxDBEdit* ModeloBoletoFatura;
    QToolButton* btnModelo;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void AtualizaPainel();

    TContratoTipo* m_tipo;
    bool m_pesquisou = false;
};
