#pragma once

#include "grfrmpadraowizard.h"
#include "kxvalues.h"

#include <QList>

class QLineEdit;
class QRadioButton;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Depósito": deposits the cheques handed over by the control screen into a
// bank account, one credit movement each, or records them as discounted.
class TFrmChequeTerceiroDeposito final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TFrmChequeTerceiroDeposito(const QList<qint64>& cheques, const TKxDecimal& total, QWidget* parent = nullptr);

    TKxLocateCode* Fk_contacorrente;
    TKxLocateCode* Fk_apropfinan;
    QLineEdit* edtValorTotal;
    QRadioButton* rbDeposito;
    QRadioButton* rbDesconto;

    void SetConta(qint64 conta);
    void SetApropriacao(qint64 apropriacao);
    bool Alterado() const { return m_alterado; }
    void btnFinishClick();

protected:
    void FormShow() override;

private:
    qint64 Inteiro(const char* campo) const;

    QList<qint64> m_cheques;
    TKxDataSet* m_dados;
    TKxDataSource* m_dsDados;
    bool m_alterado = false;
};
